#pragma once

#include "scaffold/Debounce.h"
#include "scaffold/ModelSubscriptions.h"
#include "scaffold/RowListModel.h"
#include "window/SidebarRows.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <vector>

namespace tamrel {

class AppModel;

// The sidebar's rows, kept in step with the application model: the scrolling list, or with
// `footer` set the entries pinned at the bottom. Choosing a row writes the model's navigation
// state; the view only lays the rows out.
class SidebarModel : public tamrel::RowListModel {
    Q_OBJECT
    Q_MOC_INCLUDE("model/AppModel.h")
    QML_ELEMENT
    Q_PROPERTY(tamrel::AppModel* model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(bool footer READ footer WRITE setFooter NOTIFY footerChanged)
    Q_PROPERTY(bool advancedExpanded READ advancedExpanded WRITE setAdvancedExpanded NOTIFY
                   advancedExpandedChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusChanged)
    Q_PROPERTY(bool indexing READ indexing NOTIFY statusChanged)
    Q_PROPERTY(QString indexingAnnouncement READ indexingAnnouncement NOTIFY indexingAnnounced)

public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        TitleRole,
        SymbolRole,
        CountRole,
        IdentifierRole,
        ActiveRole,
        PathRole,
        ScanningRole,
        UnavailableRole,
        ExpandedRole,
    };
    // What a row is, which decides how the sidebar draws it.
    enum RowKind { Brand, Entry, Divider, Locations, Message, Folder, More, Search };
    Q_ENUM(RowKind)

    // Seconds a run the user asked for goes on before its start is told.
    static constexpr double kStartToldAfter = 0.5;

    explicit SidebarModel(QObject* parent = nullptr);

    AppModel* model() const { return model_; }
    void setModel(AppModel* model);
    bool footer() const { return footer_; }
    void setFooter(bool footer);
    bool advancedExpanded() const { return advancedExpanded_; }
    void setAdvancedExpanded(bool expanded);
    QString statusText() const;
    bool indexing() const;
    // What a screen reader was last told of indexing: the status line once a run has gone on a
    // moment (`kStartToldAfter`), the model's status line as it ends; empty before the first.
    QString indexingAnnouncement() const { return indexingAnnouncement_; }

    const std::vector<SidebarRow>& rows() const { return RowListModel::rows<SidebarRow>(); }

    // Does what the row at `row` stands for; rows without an action do nothing.
    Q_INVOKABLE void activate(int row);
    // Whether a row's action runs now: a section shown meanwhile was chosen in the sidebar.
    Q_INVOKABLE bool choosing() const { return choosing_; }
    // The "plus" of Locations: the folder chooser, not for the home folder.
    Q_INVOKABLE void connectFolder();
    // The last row of the More group: its last entry while it is open, else the toggle; -1
    // when the list has no More row.
    Q_INVOKABLE int lastMoreRow() const;
    // The row of the connected folder at `path`; -1 when the list has none.
    Q_INVOKABLE int folderRow(const QString& path) const;

signals:
    void modelChanged();
    void footerChanged();
    void advancedExpandedChanged();
    void statusChanged();
    // A scan the user started has gone on a moment, or what they asked of the folders ended:
    // `indexingAnnouncement` says which, for a screen reader. Never sent for the progress in
    // between, nor for the rescans that follow an action or a change on disk; a scan that ends
    // within the moment is told by its end alone.
    void indexingAnnounced();
    // "Clean up" was chosen: the cleanup workspace drops its category filter.
    void cleanUpChosen();
    // A folder row the list did not have appeared, for the folder at `path`: a folder was just
    // connected. Not sent for the folders the model arrives with.
    void folderAdded(const QString& path);

private:
    SidebarInput input() const;
    void update();
    void followIndexing();
    void tellOutcome(const QString& line);
    void announceIndexing(const QString& text);

    QPointer<AppModel> model_;
    bool footer_ = false;
    bool advancedExpanded_ = false;
    bool choosing_ = false;
    // The rows stand for the model's folders: a folder row new to them was just connected.
    bool foldersKnown_ = false;
    bool wasIndexing_ = false;
    // The start was told (or is to be, once the run has gone on a moment) and its end not yet:
    // a connection's scan that starts again once the superseded run stopped is the same scan to
    // the user.
    bool startTold_ = false;
    std::unique_ptr<Debounce> startAnnouncement_;
    QString indexingAnnouncement_;
    ModelSubscriptions subscriptions_;
};

} // namespace tamrel
