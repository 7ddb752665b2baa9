#pragma once

#include "index/FileKind.h"
#include "model/AppSection.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <string>

namespace tamrel {

class AppModel;

// Moving the user around the main window is nothing but writes of the model's observable
// properties; every view that sends the user somewhere goes through these, so the same
// destination always leaves the same filters behind. QML reaches them through the `Navigation`
// singleton, passing `AppContext.model`.
class Navigation final : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("model/AppModel.h")
    QML_ELEMENT
    QML_SINGLETON

public:
    // Clears the selection, the search text and both library filters, then shows the home page.
    static void returnHome(AppModel& model);
    // The home page goes through returnHome; any other section is shown with nothing else changed.
    static void show(AppModel& model, AppSection section);
    // Where a section's sidebar entry and its Navigate command both lead, so that the two show
    // the same: All files is the whole library with no search, filter or selection, the vault
    // leaves the search text behind, any other section goes through `show`.
    static void enter(AppModel& model, AppSection section);
    // Clears the selection and the search text, sets the kind and preset, shows the library.
    static void showLibrary(AppModel& model, std::optional<FileKind> kind, const QString& preset);
    // The library limited to one connected folder (preset "folder:" + path).
    static void showFolder(AppModel& model, const std::string& path);
    // A saved search: its text and the library section; the selection stays, and a text that
    // differs from the current one resets the library filters as any new search text does.
    static void showSavedSearch(AppModel& model, const QString& query);
    // What a new search text does, wherever it came from: a non-empty text resets the library
    // filters and moves to the library; an empty one changes nothing.
    static void followSearchText(AppModel& model);
    // Return in the search field: the library section, nothing else.
    static void submitSearch(AppModel& model);

    Q_INVOKABLE void goHome(tamrel::AppModel* model) const;
    Q_INVOKABLE void goToSection(tamrel::AppModel* model, int section) const;
    // `kind` is a file kind's stored name, or empty for no kind filter.
    Q_INVOKABLE void goToLibrary(tamrel::AppModel* model, const QString& kind,
                                 const QString& preset) const;
};

} // namespace tamrel
