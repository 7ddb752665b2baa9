#include "library/LibraryPresentation.h"

#include <array>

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
    std::string prefix(preset.substr(marker.size()));
    // "folder:/" lists everything under the root rather than nothing.
    if (!prefix.ends_with('/'))
        prefix += '/';
    return prefix;
}

namespace presentation_detail {

int kindRank(FileKind kind) {
    // Raw values alphabetically: application, archive, audio, code, document, folder, image,
    // other, pdf, video.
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

bool passesKind(FileKind recordKind, std::optional<FileKind> kind) {
    if (!kind)
        return true;
    return recordKind == *kind || (*kind == FileKind::document && recordKind == FileKind::pdf);
}

namespace {

std::string_view orDefault(const std::string& composed, std::string_view raw) {
    return composed.empty() ? raw : std::string_view(composed);
}

} // namespace

void sortEntries(std::vector<SortEntry>& entries, FileOrdering ordering,
                 const std::vector<std::string_view>& paths,
                 const std::vector<std::string_view>& names) {
    auto pathOrder = [&](const SortEntry& a, const SortEntry& b) {
        const std::string_view rawA = paths[a.position];
        const std::string_view rawB = paths[b.position];
        return comparePlain(orDefault(a.composedPath, rawA), rawA, orDefault(b.composedPath, rawB),
                            rawB) < 0;
    };
    auto before = [&](const SortEntry& a, const SortEntry& b) {
        switch (ordering) {
        case FileOrdering::recent:
            if (a.modifiedAt != b.modifiedAt)
                return a.modifiedAt > b.modifiedAt;
            break;
        case FileOrdering::name:
            if (const int order = a.nameKey.compare(b.nameKey))
                return order < 0;
            break;
        case FileOrdering::size:
            if (a.size != b.size)
                return a.size > b.size;
            break;
        case FileOrdering::kind: {
            if (a.kindRank != b.kindRank)
                return a.kindRank < b.kindRank;
            const std::string_view rawA = names[a.position];
            const std::string_view rawB = names[b.position];
            if (const int order = comparePlain(orDefault(a.composedName, rawA), rawA,
                                               orDefault(b.composedName, rawB), rawB))
                return order < 0;
            break;
        }
        }
        return pathOrder(a, b);
    };
    // The order is total (paths are unique), so a plain sort gives the same result as a stable
    // one whatever the input order.
    std::sort(entries.begin(), entries.end(), before);
}

void groupByParent(LibraryPresentation& presentation, const std::vector<std::string_view>& paths,
                   const std::stop_token& stop) {
    std::unordered_map<std::string_view, std::size_t> groupOf;
    std::vector<std::string_view> parents;
    std::vector<std::vector<LibraryPresentation::Position>> groups;
    for (std::size_t index = 0; index < paths.size(); ++index) {
        testEvery256(index, stop);
        const std::string_view parent = parentFolderOf(paths[index]);
        auto [found, inserted] = groupOf.try_emplace(parent, groups.size());
        if (inserted) {
            parents.push_back(parent);
            groups.emplace_back();
        }
        groups[found->second].push_back(presentation.files[index]);
    }
    throwIfCancelled(stop);

    struct Folder {
        std::size_t group;
        std::string composed;
    };
    std::vector<Folder> folders(parents.size());
    for (std::size_t index = 0; index < parents.size(); ++index) {
        folders[index].group = index;
        composedForOrder(parents[index], folders[index].composed);
    }
    std::sort(folders.begin(), folders.end(), [&](const Folder& a, const Folder& b) {
        const std::string_view rawA = parents[a.group];
        const std::string_view rawB = parents[b.group];
        return comparePlain(orDefault(a.composed, rawA), rawA, orDefault(b.composed, rawB), rawB) <
               0;
    });
    presentation.parentPaths.reserve(folders.size());
    presentation.filesByParent.reserve(folders.size());
    for (const Folder& folder : folders) {
        presentation.parentPaths.emplace_back(parents[folder.group]);
        presentation.filesByParent.push_back(std::move(groups[folder.group]));
    }
}

} // namespace presentation_detail

} // namespace tamrel
