#pragma once

#include "model/ProjectSpace.h"
#include "scaffold/ScreenController.h"
#include "screens/projects/DeletedProjectNotice.h"
#include "screens/projects/ProjectDeletion.h"
#include "screens/projects/ProjectDetail.h"
#include "screens/projects/ProjectFilePicker.h"
#include "screens/projects/ProjectRows.h"
#include "screens/projects/ProjectSheets.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <string>
#include <vector>

namespace tamrel {

class AppProjects;

// The projects screen: which project shows, and the page's actions. Projects themselves live in
// the model's projects object; the open sheet, the deletion waiting for its confirmation and the
// deleted project's notice are objects of their own, each announcing its own changes.
class ProjectsController : public tamrel::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tamrel::ProjectRows* projects READ projects CONSTANT)
    Q_PROPERTY(bool hasProjects READ hasProjects NOTIFY projectsChanged)
    Q_PROPERTY(QString selectedId READ selectedId NOTIFY selectionChanged)
    Q_PROPERTY(QString shownId READ shownId NOTIFY selectionChanged)
    Q_PROPERTY(QString shownName READ shownName NOTIFY selectionChanged)
    Q_PROPERTY(tamrel::ProjectDetail* detail READ detail CONSTANT)
    Q_PROPERTY(tamrel::ProjectSheets* sheets READ sheets CONSTANT)
    Q_PROPERTY(tamrel::ProjectDeletion* deletion READ deletion CONSTANT)
    Q_PROPERTY(tamrel::DeletedProjectNotice* deleted READ deleted CONSTANT)

public:
    explicit ProjectsController(QObject* parent = nullptr);
    ~ProjectsController() override;

    ProjectRows* projects() { return &rows_; }
    bool hasProjects() const;
    QString selectedId() const;
    QString shownId() const;
    QString shownName() const;
    ProjectDetail* detail() { return &detail_; }
    ProjectSheets* sheets() { return &sheets_; }
    ProjectDeletion* deletion() { return &deletion_; }
    DeletedProjectNotice* deleted() { return &deleted_; }

    // The selection as the page keeps it (none: the first project shows unhighlighted).
    const std::optional<std::string>& selected() const { return selected_; }

    Q_INVOKABLE void select(const QString& id);
    Q_INVOKABLE void newProject();
    Q_INVOKABLE void renameShown();
    Q_INVOKABLE void addFilesToShown();
    Q_INVOKABLE void deleteShown();
    // Saves the name sheet's name (trimmed) and closes it; false, leaving it open, when blank.
    Q_INVOKABLE bool commitName();
    Q_INVOKABLE void closeSheet();
    Q_INVOKABLE void confirmDelete();
    Q_INVOKABLE void cancelDelete();
    Q_INVOKABLE void restore();
    Q_INVOKABLE void dismissNotice();
    Q_INVOKABLE void removeLink(const QString& path);

signals:
    void projectsChanged();
    void selectionChanged();
    // A project was created from the name sheet, and is the one selected now.
    void projectCreated();
    // What a rename or an addition of files did to the shown project, for the page to tell.
    void outcomeTold(const QString& outcome);

private:
    void modelSet(AppModel* model) override;
    AppProjects* store() const;
    const ProjectSpace* shown() const;
    void readProjects();
    void setSelected(std::optional<std::string> selected);
    void openSheet(ProjectSheets::Sheet sheet, std::optional<ProjectSpace> space);
    void showDetail();

    ProjectRows rows_;
    ProjectDetail detail_;
    ProjectSheets sheets_;
    ProjectDeletion deletion_;
    DeletedProjectNotice deleted_;
    std::optional<std::string> selected_;
    std::vector<std::string> ids_;
    std::string detailFor_; // the project the detail shows; empty for none
    bool detailStarted_ = false;
};

} // namespace tamrel
