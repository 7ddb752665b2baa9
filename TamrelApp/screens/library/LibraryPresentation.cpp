#include "screens/library/LibraryPresentation.h"

#include "common/ParallelFor.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <unordered_map>

namespace tamrel {

const std::vector<LibraryPresentation::Position>&
LibraryPresentation::filesOf(std::string_view parentPath) const {
    static const std::vector<Position> none;
    for (std::size_t index = 0; index < parentPaths.size(); ++index)
        if (parentPaths[index] == parentPath)
            return filesByParent[index];
    return none;
}

std::string_view parentFolderOf(std::string_view path) {
    const void* found = path.empty() ? nullptr : ::memrchr(path.data(), '/', path.size());
    if (!found)
        return {};
    const auto slash = static_cast<std::size_t>(static_cast<const char*>(found) - path.data());
    if (slash == 0)
        return path.substr(0, 1);
    return path.substr(0, slash);
}

std::optional<std::string> presetFolderPrefix(std::string_view preset) {
    constexpr std::string_view marker = "folder:";
    if (!preset.starts_with(marker))
        return std::nullopt;
    std::string prefix(preset.substr(marker.size()));
    // "folder:/" lists everything under the root rather than nothing.
    if (!prefix.ends_with('/'))
        prefix += '/';
    return prefix;
}

namespace presentation_detail {

namespace {

// The kinds in the plain order of their raw values: application, archive, audio, code,
// document, folder, image, other, pdf, video.
std::uint64_t kindRank(FileKind kind) {
    switch (kind) {
    case FileKind::application:
        return 0;
    case FileKind::archive:
        return 1;
    case FileKind::audio:
        return 2;
    case FileKind::code:
        return 3;
    case FileKind::document:
        return 4;
    case FileKind::folder:
        return 5;
    case FileKind::image:
        return 6;
    case FileKind::other:
        return 7;
    case FileKind::pdf:
        return 8;
    case FileKind::video:
        return 9;
    }
    return 7;
}

// Unsigned keys that sort like the values: larger values first.
std::uint64_t descending(double value) {
    if (std::isnan(value))
        value = -INFINITY;
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const std::uint64_t ascending = bits >> 63 ? ~bits : bits | (1ULL << 63);
    return ~ascending;
}

std::uint64_t descending(std::int64_t value) {
    return ~(static_cast<std::uint64_t>(value) ^ (1ULL << 63));
}

// The first eight bytes of a key, for comparisons that rarely need the rest.
std::uint64_t prefixOf(std::string_view key) {
    std::uint64_t prefix = 0;
    for (std::size_t index = 0; index < 8; ++index)
        prefix = prefix << 8 | (index < key.size() ? static_cast<unsigned char>(key[index]) : 0U);
    return prefix;
}

// One record's leading sort key: sorting moves 16 bytes per record, and the full comparison runs
// only among records whose leading keys are equal.
struct SortEntry {
    std::uint64_t key = 0;
    std::uint32_t record = 0;
};

// Runs `work(slice, begin, end)` over [0, count) in at most `maximumSlices` slices, on the core's
// worker threads when the list is long: computing locale keys is the costly part of ordering by
// name.
template <typename Work> void inSlices(std::size_t count, std::size_t maximumSlices, Work work) {
    constexpr std::size_t kMinimumSlice = 8192;
    const std::size_t slices = std::min(
        {parallelWorkers(), maximumSlices, std::max<std::size_t>(1, count / kMinimumSlice)});
    parallelFor(slices, slices, [&](std::size_t slice, std::size_t) {
        work(slice, count * slice / slices, count * (slice + 1) / slices);
    });
}

// The composed (NFC) forms of the texts that are not composed already; usually none.
class ComposedTexts {
public:
    void add(std::uint32_t index, std::string_view text) {
        std::string storage;
        if (composedForOrder(text, storage).data() == storage.data())
            composed_.emplace(index, std::move(storage));
    }
    std::string_view of(std::uint32_t index, std::string_view raw) const {
        if (composed_.empty())
            return raw;
        const auto found = composed_.find(index);
        return found == composed_.end() ? raw : std::string_view(found->second);
    }

private:
    std::unordered_map<std::uint32_t, std::string> composed_;
};

// Locale keys of names, packed in one buffer per slice: no allocation per record.
class NameKeys {
public:
    explicit NameKeys(std::size_t count) : slice_(count), offset_(count), length_(count) {}

    void resizeSlices(std::size_t slices) { buffers_.resize(slices); }
    // Room for about `bytes` of keys in `slice`, so that the buffer is not copied as it grows.
    void reserve(std::size_t slice, std::size_t bytes) { buffers_[slice].reserve(bytes); }
    void set(std::size_t slice, std::size_t record, std::string_view key) {
        std::string& buffer = buffers_[slice];
        slice_[record] = static_cast<std::uint32_t>(slice);
        offset_[record] = buffer.size();
        length_[record] = static_cast<std::uint32_t>(key.size());
        buffer.append(key);
    }
    std::string_view of(std::uint32_t record) const {
        return std::string_view(buffers_[slice_[record]]).substr(offset_[record], length_[record]);
    }

private:
    std::vector<std::string> buffers_;
    std::vector<std::uint32_t> slice_;
    std::vector<std::size_t> offset_;
    std::vector<std::uint32_t> length_;
};

// Calls `sortRun(begin, end)` for each run of two or more neighbours that `same` calls equal.
template <typename Same, typename SortRun>
void forEachRun(const std::vector<SortEntry>& entries, std::size_t begin, std::size_t end,
                Same same, SortRun sortRun) {
    while (begin < end) {
        std::size_t runEnd = begin + 1;
        while (runEnd < end && same(entries[begin], entries[runEnd]))
            ++runEnd;
        if (runEnd - begin > 1)
            sortRun(begin, runEnd);
        begin = runEnd;
    }
}

// Sorts entries[begin, end) by their records' paths in plain character order; only paths that
// are not composed already are composed.
void sortRunByPath(std::vector<SortEntry>& entries, std::size_t begin, std::size_t end,
                   const std::vector<RecordView>& records) {
    std::vector<std::string_view> composed;
    std::deque<std::string> storage;
    for (std::size_t index = begin; index < end; ++index) {
        const std::string_view raw = records[entries[index].record].path;
        std::string copy;
        const std::string_view path = composedForOrder(raw, copy);
        composed.push_back(path.data() == copy.data() ? storage.emplace_back(std::move(copy))
                                                      : path);
    }
    std::vector<std::uint32_t> order(end - begin);
    for (std::size_t index = 0; index < order.size(); ++index)
        order[index] = static_cast<std::uint32_t>(index);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return comparePlain(composed[a], records[entries[begin + a].record].path, composed[b],
                            records[entries[begin + b].record].path) < 0;
    });
    std::vector<SortEntry> sorted(order.size());
    for (std::size_t index = 0; index < order.size(); ++index)
        sorted[index] = entries[begin + order[index]];
    std::copy(sorted.begin(), sorted.end(), entries.begin() + static_cast<std::ptrdiff_t>(begin));
}

bool byKeyThenRecord(const SortEntry& a, const SortEntry& b) {
    return a.key != b.key ? a.key < b.key : a.record < b.record;
}

bool sameKey(const SortEntry& a, const SortEntry& b) {
    return a.key == b.key;
}

// Sorts `entries` by their keys, then each run of equal keys by `rest` (a three-way comparison
// of two records, or none), then each run that still ties by the paths in plain character order.
// The costly comparisons run only where the cheaper ones tie, and only paths that tie are
// composed.
template <typename Rest>
void sortByKeyThen(std::vector<SortEntry>& entries, const std::vector<RecordView>& records,
                   const Rest* rest, const std::stop_token& stop) {
    const auto at = [&](std::size_t index) {
        return entries.begin() + static_cast<std::ptrdiff_t>(index);
    };
    std::sort(entries.begin(), entries.end(), byKeyThenRecord);
    throwIfCancelled(stop);
    const auto byPath = [&](std::size_t begin, std::size_t end) {
        sortRunByPath(entries, begin, end, records);
    };
    if (!rest) {
        forEachRun(entries, 0, entries.size(), sameKey, byPath);
        return;
    }
    forEachRun(entries, 0, entries.size(), sameKey, [&](std::size_t begin, std::size_t end) {
        std::sort(at(begin), at(end), [&](const SortEntry& a, const SortEntry& b) {
            if (const int order = (*rest)(a.record, b.record))
                return order < 0;
            return a.record < b.record;
        });
        forEachRun(
            entries, begin, end,
            [&](const SortEntry& a, const SortEntry& b) {
                return (*rest)(a.record, b.record) == 0;
            },
            byPath);
    });
}

// Runs of at most this many entries are sorted by the rest of their keys at once: a pass per
// eight bytes costs more than that for a few entries.
constexpr std::size_t kNameRunSortedWhole = 64;

// Sorts entries whose keys hold the first eight bytes of their name keys into the order of the
// whole name keys, then the paths. A run of equal leading bytes is sorted again by the next eight
// bytes of its keys, and so on: the sort moves 16-byte entries instead of comparing long keys
// through their records, and names that share a long beginning cost one pass per eight bytes.
// Collation keys hold no zero byte, so padding a short key with zeros orders it first, as a plain
// comparison of the keys does.
void sortByNameKeys(std::vector<SortEntry>& entries, const NameKeys& keys,
                    const std::vector<RecordView>& records, const std::stop_token& stop) {
    const auto at = [&](std::size_t index) {
        return entries.begin() + static_cast<std::ptrdiff_t>(index);
    };
    std::sort(entries.begin(), entries.end(), byKeyThenRecord);
    throwIfCancelled(stop);
    // Runs still to refine, with the offset of the key bytes their entries hold.
    struct Run {
        std::size_t begin;
        std::size_t end;
        std::size_t offset;
    };
    std::vector<Run> pending;
    const auto collectRuns = [&](std::size_t begin, std::size_t end, std::size_t offset) {
        forEachRun(entries, begin, end, sameKey, [&](std::size_t runBegin, std::size_t runEnd) {
            pending.push_back({runBegin, runEnd, offset});
        });
    };
    collectRuns(0, entries.size(), 0);
    while (!pending.empty()) {
        const Run run = pending.back();
        pending.pop_back();
        const std::size_t next = run.offset + 8;
        bool longer = false;
        for (std::size_t index = run.begin; index < run.end && !longer; ++index)
            longer = keys.of(entries[index].record).size() > next;
        if (!longer || run.end - run.begin <= kNameRunSortedWhole) {
            // Every key ends here, or the run is short enough that comparing the rest of its
            // keys costs less than another pass: equal keys tie, and go by path. The entries
            // agree on their first `next` bytes.
            const auto rest = [&](const SortEntry& entry) {
                const std::string_view key = keys.of(entry.record);
                return key.substr(std::min(next, key.size()));
            };
            std::sort(at(run.begin), at(run.end), [&](const SortEntry& a, const SortEntry& b) {
                if (const int order = rest(a).compare(rest(b)))
                    return order < 0;
                return a.record < b.record;
            });
            forEachRun(
                entries, run.begin, run.end,
                [&](const SortEntry& a, const SortEntry& b) { return rest(a) == rest(b); },
                [&](std::size_t begin, std::size_t end) {
                    sortRunByPath(entries, begin, end, records);
                });
            continue;
        }
        for (std::size_t index = run.begin; index < run.end; ++index) {
            const std::string_view key = keys.of(entries[index].record);
            entries[index].key = prefixOf(key.substr(std::min(next, key.size())));
        }
        std::sort(at(run.begin), at(run.end), byKeyThenRecord);
        throwIfCancelled(stop);
        collectRuns(run.begin, run.end, next);
    }
}

} // namespace

bool passesKind(FileKind recordKind, std::optional<FileKind> kind) {
    if (!kind)
        return true;
    return recordKind == *kind || (*kind == FileKind::document && recordKind == FileKind::pdf);
}

std::vector<std::uint32_t> sortedOrder(const std::vector<RecordView>& records,
                                       FileOrdering ordering, PresentationCollation* collation,
                                       const std::stop_token& stop) {
    std::vector<SortEntry> entries(records.size());
    using NoMore = int (*)(std::uint32_t, std::uint32_t);
    switch (ordering) {
    case FileOrdering::recent:
    case FileOrdering::size:
        for (std::size_t index = 0; index < records.size(); ++index) {
            testEvery256(index, stop);
            const RecordView& record = records[index];
            entries[index] = {ordering == FileOrdering::recent ? descending(record.modifiedAt)
                                                               : descending(record.size),
                              static_cast<std::uint32_t>(index)};
        }
        sortByKeyThen<NoMore>(entries, records, nullptr, stop);
        break;
    case FileOrdering::name: {
        // The collator is not thread-safe: the caller's serves the first slice, each further
        // slice gets its own.
        NameKeys keys(records.size());
        constexpr std::size_t kMaximumSlices = 4;
        keys.resizeSlices(kMaximumSlices);
        inSlices(records.size(), kMaximumSlices,
                 [&](std::size_t slice, std::size_t begin, std::size_t end) {
                     std::optional<PresentationCollation> own;
                     const PresentationCollation& names = slice == 0 ? *collation : own.emplace();
                     std::string key;
                     // A name's key takes up to about three bytes per byte of an ASCII name.
                     std::size_t expected = 0;
                     for (std::size_t index = begin; index < end; ++index)
                         expected += records[index].name.size() * 3 + 8;
                     keys.reserve(slice, expected);
                     for (std::size_t index = begin; index < end; ++index) {
                         testEvery256(index - begin, stop);
                         names.standardKey(records[index].name, key);
                         keys.set(slice, index, key);
                         entries[index] = {prefixOf(key), static_cast<std::uint32_t>(index)};
                     }
                 });
        throwIfCancelled(stop);
        sortByNameKeys(entries, keys, records, stop);
        break;
    }
    case FileOrdering::kind: {
        ComposedTexts names;
        for (std::size_t index = 0; index < records.size(); ++index) {
            testEvery256(index, stop);
            const RecordView& record = records[index];
            const auto position = static_cast<std::uint32_t>(index);
            names.add(position, record.name);
            // The kind's rank in the top byte, the name's first seven bytes below it.
            entries[index] = {kindRank(record.kind) << 56 |
                                  prefixOf(names.of(position, record.name)) >> 8,
                              position};
        }
        const auto byName = [&](std::uint32_t a, std::uint32_t b) {
            return comparePlain(names.of(a, records[a].name), records[a].name,
                                names.of(b, records[b].name), records[b].name);
        };
        sortByKeyThen(entries, records, &byName, stop);
        break;
    }
    }
    std::vector<std::uint32_t> order(entries.size());
    for (std::size_t index = 0; index < entries.size(); ++index)
        order[index] = entries[index].record;
    return order;
}

namespace {

// The distinct parent folders of the presented records, by byte-exact path, in an open-addressed
// table: one probe per record and no allocation per folder.
class ParentFolders {
public:
    explicit ParentFolders(std::size_t records) {
        std::size_t capacity = 64;
        while (capacity < records / 2)
            capacity *= 2;
        slots_.assign(capacity, 0);
    }

    std::uint32_t groupOf(std::string_view parent) {
        const std::size_t hash = std::hash<std::string_view>{}(parent);
        for (std::size_t slot = hash & (slots_.size() - 1);;
             slot = (slot + 1) & (slots_.size() - 1)) {
            const std::uint32_t entry = slots_[slot];
            if (entry == 0) {
                parents_.push_back(parent);
                hashes_.push_back(hash);
                slots_[slot] = static_cast<std::uint32_t>(parents_.size());
                if (parents_.size() * 2 > slots_.size())
                    grow();
                return static_cast<std::uint32_t>(parents_.size() - 1);
            }
            const std::uint32_t group = entry - 1;
            if (hashes_[group] == hash && parents_[group] == parent)
                return group;
        }
    }
    const std::vector<std::string_view>& parents() const { return parents_; }

private:
    void grow() {
        slots_.assign(slots_.size() * 2, 0);
        for (std::size_t group = 0; group < parents_.size(); ++group) {
            std::size_t slot = hashes_[group] & (slots_.size() - 1);
            while (slots_[slot] != 0)
                slot = (slot + 1) & (slots_.size() - 1);
            slots_[slot] = static_cast<std::uint32_t>(group + 1);
        }
    }

    std::vector<std::uint32_t> slots_; // group + 1, or 0 for an empty slot
    std::vector<std::string_view> parents_;
    std::vector<std::size_t> hashes_;
};

} // namespace

FolderIndex indexFolders(const std::vector<std::string_view>& paths, const std::stop_token& stop) {
    ParentFolders folders(paths.size());
    FolderIndex index;
    index.folderOf.resize(paths.size());
    for (std::size_t position = 0; position < paths.size(); ++position) {
        testEvery256(position, stop);
        index.folderOf[position] = folders.groupOf(parentFolderOf(paths[position]));
    }
    throwIfCancelled(stop);
    const std::vector<std::string_view>& parents = folders.parents();
    ComposedTexts composed;
    std::vector<std::uint32_t> order(parents.size());
    for (std::size_t folder = 0; folder < parents.size(); ++folder) {
        order[folder] = static_cast<std::uint32_t>(folder);
        composed.add(order[folder], parents[folder]);
    }
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return comparePlain(composed.of(a, parents[a]), parents[a], composed.of(b, parents[b]),
                            parents[b]) < 0;
    });
    std::vector<std::uint32_t> rank(parents.size());
    index.folders.resize(parents.size());
    for (std::size_t place = 0; place < order.size(); ++place) {
        rank[order[place]] = static_cast<std::uint32_t>(place);
        index.folders[place] = parents[order[place]];
    }
    for (std::uint32_t& folder : index.folderOf)
        folder = rank[folder];
    return index;
}

std::int64_t addSaturating(std::int64_t total, std::int64_t size) {
    return size > std::numeric_limits<std::int64_t>::max() - total
               ? std::numeric_limits<std::int64_t>::max()
               : total + size;
}

void groupByFolder(LibraryPresentation& presentation, const std::vector<std::string_view>& folders,
                   const std::vector<std::uint32_t>& folderOfFile, const std::stop_token& stop) {
    std::vector<std::uint32_t> counts(folders.size());
    for (const std::uint32_t folder : folderOfFile)
        ++counts[folder];
    std::vector<std::uint32_t> slot(folders.size());
    for (std::size_t folder = 0; folder < folders.size(); ++folder) {
        if (counts[folder] == 0)
            continue;
        slot[folder] = static_cast<std::uint32_t>(presentation.parentPaths.size());
        presentation.parentPaths.emplace_back(folders[folder]);
        presentation.filesByParent.emplace_back().reserve(counts[folder]);
    }
    throwIfCancelled(stop);
    for (std::size_t index = 0; index < folderOfFile.size(); ++index)
        presentation.filesByParent[slot[folderOfFile[index]]].push_back(presentation.files[index]);
}

LibraryPresentation arrange(std::vector<RecordView> records,
                            std::vector<LibraryPresentation::Position> positions,
                            FileOrdering ordering, PresentationCollation* collation,
                            const std::stop_token& stop) {
    std::optional<PresentationCollation> ownCollation;
    if (ordering == FileOrdering::name && !collation)
        collation = &ownCollation.emplace();
    const std::vector<std::uint32_t> order = sortedOrder(records, ordering, collation, stop);
    throwIfCancelled(stop);

    LibraryPresentation presentation;
    presentation.files.resize(order.size());
    std::vector<std::string_view> paths(order.size());
    for (std::size_t index = 0; index < order.size(); ++index) {
        testEvery256(index, stop);
        const RecordView& record = records[order[index]];
        presentation.files[index] = positions[order[index]];
        paths[index] = record.path;
        if (record.kind != FileKind::folder && record.size >= 0)
            presentation.totalBytes = addSaturating(presentation.totalBytes, record.size);
    }
    const FolderIndex folders = indexFolders(paths, stop);
    groupByFolder(presentation, folders.folders, folders.folderOf, stop);
    return presentation;
}

} // namespace presentation_detail

} // namespace tamrel

namespace tamrel {

LibraryPresentation LibraryPresentation::make(const PresentedRecords& source,
                                              std::optional<FileKind> kind, std::string_view preset,
                                              FileOrdering ordering, std::stop_token stop) {
    using namespace presentation_detail;
    throwIfCancelled(stop);
    const std::optional<std::string> folderPrefix = presetFolderPrefix(preset);
    const bool large = preset == "large";
    const std::vector<std::uint8_t>* screenshots =
        preset == "screenshots" ? &source.screenshots(stop) : nullptr;

    // The filters and the total do not depend on the order.
    LibraryPresentation presentation;
    std::vector<std::uint8_t> passes(source.size());
    std::size_t passing = 0;
    source.forEach([&](std::size_t position, const LibraryRecord& record) {
        testEvery256(position, stop);
        if (!passesKind(record.kind, kind))
            return;
        if (large && (record.kind == FileKind::folder || record.size < kLargeFileBytes))
            return;
        if (screenshots && !(*screenshots)[position])
            return;
        if (folderPrefix && !std::string_view(record.path).starts_with(*folderPrefix))
            return;
        passes[position] = 1;
        ++passing;
        if (record.kind != FileKind::folder && record.size >= 0)
            presentation.totalBytes = addSaturating(presentation.totalBytes, record.size);
    });
    throwIfCancelled(stop);

    const std::vector<std::uint32_t>& order = source.order(ordering, stop);
    const PresentedRecords::Folders& folders = source.folders(stop);
    presentation.files.reserve(passing);
    std::vector<std::uint32_t> folderOfFile;
    folderOfFile.reserve(passing);
    for (std::size_t index = 0; index < order.size(); ++index) {
        testEvery256(index, stop);
        const std::uint32_t position = order[index];
        if (!passes[position])
            continue;
        presentation.files.push_back(position);
        folderOfFile.push_back(folders.folderOf[position]);
    }
    throwIfCancelled(stop);
    groupByFolder(presentation, folders.paths, folderOfFile, stop);
    return presentation;
}

} // namespace tamrel
