#pragma once

#include "index/LibraryRecord.h"
#include "integration/FileOpener.h"
#include "model/AppModel.h"
#include "scaffold/ScreenController.h"
#include "views/FileMenuEntries.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tamrel {

// What a file row and its context menu do with one file, named by its path: select, open,
// reveal, inspect, copy, add to a project, propose a move to the Trash. The menu's entries are
// worked out from the model when the menu opens (`refresh`). Opening and revealing go to the
// desktop; everything that touches the file on disk goes through the model's reviewed plans.
class FileActions : public tamrel::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    // The name of the folder that holds the file: "Reports" for /Volumes/Work/Reports/Plan.pdf.
    Q_PROPERTY(QString folderName READ folderName NOTIFY pathChanged)
    // Each entry: action (text), label, symbol, enabled, destructive, dividerBefore, submenu.
    Q_PROPERTY(QVariantList menuEntries READ menuEntries NOTIFY menuEntriesChanged)
    // Whether the file is a folder, read with the entries.
    Q_PROPERTY(bool isFolder READ isFolder NOTIFY menuEntriesChanged)

public:
    explicit FileActions(QObject* parent = nullptr);

    QString path() const { return path_; }
    void setPath(const QString& path);
    QString folderName() const;
    QVariantList menuEntries() const { return menuEntries_; }
    bool isFolder() const { return isFolder_; }

    // Reads the model's state into the menu's entries.
    Q_INVOKABLE void refresh();
    // Runs the menu entry `action`; `item` picks the project of "addToSpace".
    Q_INVOKABLE void trigger(const QString& action, int item = -1);

    // A single click: the file becomes the selected file and the whole selection.
    Q_INVOKABLE void select();
    Q_INVOKABLE void open();
    Q_INVOKABLE void reveal();

    static FileMenuFacts factsFor(const AppModel& model, const LibraryRecord& file);
    // The library's record for `path`: the published library first, then the search results,
    // then the selected file.
    static std::optional<LibraryRecord> recordFor(const AppModel& model, const std::string& path);

signals:
    void pathChanged();
    void menuEntriesChanged();

private:
    std::optional<LibraryRecord> record() const;

    QString path_;
    QVariantList menuEntries_;
    bool isFolder_ = false;
    FileOpener opener_;
};

} // namespace tamrel
