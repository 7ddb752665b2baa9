#pragma once

#include "model/ProjectSpace.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tamrel {

class ProjectFilePicker;

// The sheet the projects page presents: which one, for which project, its texts, the name typed
// into the name sheet and, while files are being added, the file picker. At most one is open.
class ProjectSheets : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The projects screen opens its sheets.")
    Q_PROPERTY(Sheet sheet READ sheet NOTIFY sheetChanged)
    Q_PROPERTY(QString identity READ identity NOTIFY sheetChanged)
    Q_PROPERTY(QString title READ title NOTIFY sheetChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY sheetChanged)
    Q_PROPERTY(QString saveTitle READ saveTitle NOTIFY sheetChanged)
    Q_PROPERTY(tamrel::ProjectFilePicker* picker READ picker NOTIFY sheetChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(bool canSaveName READ canSaveName NOTIFY nameChanged)

public:
    enum Sheet { NoSheet, RenameSheet, AddFilesSheet, CreateSheet };
    Q_ENUM(Sheet)

    explicit ProjectSheets(QObject* parent = nullptr);
    ~ProjectSheets() override;

    Sheet sheet() const { return sheet_; }
    // The project the sheet is for; none for creating and for no sheet.
    const std::optional<ProjectSpace>& space() const { return space_; }
    // "rename-<UUID>", "files-<UUID>" or "create"; empty for no sheet.
    QString identity() const;
    QString title() const;
    QString subtitle() const;
    QString saveTitle() const;
    ProjectFilePicker* picker() const { return picker_.data(); }
    QString name() const { return name_; }
    void setName(const QString& name);
    bool canSaveName() const;

    // Presents `sheet` for `space` (the renaming sheet starts from its name) with the file picker
    // `picker` (adding files only), replacing the sheet open before; NoSheet closes it.
    void open(Sheet sheet, std::optional<ProjectSpace> space, ProjectFilePicker* picker = nullptr);

signals:
    void sheetChanged();
    void nameChanged();

private:
    Sheet sheet_ = NoSheet;
    std::optional<ProjectSpace> space_;
    QString name_;
    QPointer<ProjectFilePicker> picker_; // deleted later: its own handler may close it
};

} // namespace tamrel
