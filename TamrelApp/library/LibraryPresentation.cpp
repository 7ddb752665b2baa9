/*
 * Orders, totals and groups library records without moving the records themselves. arrange() has
 * sortedOrder() compute compact sort keys, on several threads for long lists, and sort them into a
 * list of record indexes. It then walks that order once to write the positions, add up the sizes
 * and collect each parent folder's files, and finally sorts the folders. A stop token is tested
 * along the way, and cancellation leaves by exception, so no partial result is returned. The small
 * path helpers at the top also serve callers outside this flow.
 */
#include "library/LibraryPresentation.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace tamrel {

// A linear search that relies on parentPaths and filesByParent having matching indexes. The result
// refers to this presentation's own list, or to a shared empty one when the folder is unknown, so
// it must not outlive the presentation.
const std::vector<LibraryPresentation::Position>&
LibraryPresentation::filesOf(std::string_view parentPath) const {
    static const std::vector<Position> none;
    for (std::size_t index = 0; index < parentPaths.size(); ++index)
        if (parentPaths[index] == parentPath)
            return filesByParent[index];
    return none;
}

// The result is a view into `path`. "/a/b.txt" gives "/a", "/b.txt" gives "/", and "b.txt", having
// no slash, gives an empty view.
std::string_view parentFolderOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return {};
    if (slash == 0)
        return path.substr(0, 1);
    return path.substr(0, slash);
}

std::optional<std::string> presetFolderPrefix(std::string_view preset) {
    constexpr std::string_view marker = "folder:";
    if (!preset.starts_with(marker))
        return std::nullopt;
    // The closing slash added below keeps "/a/b" from also matching "/a/bc/x". "folder:" with
    // nothing after it becomes "/", like "folder:/".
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
    // Reached by a value outside the enumerators, which then sorts with `other`.
    return 7;
}

// Unsigned keys that sort like the values: larger values first.
std::uint64_t descending(double value) {
    // NaN has no place in an order; as minus infinity it sorts after the other values.
    if (std::isnan(value))
        value = -INFINITY;
    const auto bits = std::bit_cast<std::uint64_t>(value);
    // Flipping negative numbers and setting the top bit of the rest makes the bits ascend with the
    // value; the final inversion reverses that. 2.0 gives 0x3FFFFFFFFFFFFFFF, 1.0 gives
    // 0x400FFFFFFFFFFFFF and -1.0 gives 0xBFF0000000000000.
    const std::uint64_t ascending = bits >> 63 ? ~bits : bits | (1ULL << 63);
    return ~ascending;
}

std::uint64_t descending(std::int64_t value) {
    // Flipping the sign bit puts negative numbers below positive ones before the inversion. 5
    // gives 0x7FFFFFFFFFFFFFFA and -1 gives 0x8000000000000000, so 5 comes first.
    return ~(static_cast<std::uint64_t>(value) ^ (1ULL << 63));
}

// The first eight bytes of a key, for comparisons that rarely need the rest.
std::uint64_t prefixOf(std::string_view key) {
    std::uint64_t prefix = 0;
    // The first byte lands highest and short keys are padded with zeros, so comparing the integers
    // agrees with comparing the bytes. "ab" gives 0x6162000000000000. Equal prefixes prove nothing
    // and need the full keys.
    for (std::size_t index = 0; index < 8; ++index)
        prefix = prefix << 8 | (index < key.size() ? static_cast<unsigned char>(key[index]) : 0U);
    return prefix;
}

// One record's sort keys: compact, so sorting moves 32 bytes per record.
struct SortEntry {
    // Stays zero for `name` ordering, which leaves the decision to the prefix.
    std::uint64_t primary = 0;
    // Stays zero for `recent` and `size`, where ties go straight to the path.
    std::uint64_t prefix = 0;
    // Index into the record list, which also finds the full key and the path.
    std::uint32_t record = 0;
};

// Runs `work(begin, end)` over [0, count) in a few slices on worker threads when the list is
// long: computing locale keys is the costly part of a presentation.
template <typename Work> void inSlices(std::size_t count, Work work) {
    constexpr std::size_t kMinimumSlice = 16384;
    // hardware_concurrency() may return 0 when the number is unknown; the clamp turns that into 1.
    const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
    // 40,000 records allow 40000 / 16384 = 2 slices if there are two threads to use; fewer than
    // 32,768 run on the calling thread.
    const std::size_t slices = std::min(threads, std::max<std::size_t>(1, count / kMinimumSlice));
    if (slices <= 1) {
        work(std::size_t{0}, count);
        return;
    }
    // An exception leaving a thread would end the program, so each slice parks its own here for
    // the caller.
    std::vector<std::exception_ptr> errors(slices);
    {
        // The inner scope matters: jthread joins on destruction, so the slices have finished
        // before the errors are read.
        std::vector<std::jthread> workers;
        for (std::size_t slice = 0; slice < slices; ++slice)
            workers.emplace_back([&, slice] {
                try {
                    // Neighbouring slices share a boundary, so none overlap and no index is
                    // skipped: 40,000 in two slices gives [0, 20000) and [20000, 40000).
                    work(count * slice / slices, count * (slice + 1) / slices);
                } catch (...) {
                    errors[slice] = std::current_exception();
                }
            });
    }
    for (const std::exception_ptr& error : errors)
        if (error)
            std::rethrow_exception(error);
}

// The composed (NFC) forms of the texts that are not composed already; usually none.
class ComposedTexts {
public:
    void add(std::uint32_t index, std::string_view text) {
        std::string storage;
        if (composedForOrder(text, storage).data() == storage.data())
            composed_.emplace(index, std::move(storage));
    }
    void merge(ComposedTexts&& other) { composed_.merge(other.composed_); }
    std::string_view of(std::uint32_t index, std::string_view raw) const {
        if (composed_.empty())
            return raw;
        const auto found = composed_.find(index);
        return found == composed_.end() ? raw : std::string_view(found->second);
    }

private:
    std::unordered_map<std::uint32_t, std::string> composed_;
};

} // namespace

bool passesKind(FileKind recordKind, std::optional<FileKind> kind) {
    if (!kind)
        return true;
    // The filter for documents also lets PDFs through; the filter for PDFs does not let other
    // documents through.
    return recordKind == *kind || (*kind == FileKind::document && recordKind == FileKind::pdf);
}

namespace {

std::vector<std::uint32_t> sortedOrder(const std::vector<RecordView>& records,
                                       FileOrdering ordering, PresentationCollation* collation,
                                       const std::stop_token& stop) {
    // Sized up front so that the slices can write their own elements without a lock.
    std::vector<SortEntry> entries(records.size());
    // Name keys (locale sort keys, or composed names for `kind`), by record.
    std::vector<std::string> keys(
        ordering == FileOrdering::name || ordering == FileOrdering::kind ? records.size() : 0);
    ComposedTexts paths;
    std::mutex pathsMutex;
    inSlices(records.size(), [&](std::size_t begin, std::size_t end) {
        ComposedTexts slicePaths;
        for (std::size_t index = begin; index < end; ++index) {
            // Counting from the slice's start makes each slice test the token on its first record.
            testEvery256(index - begin, stop);
            const RecordView& record = records[index];
            SortEntry& entry = entries[index];
            entry.record = static_cast<std::uint32_t>(index);
            slicePaths.add(entry.record, record.path);
            switch (ordering) {
            case FileOrdering::recent:
                entry.primary = descending(record.modifiedAt);
                break;
            case FileOrdering::size:
                entry.primary = descending(record.size);
                break;
            case FileOrdering::name:
                // `name` ordering needs a collation; arrange() makes one when its caller passes
                // none.
                keys[index] = collation->standardKey(record.name);
                entry.prefix = prefixOf(keys[index]);
                break;
            case FileOrdering::kind: {
                entry.primary = kindRank(record.kind);
                if (composedForOrder(record.name, keys[index]).data() != keys[index].data())
                    keys[index] = record.name;
                entry.prefix = prefixOf(keys[index]);
                break;
            }
            }
        }
        // The lock covers just the merge of each slice's private map, once per slice.
        const std::lock_guard lock(pathsMutex);
        paths.merge(std::move(slicePaths));
    });
    throwIfCancelled(stop);
    const bool textKeys = ordering == FileOrdering::name || ordering == FileOrdering::kind;
    // Compares the cheap integers first and falls back to text on a tie. With `name`, equal locale
    // keys go on to the path; with `kind`, the raw names come in between.
    std::sort(entries.begin(), entries.end(), [&](const SortEntry& a, const SortEntry& b) {
        if (a.primary != b.primary)
            return a.primary < b.primary;
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        if (textKeys) {
            if (const int order = keys[a.record].compare(keys[b.record]))
                return order < 0;
            if (ordering == FileOrdering::kind) {
                // Canonically equal names: the raw bytes decide.
                if (const int raw = records[a.record].name.compare(records[b.record].name))
                    return raw < 0;
            }
        }
        const std::string_view pathA = records[a.record].path;
        const std::string_view pathB = records[b.record].path;
        return comparePlain(paths.of(a.record, pathA), pathA, paths.of(b.record, pathB), pathB) < 0;
    });
    // The order is total (paths are unique), so a plain sort gives the same result as a stable
    // one whatever the input order.
    std::vector<std::uint32_t> order(entries.size());
    for (std::size_t index = 0; index < entries.size(); ++index)
        order[index] = entries[index].record;
    return order;
}

} // namespace

// `records` and `positions` run in parallel: positions[i] is the source position of records[i],
// and it is what ends up in the result.
LibraryPresentation arrange(std::vector<RecordView> records,
                            std::vector<LibraryPresentation::Position> positions,
                            FileOrdering ordering, PresentationCollation* collation,
                            const std::stop_token& stop) {
    std::optional<PresentationCollation> ownCollation;
    // Creates a collation just for `name` ordering; the optional keeps it alive for the rest of
    // the call.
    if (ordering == FileOrdering::name && !collation)
        collation = &ownCollation.emplace();
    const std::vector<std::uint32_t> order = sortedOrder(records, ordering, collation, stop);
    throwIfCancelled(stop);

    LibraryPresentation presentation;
    presentation.files.resize(order.size());
    std::unordered_map<std::string_view, std::size_t> groupOf;
    groupOf.reserve(order.size() / 4 + 16);
    std::vector<std::string_view> parents;
    std::vector<std::vector<LibraryPresentation::Position>> groups;
    for (std::size_t index = 0; index < order.size(); ++index) {
        testEvery256(index, stop);
        const RecordView& record = records[order[index]];
        const LibraryPresentation::Position position = positions[order[index]];
        presentation.files[index] = position;
        // Folders and negative sizes are listed but add nothing to the total.
        if (record.kind != FileKind::folder && record.size >= 0) {
            // The room left is tested before adding, because signed overflow is undefined. With 10
            // bytes of room, a 25-byte file sets the total to the maximum, where it stays.
            presentation.totalBytes =
                record.size > std::numeric_limits<std::int64_t>::max() - presentation.totalBytes
                    ? std::numeric_limits<std::int64_t>::max()
                    : presentation.totalBytes + record.size;
        }
        const std::string_view parent = parentFolderOf(record.path);
        // groups.size() is the index the new folder is about to get, so parents and groups grow in
        // step.
        auto [found, inserted] = groupOf.try_emplace(parent, groups.size());
        if (inserted) {
            parents.push_back(parent);
            groups.emplace_back();
        }
        // Appending while walking the sorted order gives each folder's list that same order.
        groups[found->second].push_back(position);
    }
    throwIfCancelled(stop);

    ComposedTexts composedParents;
    // Sorting indexes instead of the folders leaves parents and groups aligned until both are read
    // out below.
    std::vector<std::uint32_t> folderOrder(parents.size());
    for (std::size_t index = 0; index < parents.size(); ++index) {
        folderOrder[index] = static_cast<std::uint32_t>(index);
        composedParents.add(folderOrder[index], parents[index]);
    }
    std::sort(folderOrder.begin(), folderOrder.end(), [&](std::uint32_t a, std::uint32_t b) {
        return comparePlain(composedParents.of(a, parents[a]), parents[a],
                            composedParents.of(b, parents[b]), parents[b]) < 0;
    });
    presentation.parentPaths.reserve(parents.size());
    presentation.filesByParent.reserve(parents.size());
    for (const std::uint32_t folder : folderOrder) {
        // Copies the text, since `parents` holds views and the result must own its strings.
        presentation.parentPaths.emplace_back(parents[folder]);
        // Each folder occurs once in folderOrder, so its group can be moved out.
        presentation.filesByParent.push_back(std::move(groups[folder]));
    }
    return presentation;
}

} // namespace presentation_detail

} // namespace tamrel
