/*
 * Resolves one file path to a library record, builds the context menu from it and runs the entry
 * that is chosen. `refresh` writes each action as text and `trigger` compares that text again, so
 * the two sets of names have to stay equal. The record is looked up anew for each call rather than
 * kept, so an action works on the model's state at that moment. A path without a record can still
 * be opened, revealed and copied; the other actions then do nothing.
 */
#include "views/FileActions.h"

#include "common/Paths.h"
#include "integration/QtClipboard.h"

namespace tamrel {
namespace {

const char* actionName(FileMenuEntry::Action action) {
    using Action = FileMenuEntry::Action;
    switch (action) {
    case Action::open:
        return "open";
    case Action::reveal:
        return "reveal";
    case Action::inspect:
        return "inspect";
    case Action::copyPath:
        return "copyPath";
    case Action::copyText:
        return "copyText";
    case Action::copySelectedText:
        return "copySelectedText";
    case Action::addToSpace:
        return "addToSpace";
    case Action::reviewTrash:
        return "reviewTrash";
    }
    // Reached only by a value outside the cases above. `trigger` has no branch for the empty name,
    // so such an entry would do nothing.
    return "";
}

} // namespace

FileActions::FileActions(QObject* parent) : ScreenController(parent) {}

void FileActions::setPath(const QString& path) {
    if (path_ == path)
        return;
    path_ = path;
    emit pathChanged();
}

QString FileActions::folderName() const {
    return QString::fromStdString(paths::lastComponent(paths::parent(path_.toStdString())));
}

// Paths are compared exactly, and the first match wins when several sources hold the file. The
// result is a copy, so the caller may keep it while the model changes.
std::optional<LibraryRecord> FileActions::recordFor(const AppModel& model,
                                                    const std::string& path) {
    // No published library is a normal state: the search then goes on with the results and the
    // selected file.
    if (const SharedLibrary& files = model.files())
        for (const LibraryRecord& record : *files)
            if (record.path == path)
                return record;
    for (const LibraryRecord& record : model.results())
        if (record.path == path)
            return record;
    if (model.selectedFile() && model.selectedFile()->path == path)
        return model.selectedFile();
    return std::nullopt;
}

std::optional<LibraryRecord> FileActions::record() const {
    if (!model_ || path_.isEmpty())
        return std::nullopt;
    return recordFor(*model_, path_.toStdString());
}

FileMenuFacts FileActions::factsFor(const AppModel& model, const LibraryRecord& file) {
    FileMenuFacts facts;
    facts.hasText = file.hasText();
    facts.isSelected = model.selectedIDs().contains(file.path);
    facts.selectionSize = model.selectedIDs().size();
    facts.isCopyingText = model.isCopyingText();
    // The names keep the order of `spaces()`, because `trigger` uses the position of the chosen
    // name as an index into that list.
    for (const ProjectSpace& space : model.projects()->spaces())
        facts.spaceNames << QString::fromStdString(space.name);
    return facts;
}

void FileActions::refresh() {
    QVariantList entries;
    std::optional<LibraryRecord> file = record();
    // Without a model or a record the default facts are used, so the menu still has the entries
    // that depend on no fact.
    FileMenuFacts facts = model_ && file ? factsFor(*model_, *file) : FileMenuFacts{};
    for (const FileMenuEntry& entry : fileMenuEntries(facts)) {
        entries << QVariantMap{{"action", QString::fromLatin1(actionName(entry.action))},
                               {"label", entry.label},
                               {"symbol", entry.symbol},
                               {"enabled", entry.enabled},
                               {"destructive", entry.destructive},
                               {"dividerBefore", entry.dividerBefore},
                               {"submenu", entry.submenu}};
    }
    menuEntries_ = entries;
    isFolder_ = file && file->kind == FileKind::folder;
    // Both values are set before the signal, since `menuEntries` and `isFolder` share it and are
    // read again together.
    emit menuEntriesChanged();
}

void FileActions::trigger(const QString& action, int item) {
    // Open, reveal and copy path need only the path, so they come before the record lookup and
    // work for a file the model does not know.
    if (action == QLatin1String("open"))
        return open();
    if (action == QLatin1String("reveal"))
        return reveal();
    if (action == QLatin1String("copyPath")) {
        QtClipboard().writeText(path_.toStdString());
        return;
    }
    std::optional<LibraryRecord> file = record();
    if (!model_ || !file)
        return;
    if (action == QLatin1String("inspect")) {
        // Changes only the file being inspected; the selection stays as it is, unlike in `select`.
        model_->setSelectedFile(*file);
    } else if (action == QLatin1String("copyText")) {
        model_->copyIndexedText(std::vector<LibraryRecord>{*file});
    } else if (action == QLatin1String("copySelectedText")) {
        // Every library file in the selection, in the library's order.
        std::vector<LibraryRecord> chosen;
        // Walking the library rather than the set of ids gives the order. Selected paths that the
        // library does not hold are left out.
        if (const SharedLibrary& files = model_->files())
            for (const LibraryRecord& record : *files)
                if (model_->selectedIDs().contains(record.path))
                    chosen.push_back(record);
        model_->copyIndexedText(chosen);
    } else if (action == QLatin1String("addToSpace")) {
        const auto& spaces = model_->projects()->spaces();
        // With three projects the items 0 to 2 are accepted; 3 or the default -1 adds nothing.
        if (item >= 0 && static_cast<std::size_t>(item) < spaces.size())
            model_->projects()->addToSpace(*file, spaces[static_cast<std::size_t>(item)]);
    } else if (action == QLatin1String("reviewTrash")) {
        // Only proposes a plan for this one file, even when more files are selected; nothing is
        // moved here.
        model_->plans()->proposeTrash(std::vector<LibraryRecord>{*file});
    }
}

void FileActions::select() {
    std::optional<LibraryRecord> file = record();
    if (!model_ || !file)
        return;
    model_->setSelectedFile(*file);
    model_->setSelectedIDs({file->path});
}

void FileActions::open() {
    opener_.open(path_);
}

void FileActions::reveal() {
    opener_.reveal(path_);
}

} // namespace tamrel

#include "moc_FileActions.cpp"
