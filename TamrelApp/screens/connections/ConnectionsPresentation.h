#pragma once

#include "common/Cancelled.h"
#include "model/ProjectSpace.h"

#include <QString>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tamrel {

// How a focus file links to the rest of the library, as positions into the file list it was
// made from: the focus, the picker's choices, and up to twelve links with their reasons.
struct ConnectionsPresentation {
    static constexpr std::size_t kMaximumLinks = 12;
    static constexpr std::size_t kMaximumChoices = 100;

    struct Link {
        std::uint32_t file = 0;
        std::string reason;
        bool operator==(const Link&) const = default;
    };

    // None only when there are no files.
    std::optional<std::uint32_t> focus;
    // Up to 100 files that match the finder text, in library order, and the focus first when it
    // is not among them.
    std::vector<std::uint32_t> choices;
    std::vector<Link> related;
    // Every file that matches the finder text, without the cap.
    std::int64_t matchingChoiceCount = 0;

    bool operator==(const ConnectionsPresentation&) const = default;
};

// What a connections derivation was made for: the library and project revisions, the focus
// asked for, the finder text as typed, and how many times the screen was reset since it opened.
struct ConnectionsPresentationKey {
    std::uint64_t revision = 0;
    std::uint64_t spacesRevision = 0;
    std::optional<std::string> focus;
    QString choiceQuery;
    std::uint64_t resets = 0;

    bool operator==(const ConnectionsPresentationKey&) const = default;
};

// The folder a path lies in, as text: the path without its last component, "/" for a file at
// the top.
std::string_view connectionFolderOf(std::string_view path);

// "Both linked to “Name” by you" and "Same parent folder · filesystem".
std::string projectLinkReason(std::string_view projectName);
inline constexpr const char* kSameFolderReason = "Same parent folder \u00B7 filesystem";

// Case-insensitive containment of a finder text in names and paths, with the text folded once.
class ChoiceFilter {
public:
    // `typed` is trimmed of white space and line breaks; an empty filter matches everything.
    explicit ChoiceFilter(const QString& typed);
    bool empty() const { return folded_.empty(); }
    bool matches(std::string_view text) const;

private:
    std::string folded_;
    bool ascii_ = true;
};

// Derives the presentation from `files` (random access, in library order, records with `path`
// and `name`), the projects in their order, the focus asked for (none, or a path that names no
// file: the first file) and the finder text. Throws `Cancelled` when `stop` is triggered, tested
// every 256 files and project paths.
template <typename Records>
ConnectionsPresentation makeConnections(const Records& files,
                                        const std::vector<ProjectSpace>& spaces,
                                        const std::optional<std::string>& focusID,
                                        const QString& choiceQuery, const std::stop_token& stop) {
    const auto every256 = [&stop](std::size_t position) {
        if (position % 256 == 0)
            throwIfCancelled(stop);
    };
    throwIfCancelled(stop);
    ConnectionsPresentation result;
    if (files.size() == 0)
        return result;

    std::uint32_t focus = 0;
    if (focusID) {
        std::uint32_t position = 0;
        for (const auto& record : files) {
            every256(position);
            if (record.path == *focusID) {
                focus = position;
                break;
            }
            ++position;
        }
    }
    const std::string focusPath = files[focus].path;
    const std::string_view focusFolder = connectionFolderOf(focusPath);

    // The first project (in project order) holding both the focus and a path names their link.
    std::unordered_map<std::string_view, const std::string*> projectOf;
    for (const ProjectSpace& space : spaces) {
        if (std::find(space.paths.begin(), space.paths.end(), focusPath) == space.paths.end())
            continue;
        for (std::size_t at = 0; at < space.paths.size(); ++at) {
            every256(at);
            projectOf.try_emplace(space.paths[at], &space.name);
        }
    }

    std::uint32_t position = 0;
    for (const auto& record : files) {
        const std::uint32_t current = position++;
        every256(current);
        if (record.path == focusPath)
            continue;
        if (const auto found = projectOf.find(record.path); found != projectOf.end())
            result.related.push_back({current, projectLinkReason(*found->second)});
        else if (connectionFolderOf(record.path) == focusFolder)
            result.related.push_back({current, kSameFolderReason});
        if (result.related.size() == ConnectionsPresentation::kMaximumLinks)
            break;
    }
    throwIfCancelled(stop);

    const ChoiceFilter filter(choiceQuery);
    bool focusListed = false;
    position = 0;
    for (const auto& record : files) {
        const std::uint32_t current = position++;
        every256(current);
        if (!filter.empty() && !filter.matches(record.name) && !filter.matches(record.path))
            continue;
        ++result.matchingChoiceCount;
        if (result.choices.size() < ConnectionsPresentation::kMaximumChoices) {
            result.choices.push_back(current);
            focusListed = focusListed || current == focus;
        }
    }
    if (!focusListed)
        result.choices.insert(result.choices.begin(), focus);
    result.focus = focus;
    return result;
}

// "Showing the first 100 of 1,234 matches. Search a name or full path to find another file.",
// or nothing while 100 or fewer match.
QString choiceLimitNote(std::int64_t matchingChoiceCount);
// "3 visible links", plain decimal digits.
QString visibleLinksText(std::int64_t count);

} // namespace tamrel
