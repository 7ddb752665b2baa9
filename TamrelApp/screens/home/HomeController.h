#pragma once

#include "cleanup/CleanupCategory.h"
#include "index/FileKind.h"
#include "scaffold/ScreenController.h"
#include "screens/home/HomeCards.h"
#include "screens/home/HomeCleanupCard.h"
#include "screens/home/HomeLayout.h"
#include "screens/home/HomeSourceRows.h"
#include "views/RecordListModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tamrel {

class AppModel;
class CleanupOverview;

// The Home screen's state: everything it shows follows the application model (and the cleanup
// workspace, when one is connected) as they change, and every card and row leads through here to
// its screen with the right filter. Keeps nothing of its own but the page width.
class HomeController : public tamrel::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("model/CleanupOverview.h")
    Q_PROPERTY(tamrel::CleanupOverview* cleanup READ cleanup WRITE setCleanup NOTIFY cleanupChanged)
    Q_PROPERTY(qreal pageWidth READ pageWidth WRITE setPageWidth NOTIFY layoutChanged)
    Q_PROPERTY(int libraryColumns READ libraryColumns NOTIFY layoutChanged)
    Q_PROPERTY(int cleanupColumns READ cleanupColumns NOTIFY layoutChanged)
    Q_PROPERTY(bool sourcesBesideRecent READ sourcesBesideRecent NOTIFY layoutChanged)
    Q_PROPERTY(qreal sourcesWidth READ sourcesWidth NOTIFY layoutChanged)
    Q_PROPERTY(bool hasRoots READ hasRoots NOTIFY hasRootsChanged)
    // The library cannot be read: its empty lists say so instead of inviting a first file.
    Q_PROPERTY(bool unavailable READ unavailable NOTIFY unavailableChanged)
    Q_PROPERTY(QString itemCountText READ itemCountText NOTIFY itemCountTextChanged)
    Q_PROPERTY(tamrel::HomeCards* categories READ categories CONSTANT)
    Q_PROPERTY(tamrel::HomeCards* cleanupCards READ cleanupCards CONSTANT)
    Q_PROPERTY(tamrel::RecordListModel* recentFiles READ recentFiles CONSTANT)
    Q_PROPERTY(tamrel::HomeSourceRows* sources READ sources CONSTANT)

public:
    // How many recent files and download sources the screen lists.
    static constexpr std::size_t kListed = 4;

    explicit HomeController(QObject* parent = nullptr);

    CleanupOverview* cleanup() const { return cleanup_; }
    void setCleanup(CleanupOverview* cleanup);
    qreal pageWidth() const { return pageWidth_; }
    void setPageWidth(qreal width);
    int libraryColumns() const { return layout_.libraryColumns; }
    int cleanupColumns() const { return layout_.cleanupColumns; }
    bool sourcesBesideRecent() const { return layout_.sourcesBesideRecent; }
    qreal sourcesWidth() const { return layout_.sourcesWidth; }
    bool hasRoots() const { return hasRoots_; }
    bool unavailable() const { return folders_.libraryUnavailable; }
    QString itemCountText() const { return itemCountText_; }
    HomeCards* categories() { return &categories_; }
    HomeCards* cleanupCards() { return &cleanupCards_; }
    RecordListModel* recentFiles() { return &recentFiles_; }
    HomeSourceRows* sources() { return &sources_; }

    // The greeting for the current local hour, read whenever the screen draws it.
    Q_INVOKABLE QString greeting() const;

    // What the screen's links, cards and rows do.
    Q_INVOKABLE void showAllFiles();
    Q_INVOKABLE void showRecentFiles();
    Q_INVOKABLE void openCategory(int row);
    Q_INVOKABLE void openRecentFile(int row);
    Q_INVOKABLE void reviewCleanup();
    Q_INVOKABLE void openCleanupCard(int row);
    Q_INVOKABLE void showAllSources();
    Q_INVOKABLE void openSource(int row);
    Q_INVOKABLE void chooseFolder();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void pauseIndexing();

signals:
    void cleanupChanged();
    void layoutChanged();
    void hasRootsChanged();
    void unavailableChanged();
    void itemCountTextChanged();

private:
    void modelSet(AppModel* model) override;
    void readRoots();
    void readSummary();
    void readCleanup();
    void showLibrary(std::optional<FileKind> kind, const QString& preset);
    void showCleanup(std::optional<CleanupCategory> category);

    QPointer<CleanupOverview> cleanup_;
    qreal pageWidth_ = 0;
    HomeLayout layout_ = HomeLayout::forWidth(0);
    bool hasRoots_ = false;
    FolderReach folders_;
    QString itemCountText_ = QStringLiteral("0");
    HomeCards categories_;
    HomeCards cleanupCards_;
    RecordListModel recentFiles_;
    HomeSourceRows sources_;
};

} // namespace tamrel
