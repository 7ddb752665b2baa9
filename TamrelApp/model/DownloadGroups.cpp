#include "model/DownloadGroups.h"

#include "common/Cancelled.h"
#include "common/IcuText.h"
#include "common/ParallelFor.h"
#include "index/DownloadOrigin.h"

#include <algorithm>
#include <functional>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unordered_map>

namespace tamrel {

namespace {

constexpr std::size_t kDownloadCancelStride = 256;
// A library or list shorter than this is read on the calling thread; a longer one in slices of
// about this many records on a few worker threads.
constexpr std::size_t kDownloadSliceRecords = 16 * 1024;
constexpr std::size_t kDownloadWorkers = 4;
// How many records ahead the grouping asks for the memory a record points to.
constexpr std::size_t kDownloadPrefetchDistance = 16;

void checkDownloadStop(std::size_t position, const std::stop_token& stop) {
    if (position % kDownloadCancelStride == 0 && stop.stop_requested())
        throw Cancelled();
}

// How many slices of about kDownloadSliceRecords a run over `count` items is cut into.
std::size_t downloadSliceCount(std::size_t count) {
    return std::max<std::size_t>(1, count / kDownloadSliceRecords);
}

// Runs `work(slice)` for every slice, on the calling thread when there is one.
void forEachDownloadSlice(std::size_t slices, const std::function<void(std::size_t)>& work) {
    if (slices == 1) {
        work(0);
        return;
    }
    parallelFor(slices, std::min(parallelWorkers(), kDownloadWorkers),
                [&](std::size_t slice, std::size_t) { work(slice); });
}

// The part of an address its origin depends on: the scheme and host, up to the path (the
// address up to the first of "/?#" after its first "//"; all of it without one).
std::string_view originKeyOf(std::string_view text) {
    std::size_t end = text.size();
    if (const std::size_t slashes = text.find("//"); slashes != std::string_view::npos)
        end = std::min(end, text.find_first_of("/?#", slashes + 2));
    return text.substr(0, end);
}

// What an origin key stands for in one run: the origin, and whatever the run keeps beside it.
template <typename Extra> struct KnownOrigin {
    std::optional<DownloadOrigin> origin;
    Extra extra{};
};

// The origins of the addresses of one run. An origin depends only on the beginning of an
// address, so a library's many addresses come from a few dozen origins, each derived once.
// `derive(origin, extra)` fills in what the run keeps beside a newly derived origin. What `of`
// returns stays in place for the cache's life.
template <typename Extra> class DownloadOriginCache {
public:
    template <typename Derive>
    const KnownOrigin<Extra>& of(const std::string& address, Derive&& derive) {
        key_.assign(originKeyOf(address));
        if (const auto found = origins_.find(key_); found != origins_.end())
            return found->second;
        KnownOrigin<Extra> known{.origin = DownloadOrigin::from(key_)};
        derive(known.origin, known.extra);
        return origins_.emplace(key_, std::move(known)).first->second;
    }

private:
    std::unordered_map<std::string, KnownOrigin<Extra>> origins_;
    std::string key_;
};

// A download's place in a list, with its download date read once.
struct DatedDownload {
    Date date = 0;
    std::uint32_t index = 0;
};

// Newest download first; equal dates by path in plain character order.
struct NewerDatedDownload {
    const LibraryList& library;
    bool operator()(const DatedDownload& a, const DatedDownload& b) const {
        if (a.date != b.date)
            return a.date > b.date;
        return library[a.index].path < library[b.index].path;
    }
};

// Sorts `files` newest download first. The dates are read once into a compact table, so the sort
// compares numbers in order and reaches into the records only for equal dates.
void sortNewestFirst(const LibraryList& library, LibraryIndices& files) {
    std::vector<DatedDownload> keyed;
    keyed.reserve(files.size());
    for (const std::uint32_t index : files)
        keyed.push_back({downloads::downloadDate(library[index]), index});
    std::sort(keyed.begin(), keyed.end(), NewerDatedDownload{library});
    for (std::size_t at = 0; at < keyed.size(); ++at)
        files[at] = keyed[at].index;
}

// Whether a record counts as a download without looking at its origin: it has an address or a
// download date (read first: they sit beside the record), or lies in a "Downloads" folder.
bool countsWithoutOrigin(const LibraryRecord& record) {
    const LibraryRecordExtras* extras = record.extras.get();
    return (extras && (extras->sourceURL || extras->downloadedAt)) ||
           downloads::liesInDownloadsFolder(record.path);
}

// Whether records lie under one of a set of folders, decided once per distinct root: roots are
// interned, so a record's root is known by its address.
class ApprovedRootCache {
public:
    explicit ApprovedRootCache(const std::set<std::string>& approved) : approved_(approved) {}
    bool contains(const InternedText& root) {
        const std::string* text = &root.str();
        for (const auto& [known, approved] : known_)
            if (known == text)
                return approved;
        const bool approved = approved_.contains(*text);
        known_.emplace_back(text, approved);
        return approved;
    }

private:
    const std::set<std::string>& approved_;
    std::vector<std::pair<const std::string*, bool>> known_;
};

// The origin of the downloads without one.
const DownloadOrigin& unknownOrigin() {
    static const DownloadOrigin origin{downloads::kUnknownId, "Other downloads",
                                       "arrow.down.circle"};
    return origin;
}

// The downloads one slice of the library holds, per group id in the order the ids first appear.
struct GroupingSlice {
    struct Group {
        std::string id;
        // The origin of the group's last download in library order: it names the group.
        const DownloadOrigin* origin = nullptr;
        std::vector<DatedDownload> files;
    };
    std::vector<Group> groups;
    std::unordered_map<std::string, std::size_t> slotById;
    // The slot of each origin key; the groups point to its origins.
    DownloadOriginCache<std::size_t> origins;

    std::size_t slotOf(const DownloadOrigin& origin) {
        auto [found, added] = slotById.try_emplace(origin.id, groups.size());
        if (added)
            groups.push_back({.id = origin.id});
        return found->second;
    }
};

// Groups the records of chunks [firstChunk, endChunk), the first of them at library position
// `position`.
void groupSlice(const LibraryList& library, std::size_t firstChunk, std::size_t endChunk,
                std::size_t position, const std::stop_token& stop, GroupingSlice& slice) {
    constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);
    auto& origins = slice.origins;
    const DownloadOrigin& unknown = unknownOrigin();
    std::size_t unknownSlot = kNoSlot;
    auto add = [&](std::size_t slot, const DownloadOrigin& origin, Date date, std::size_t index) {
        GroupingSlice::Group& group = slice.groups[slot];
        group.origin = &origin;
        group.files.push_back({date, static_cast<std::uint32_t>(index)});
    };
    for (std::size_t chunkAt = firstChunk; chunkAt < endChunk; ++chunkAt) {
        const LibraryList::Chunk& chunk = *library.chunks()[chunkAt];
        const std::size_t count = chunk.size();
        for (std::size_t at = 0; at < count; ++at, ++position) {
            checkDownloadStop(position, stop);
            // A record's path, extras and address each sit elsewhere in memory: they are asked
            // for a few records ahead (the address once its extras are in), since waiting for
            // them one record at a time took most of the run.
            if (at + kDownloadPrefetchDistance < count) {
                const LibraryRecord& ahead = chunk[at + kDownloadPrefetchDistance];
                __builtin_prefetch(ahead.path.data());
                if (const LibraryRecordExtras* extras = ahead.extras.get())
                    __builtin_prefetch(extras);
            }
            if (at + kDownloadPrefetchDistance / 2 < count) {
                const LibraryRecord& ahead = chunk[at + kDownloadPrefetchDistance / 2];
                if (const LibraryRecordExtras* extras = ahead.extras.get();
                    extras && extras->sourceURL)
                    __builtin_prefetch(extras->sourceURL->data());
            }
            const LibraryRecord& record = chunk[at];
            if (record.kind == FileKind::folder)
                continue;
            const LibraryRecordExtras* extras = record.extras.get();
            const std::optional<std::string>* address = extras ? &extras->sourceURL : nullptr;
            if (address && *address) {
                const auto& known = origins.of(**address, [&](const auto& origin, auto& slot) {
                    slot = origin ? slice.slotOf(*origin) : kNoSlot;
                });
                if (known.origin) {
                    add(known.extra, *known.origin, downloads::downloadDate(record), position);
                    continue;
                }
            }
            // Without an origin: an address of another kind, a download date, or the folder.
            if (!countsWithoutOrigin(record))
                continue;
            if (unknownSlot == kNoSlot)
                unknownSlot = slice.slotOf(unknown);
            add(unknownSlot, unknown, downloads::downloadDate(record), position);
        }
    }
}

// The library's downloads per group, in the order the group ids first appear in the library,
// each group's files in library order.
struct GroupedDownloads {
    std::vector<DownloadGroup> groups;
    std::vector<std::vector<DatedDownload>> files; // beside `groups`
};

GroupedDownloads collectDownloads(const LibraryList& library, const std::stop_token& stop) {
    const auto& chunks = library.chunks();
    // Slices of whole chunks, each starting at a known library position.
    const std::size_t sliceCount = std::min(chunks.size(), downloadSliceCount(library.size()));
    std::vector<std::size_t> firstChunks;
    std::vector<std::size_t> firstPositions;
    std::size_t position = 0;
    for (std::size_t chunkAt = 0; chunkAt < chunks.size(); ++chunkAt) {
        if (firstChunks.size() < sliceCount &&
            position >= library.size() * firstChunks.size() / sliceCount) {
            firstChunks.push_back(chunkAt);
            firstPositions.push_back(position);
        }
        position += chunks[chunkAt]->size();
    }
    firstChunks.push_back(chunks.size());

    std::vector<GroupingSlice> slices(firstPositions.size());
    forEachDownloadSlice(slices.size(), [&](std::size_t slice) {
        groupSlice(library, firstChunks[slice], firstChunks[slice + 1], firstPositions[slice], stop,
                   slices[slice]);
    });

    GroupedDownloads grouped;
    std::unordered_map<std::string, std::size_t> slotById;
    std::vector<const DownloadOrigin*> namedBy;
    for (GroupingSlice& slice : slices) {
        for (GroupingSlice::Group& group : slice.groups) {
            if (group.files.empty())
                continue;
            auto [found, added] = slotById.try_emplace(group.id, grouped.groups.size());
            if (added) {
                grouped.groups.push_back({.id = group.id});
                grouped.files.emplace_back();
                namedBy.push_back(nullptr);
            }
            const std::size_t slot = found->second;
            namedBy[slot] = group.origin;
            auto& files = grouped.files[slot];
            if (files.empty())
                files = std::move(group.files);
            else
                files.insert(files.end(), group.files.begin(), group.files.end());
        }
    }
    for (std::size_t slot = 0; slot < grouped.groups.size(); ++slot) {
        grouped.groups[slot].name = namedBy[slot]->name;
        grouped.groups[slot].symbol = namedBy[slot]->symbol;
    }
    return grouped;
}

// Sorts every group's files newest first and the groups in screen order: groups with more files
// first, equal sizes by name in plain character order, "unknown" last.
std::vector<DownloadGroup> orderDownloads(const LibraryList& library, GroupedDownloads& grouped,
                                          const std::stop_token& stop) {
    const std::size_t count = grouped.groups.size();
    std::size_t total = 0;
    for (const auto& files : grouped.files)
        total += files.size();
    // Threads only for many files: starting them costs more than sorting a few.
    const std::size_t workers =
        total < kDownloadSliceRecords ? 1 : std::min(parallelWorkers(), kDownloadWorkers);
    parallelFor(count, workers, [&](std::size_t slot, std::size_t) {
        if (stop.stop_requested())
            throw Cancelled();
        auto& files = grouped.files[slot];
        std::sort(files.begin(), files.end(), NewerDatedDownload{library});
        LibraryIndices& indices = grouped.groups[slot].files;
        indices.resize(files.size());
        for (std::size_t at = 0; at < files.size(); ++at)
            indices[at] = files[at].index;
    });
    std::vector<std::size_t> order(count);
    for (std::size_t slot = 0; slot < count; ++slot)
        order[slot] = slot;
    const auto& groups = grouped.groups;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const bool unknownA = groups[a].id == downloads::kUnknownId;
        const bool unknownB = groups[b].id == downloads::kUnknownId;
        if (unknownA != unknownB)
            return unknownB;
        if (groups[a].files.size() != groups[b].files.size())
            return groups[a].files.size() > groups[b].files.size();
        return groups[a].name < groups[b].name;
    });
    std::vector<DownloadGroup> ordered;
    ordered.reserve(count);
    std::vector<std::vector<DatedDownload>> files;
    files.reserve(count);
    for (const std::size_t slot : order) {
        ordered.push_back(std::move(grouped.groups[slot]));
        files.push_back(std::move(grouped.files[slot]));
    }
    grouped.files = std::move(files);
    return ordered;
}

// The lists of `files`, each sorted newest first, merged into one list newest first, two lists
// at a time.
LibraryIndices mergeNewestFirst(const LibraryList& library,
                                std::vector<std::vector<DatedDownload>> files) {
    const NewerDatedDownload newer{library};
    while (files.size() > 1) {
        std::vector<std::vector<DatedDownload>> merged((files.size() + 1) / 2);
        for (std::size_t at = 0; at + 1 < files.size(); at += 2) {
            auto& into = merged[at / 2];
            into.resize(files[at].size() + files[at + 1].size());
            std::merge(files[at].begin(), files[at].end(), files[at + 1].begin(),
                       files[at + 1].end(), into.begin(), newer);
            files[at] = {};
            files[at + 1] = {};
        }
        if (files.size() % 2 != 0)
            merged.back() = std::move(files.back());
        files = std::move(merged);
    }
    LibraryIndices all;
    if (!files.empty()) {
        all.reserve(files.front().size());
        for (const DatedDownload& file : files.front())
            all.push_back(file.index);
    }
    return all;
}

} // namespace

const DownloadGroup* DownloadGrouping::group(std::string_view id) const {
    for (const DownloadGroup& group : groups)
        if (group.id == id)
            return &group;
    return nullptr;
}

namespace downloads {

Date downloadDate(const LibraryRecord& record) {
    const auto& downloaded = record.downloadedAt();
    return downloaded ? *downloaded : record.createdAt;
}

bool liesInDownloadsFolder(std::string_view path) {
    constexpr std::string_view component = "Downloads";
    for (std::size_t at = path.find(component); at != std::string_view::npos;
         at = path.find(component, at + 1)) {
        const std::size_t end = at + component.size();
        if ((at == 0 || path[at - 1] == '/') && (end == path.size() || path[end] == '/'))
            return true;
    }
    return false;
}

bool newerDownload(const LibraryRecord& a, const LibraryRecord& b) {
    const Date dateA = downloadDate(a);
    const Date dateB = downloadDate(b);
    if (dateA != dateB)
        return dateA > dateB;
    return a.path < b.path; // UTF-8 byte order is code point order
}

std::vector<DownloadGroup> makeGroups(const LibraryList& library, std::stop_token stop) {
    GroupedDownloads grouped = collectDownloads(library, stop);
    return orderDownloads(library, grouped, stop);
}

DownloadGrouping group(SharedLibrary library, std::stop_token stop) {
    DownloadGrouping grouping;
    grouping.library = library ? std::move(library) : std::make_shared<const LibraryList>();
    GroupedDownloads grouped = collectDownloads(*grouping.library, stop);
    grouping.groups = orderDownloads(*grouping.library, grouped, stop);
    if (stop.stop_requested())
        throw Cancelled();
    grouping.all = mergeNewestFirst(*grouping.library, std::move(grouped.files));
    return grouping;
}

LibraryIndices allDownloads(const LibraryList& library, const std::vector<DownloadGroup>& groups,
                            std::stop_token stop) {
    LibraryIndices all;
    std::size_t total = 0;
    for (const DownloadGroup& group : groups)
        total += group.files.size();
    all.reserve(total);
    for (const DownloadGroup& group : groups)
        all.insert(all.end(), group.files.begin(), group.files.end());
    if (stop.stop_requested())
        throw Cancelled();
    sortNewestFirst(library, all);
    return all;
}

std::vector<std::string> searchWords(std::string_view text) {
    std::vector<std::string> words;
    const icu::UnicodeString unicodeText = icutext::fromUtf8(text);
    icu::UnicodeString word;
    for (int32_t at = 0; at < unicodeText.length();) {
        const UChar32 character = unicodeText.char32At(at);
        at += U16_LENGTH(character);
        if (u_isUWhiteSpace(character)) {
            if (!word.isEmpty())
                words.push_back(icutext::toUtf8(word));
            word.remove();
        } else {
            word.append(character);
        }
    }
    if (!word.isEmpty())
        words.push_back(icutext::toUtf8(word));
    return words;
}

LibraryIndices filter(const LibraryList& library, std::span<const std::uint32_t> files,
                      std::string_view search, std::optional<FileKind> kind, std::stop_token stop) {
    std::vector<std::u16string> words;
    for (const std::string& word : searchWords(search))
        words.push_back(LooseText::of(word));
    const std::size_t sliceCount = downloadSliceCount(files.size());
    std::vector<LibraryIndices> keptBySlice(sliceCount);
    forEachDownloadSlice(sliceCount, [&](std::size_t slice) {
        const std::size_t begin = files.size() * slice / sliceCount;
        const std::size_t end = files.size() * (slice + 1) / sliceCount;
        LibraryIndices& kept = keptBySlice[slice];
        // Each origin's name is reduced once; the names of the records into one buffer.
        DownloadOriginCache<std::u16string> origins;
        std::u16string looseName;
        for (std::size_t position = begin; position < end; ++position) {
            checkDownloadStop(position, stop);
            const std::uint32_t index = files[position];
            const LibraryRecord& record = library[index];
            if (kind && record.kind != *kind &&
                !(*kind == FileKind::document && record.kind == FileKind::pdf))
                continue;
            if (!words.empty()) {
                // No word holds white space, so a word of the name joined to the origin's name
                // lies within one of them.
                static const std::u16string noOrigin;
                const std::u16string* looseOrigin = &noOrigin;
                if (const auto& address = record.sourceURL())
                    looseOrigin = &origins
                                       .of(*address,
                                           [](const auto& origin, std::u16string& loose) {
                                               if (origin)
                                                   loose = LooseText::of(origin->name);
                                           })
                                       .extra;
                LooseText::reduce(record.name, looseName);
                if (!std::all_of(words.begin(), words.end(), [&](const std::u16string& word) {
                        return LooseText::contains(looseName, word) ||
                               LooseText::contains(*looseOrigin, word);
                    }))
                    continue;
            }
            kept.push_back(index);
        }
    });
    if (sliceCount == 1)
        return std::move(keptBySlice.front());
    std::size_t total = 0;
    for (const LibraryIndices& kept : keptBySlice)
        total += kept.size();
    LibraryIndices kept;
    kept.reserve(total);
    for (const LibraryIndices& slice : keptBySlice)
        kept.insert(kept.end(), slice.begin(), slice.end());
    return kept;
}

LibraryIndices latest(const LibraryList& library, const std::set<std::string>& approvedRoots,
                      std::int64_t limit, std::stop_token stop) {
    LibraryIndices result;
    if (limit < 1)
        return result;
    const auto cap = static_cast<std::size_t>(limit);
    result.reserve(std::min<std::size_t>(cap, 10));
    ApprovedRootCache approved(approvedRoots);
    std::size_t position = 0;
    for (const LibraryRecord& record : library) {
        checkDownloadStop(position, stop);
        const auto index = static_cast<std::uint32_t>(position++);
        if (approvedRoots.empty() || !approved.contains(record.rootPath))
            continue;
        if (record.kind == FileKind::folder || record.kind == FileKind::application)
            continue;
        if (!countsWithoutOrigin(record))
            continue;
        const auto place = std::find_if(result.begin(), result.end(), [&](std::uint32_t held) {
            return newerDownload(record, library[held]);
        });
        const auto at = static_cast<std::size_t>(place - result.begin());
        if (at >= cap)
            continue;
        result.insert(place, index);
        if (result.size() > cap)
            result.pop_back();
    }
    return result;
}

} // namespace downloads

std::u16string LooseText::of(std::string_view text) {
    std::u16string loose;
    reduce(text, loose);
    return loose;
}

void LooseText::reduce(std::string_view text, std::u16string& loose) {
    // Most names are ASCII: they need only lower case, without ICU.
    if (std::all_of(text.begin(), text.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        loose.resize(text.size());
        for (std::size_t at = 0; at < text.size(); ++at) {
            const char c = text[at];
            loose[at] = static_cast<char16_t>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        return;
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    const icu::UnicodeString source = icutext::fromUtf8(text);
    icu::UnicodeString decomposed = U_SUCCESS(status) ? nfd->normalize(source, status) : source;
    if (U_FAILURE(status))
        decomposed = source;
    icu::UnicodeString stripped;
    for (int32_t at = 0; at < decomposed.length();) {
        const UChar32 character = decomposed.char32At(at);
        if (u_charType(character) != U_NON_SPACING_MARK)
            stripped.append(character);
        at += U16_LENGTH(character);
    }
    // Full case folding: "ß" folds to "ss".
    stripped.foldCase();
    loose.assign(stripped.getBuffer(), static_cast<std::size_t>(stripped.length()));
}

bool LooseText::contains(const std::u16string& looseText, const std::u16string& looseWord) {
    return looseText.find(looseWord) != std::u16string::npos;
}

} // namespace tamrel
