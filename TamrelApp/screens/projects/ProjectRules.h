#pragma once

#include "index/LibraryList.h"
#include "model/ProjectSpace.h"

#include <QString>
#include <cstddef>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <unicode/uversion.h>
#include <unordered_set>
#include <vector>

U_NAMESPACE_BEGIN
class Collator;
U_NAMESPACE_END

namespace tamrel {

// The rules of the projects screen as plain functions: which project shows, the texts it builds
// from a project, which linked files the detail lists and what the file picker offers in which
// order.
namespace projectrules {

// The sheets the page opens; a sheet's identity tells two sheets apart.
enum class SheetKind { none, rename, addFiles, create };

// "rename-<UUID>", "files-<UUID>" or "create" (the UUID in upper case); empty for no sheet.
QString sheetIdentity(SheetKind kind, const std::string& projectId);

// The project the page shows: the one with `selected` as its id, else the first; none when
// there are no projects.
const ProjectSpace* shownProject(const std::vector<ProjectSpace>& spaces,
                                 const std::optional<std::string>& selected);

// The selection after the list of project ids changed: kept while it names a project, else the
// first project's id (none for no projects).
std::optional<std::string> selectionAfterChange(const std::vector<ProjectSpace>& spaces,
                                                const std::optional<std::string>& selected);

// The selection once `deleted` is removed from `spacesBefore`: when the deleted one was selected,
// the project after it (the one before it when it was the last, none when it was alone), so
// that the list stays where the user was; else unchanged.
std::optional<std::string> selectionAfterDelete(const std::vector<ProjectSpace>& spacesBefore,
                                                const std::optional<std::string>& selected,
                                                const std::string& deleted);

// "1 linked file", "2 linked files" (plain digits).
QString linkCount(std::size_t count);
// "“Trip” and its 3 file links will be removed. Your original files will stay untouched."
QString deleteMessage(const ProjectSpace& space);
// The same message as the confirmation shows it, with a name longer than `nameLimit` characters
// (graphemes) cut to that many, the last one an ellipsis: the rest of the sentence stays in view.
QString shownDeleteMessage(const ProjectSpace& space, int nameLimit);
// "Delete “Trip”".
QString deleteButton(const std::string& name);
// "Deleted “Trip”".
QString deletedNotice(const std::string& name);
// "Restore “Trip”".
QString restoreLabel(const std::string& name);
// "Choose a new name for “Trip”."
QString renameSubtitle(const std::string& name);
// "Add files to “Trip”"
QString pickerHeading(const std::string& name);
// "3 linked files are outside your current library."
QString missingNote(std::size_t missing);
// "Add 1 file", "Add 2 files".
QString addButton(std::size_t count);
// What a rename did: "Renamed to “Trip”".
QString renamedTo(const QString& name);
// What adding files did: "Added 1 file", "Added 2 files".
QString filesAdded(std::size_t count);

// The name as saved: white space and line breaks (every Unicode kind) trimmed at both ends.
QString cleanedName(const QString& name);

// The indexes of the library's records whose path the project links, in library order.
std::vector<std::size_t> linkedFiles(const LibraryList& library,
                                     const std::vector<std::string>& paths,
                                     std::stop_token stop = {});

// The file manager's order of names (case ignored, digit runs by value), and case-insensitive
// containment, in the user's locale. One instance per thread.
class NameCollation {
public:
    NameCollation();
    ~NameCollation();
    NameCollation(const NameCollation&) = delete;
    NameCollation& operator=(const NameCollation&) = delete;

    // A sort key: keys compare as bytes in the order of their names.
    std::string key(std::string_view name) const;
    // The case-folded form that containment compares.
    static std::string folded(std::string_view text);

private:
    std::unique_ptr<icu::Collator> collator_;
};

// One file as the picker sorts it.
struct PickerEntry {
    std::string key;      // NameCollation::key of the name
    std::string composed; // the name in canonical composition (NFC)
    std::string_view path;
    std::size_t index = 0; // in the picker's files
};

// The picker's order: by collation key, then by the composed name's code points, then by path
// (code points). A strict weak ordering, in fact a total one as paths are unique.
bool pickerBefore(const PickerEntry& a, const PickerEntry& b);

// The picker's matches: the indexes of `files` not linked yet whose name or path contains the
// trimmed `filter` (ignoring case; every file for an empty filter), in the picker's order.
std::vector<std::size_t> pickerMatches(const LibraryList& files,
                                       const std::unordered_set<std::string>& linked,
                                       const QString& filter, std::stop_token stop = {});

} // namespace projectrules
} // namespace tamrel
