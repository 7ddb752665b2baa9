// Connecting folders, and the entry points of indexing.

#include "common/Paths.h"
#include "common/SystemFolders.h"
#include "index/IndexingPolicy.h"
#include "model/AppModelPrivate.h"
#include "model/ModelTexts.h"

#include <QPointer>
#include <QStringList>
#include <algorithm>
#include <set>

namespace tamrel {

namespace {

// Whether a connected folder covers `path`: it is available and equals or encloses it.
bool covers(const FolderGrant& grant, const std::string& path) {
    return grant.available && paths::isSameOrInside(path, grant.path);
}

} // namespace

// After a failed start-up nothing can be connected: the index is not open and the settings are
// never written in this run, so a connection would neither index nor last. Says so plainly
// instead of starting something that cannot finish.
bool AppModel::refuseFolderChangesWhileNotLoaded() {
    // True means refused, with the status line already set, so callers just return.
    if (loaded_)
        return false;
    setStatusMessage(qstr(texts::kLibraryNotOpen));
    return true;
}

// Shows the chooser, one at a time, and passes what was picked to grantFolders. `connectingHome`
// changes only the wording; the user may still pick any folder.
void AppModel::presentFolderPicker(std::optional<std::string> initialPath, bool connectingHome) {
    if (refuseFolderChangesWhileNotLoaded())
        return;
    if (isPresentingFolderPicker_ || maintenanceCount_ > 0 || !platform_.folderPicker)
        return;
    isPresentingFolderPicker_ = true;
    FolderPicker::Request request;
    request.title = connectingHome ? texts::kPickerHomeTitle : texts::kPickerTitle;
    request.message = connectingHome ? texts::kPickerHomeMessage : texts::kPickerMessage;
    request.prompt = connectingHome ? texts::kPickerHomePrompt : texts::kPickerPrompt;
    request.initialPath = std::move(initialPath);
    // The answer may come after the model is gone, so the callback holds a guarded pointer and
    // tests it first.
    QPointer<AppModel> self(this);
    platform_.folderPicker->present(request,
                                    [self](std::optional<std::vector<std::string>> chosen) {
                                        if (!self)
                                            return;
                                        // Cleared before the answer is looked at, so the chooser
                                        // can open again even when nothing was chosen.
                                        self->isPresentingFolderPicker_ = false;
                                        if (chosen)
                                            self->grantFolders(*chosen);
                                    });
}

// Asks for the home folder only if no available root covers it. If one does, a running scan is
// merely reported on, and otherwise a new scan is started to check the files.
void AppModel::addHomeFolder() {
    if (refuseFolderChangesWhileNotLoaded())
        return;
    const auto home = platform_.folderAccess->homeDirectory();
    if (!home) {
        setErrorMessage(qstr(texts::kHomeNotFound));
        return;
    }
    // grantFolders stores resolved paths, so home must be resolved too or a linked home would
    // never match its own root.
    const std::string homePath = paths::resolveSymlinks(*home);
    homeAccessOffered_ = true;
    persistPreferences();
    const bool covered =
        std::any_of(folders_->roots().begin(), folders_->roots().end(),
                    [&](const FolderGrant& grant) { return covers(grant, homePath); });
    if (!covered) {
        presentFolderPicker(homePath, true);
        return;
    }
    announceLibraryAccessChanged();
    if (folders_->isIndexing()) {
        if (folders_->isPaused()) {
            setConnectionMessage(qstr(texts::kHomePaused));
            return;
        }
        // finishRun compares this with the generation of the run that ends, and only on a match
        // says that home is up to date.
        homeCheckGeneration_ = scanGeneration_;
        setConnectionMessage(qstr(texts::kHomeScanning));
        return;
    }
    rescan();
    // rescan can return without starting a run, for instance during maintenance or with a damaged
    // index. The generation is read only afterwards because rescan advances it: if it was 7, the
    // run to remember is 8.
    if (!folders_->isIndexing())
        return;
    homeCheckGeneration_ = scanGeneration_;
    setConnectionMessage(qstr(texts::kHomeChecking));
}

// Offers the home folder unasked, at most once. The flag is saved before anything is shown, so
// dismissing the chooser also counts as an answer.
void AppModel::requestInitialHomeAccess() {
    if (!loaded_ || !automaticallyScan_ || homeAccessOffered_ || isPresentingFolderPicker_)
        return;
    homeAccessOffered_ = true;
    persistPreferences();
    // A covered home needs no question. If no home directory is found, addHomeFolder below looks
    // again and reports the error.
    if (const auto home = platform_.folderAccess->homeDirectory()) {
        const std::string homePath = paths::resolveSymlinks(*home);
        if (std::any_of(folders_->roots().begin(), folders_->roots().end(),
                        [&](const FolderGrant& grant) { return covers(grant, homePath); }))
            return;
    }
    addHomeFolder();
}

// Takes the choices one by one, each tested against the list the earlier ones left. Choosing
// /data/a and then /data ends with /data alone; in the other order /data/a is reported as already
// included. Saving, watching and the restart happen once, after the loop.
void AppModel::grantFolders(const std::vector<std::string>& chosen) {
    if (refuseFolderChangesWhileNotLoaded() || maintenanceCount_ > 0)
        return;
    setErrorMessage(std::nullopt);
    FolderAccess& access = *platform_.folderAccess;
    bool changed = false;
    std::vector<std::string> newPaths;
    for (const auto& choice : chosen) {
        // A link marked in the chooser connects the folder it points to: the index walks that
        // folder and lists its files under their own paths, and the rules below apply to it.
        const std::string path = paths::resolveSymlinks(choice);
        if (isRefusedFolder(path)) {
            setErrorMessage(qstr(texts::kRefusedFolder));
            // Ends the loop rather than skipping one choice: later choices are not looked at,
            // while those already connected still go through the closing steps.
            break;
        }
        // Only an available root counts, so a folder beneath one whose disk is away can be
        // connected by itself. The same path is let through, which renews its bookmark.
        auto container = std::find_if(
            folders_->roots().begin(), folders_->roots().end(), [&](const FolderGrant& grant) {
                return grant.available && grant.path != path && paths::isInside(path, grant.path);
            });
        if (container != folders_->roots().end()) {
            setConnectionMessage(QString::fromStdString(paths::lastComponent(path)) +
                                 qstr(texts::kAlreadyIncluded) +
                                 QString::fromStdString(paths::lastComponent(container->path)) +
                                 QStringLiteral("."));
            announceLibraryFilesChanged();
            continue;
        }
        // Access starts before the bookmark is made. If that fails, it is stopped again, but only
        // if it had really started.
        const bool accessing = access.startAccessing(path);
        std::string bookmark;
        try {
            bookmark = access.makeBookmark(path);
        } catch (const std::exception& error) {
            if (accessing)
                access.stopAccessing(path);
            setErrorMessage(QString::fromUtf8(error.what()));
            break;
        }
        // Roots inside the new folder give way to it. With /data/a and /other connected, adding
        // /data releases /data and /data/a and keeps /other.
        std::set<std::string> released{path};
        std::vector<FolderGrant> grants;
        for (const auto& grant : folders_->roots()) {
            if (paths::isInside(grant.path, path))
                released.insert(grant.path);
            else
                grants.push_back(grant);
        }
        // Stops access for each entry as it is removed. The new path is added only after this
        // step, because it is itself in `released` and would be removed again.
        std::erase_if(scopedPaths_, [&](const std::string& scoped) {
            if (!released.contains(paths::standardize(scoped)))
                return false;
            access.stopAccessing(scoped);
            return true;
        });
        if (accessing)
            scopedPaths_.push_back(path);
        FolderGrant fresh{path, std::move(bookmark), true};
        // A grant still listed for this very path is replaced where it stands, so the order of the
        // folders does not change.
        auto same = std::find_if(grants.begin(), grants.end(),
                                 [&](const FolderGrant& grant) { return grant.path == path; });
        if (same != grants.end())
            *same = std::move(fresh);
        else
            grants.push_back(std::move(fresh));
        setRoots(std::move(grants));
        changed = true;
        newPaths.push_back(path);
    }
    if (!changed)
        return;
    invalidateLibraryReads();
    persistPreferences();
    updateMonitor();
    announceLibraryAccessChanged();
    restartForConnectedFolders(newPaths);
}

// Refuses the root, system folders, cache folders and any path with a component that starts with a
// dot. It judges the text as given, so links must be resolved beforehand, as grantFolders does.
bool isRefusedFolder(const std::string& path) {
    if (path == "/" || system_folders::contains(path) ||
        IndexingPolicy::isInCacheFolder(path, paths::xdgCacheHome(), paths::homeDirectory()))
        return true;
    // Starts past the leading slash, so the path must be absolute. In /data/.git/x the first
    // component is "data", the next start is 6, and ".git" there refuses the path. For the last
    // component `find` gives npos, which `min` turns into the path's length.
    std::size_t start = 1;
    while (start < path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view component(path.data() + start, end - start);
        if (component.starts_with('.'))
            return true;
        start = end + 1;
    }
    return false;
}

// Tells both the callback and the signal's listeners. Unavailable folders are included, but only
// the callback receives the full grants, so only it can tell them apart.
void AppModel::announceLibraryAccessChanged() {
    if (onLibraryAccessChanged)
        onLibraryAccessChanged(folders_->roots());
    QStringList paths;
    for (const auto& grant : folders_->roots())
        paths << QString::fromStdString(grant.path);
    emit libraryAccessChanged(paths);
}

// Says that files may differ while the folder list stays as it is; grantFolders uses it for a
// choice that is already included.
void AppModel::announceLibraryFilesChanged() {
    if (onLibraryFilesChanged)
        onLibraryFilesChanged();
    emit libraryFilesChanged();
}

} // namespace tamrel
