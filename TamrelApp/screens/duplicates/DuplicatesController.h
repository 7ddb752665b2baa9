#pragma once

#include "actions/SimilarPhotos.h"
#include "model/SimilarPhotosModel.h"
#include "scaffold/RowListModel.h"
#include "scaffold/ScreenController.h"
#include "views/PageWindow.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tamrel {

// One shown file of a group: what its row reads, and its mark (the keeper of exact copies, the
// tick of a look-alike photo).
struct DuplicateFileRow {
    QString path;
    QString name;
    QString symbol;
    QString sizeText;
    double size = 0;
    double modifiedAt = 0;
    bool isKeeper = false;
    bool ticked = false;
    bool canTick = true;

    bool operator==(const DuplicateFileRow&) const = default;
};

// The shown files of one group. Kept by the controller per group, so a new mark changes a row in
// place and the focus stays on the control that made it.
class DuplicateFileRows : public tamrel::RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The duplicates screen owns its files.")

public:
    explicit DuplicateFileRows(QObject* parent = nullptr);
    void update(std::vector<DuplicateFileRow> rows) { setRows(std::move(rows)); }
    const std::vector<DuplicateFileRow>& files() const { return rows<DuplicateFileRow>(); }
};

// One group of exact copies or of look-alike photos as the page draws it; its files are in the
// controller's `filesOf` the group.
struct DuplicateGroupRow {
    QString id; // the path of the group's first file
    QString title;
    QString summary; // "Extra copies: 4 KB", "Selected: 2 MB"
    QString action;  // the review button's label
    bool canReview = true;
    bool hasFooter = false;

    bool operator==(const DuplicateGroupRow&) const = default;
};

// The groups a mode of the duplicates screen lists.
class DuplicateGroupRows : public tamrel::RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The duplicates screen owns its groups.")

public:
    explicit DuplicateGroupRows(QObject* parent = nullptr);
    void update(std::vector<DuplicateGroupRow> rows) { setRows(std::move(rows)); }
    const std::vector<DuplicateGroupRow>& groups() const { return rows<DuplicateGroupRow>(); }
};

// The duplicates screen: exact copies found by the model, one keeper per group chosen here and
// the other copies sent for review; and a look-alike photo comparison of its own, which it stops
// or clears when the library, the connected folders or the chosen folder change. The keeper and
// the page of each group live here by group, so recycled delegates never mix them up.
class DuplicatesController : public tamrel::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString comparison READ comparison WRITE setComparison NOTIFY comparisonChanged)
    Q_PROPERTY(bool hasFiles READ hasFiles NOTIFY stateChanged)
    // The library cannot be read: no copies found says nothing about the user's files.
    Q_PROPERTY(bool unavailable READ unavailable NOTIFY stateChanged)
    Q_PROPERTY(bool isFinding READ isFinding NOTIFY stateChanged)
    Q_PROPERTY(int groupCount READ groupCount NOTIFY stateChanged)
    Q_PROPERTY(tamrel::DuplicateGroupRows* groups READ groups CONSTANT)
    Q_PROPERTY(tamrel::PageWindow* exactPage READ exactPage CONSTANT)
    // The similar photos mode.
    Q_PROPERTY(QString photoFolder READ photoFolder WRITE setPhotoFolder NOTIFY photoFolderChanged)
    // "All connected folders", then each available connected folder by its name; the values are
    // what `photoFolder` takes.
    Q_PROPERTY(QStringList folderLabels READ folderLabels NOTIFY stateChanged)
    Q_PROPERTY(QStringList folderValues READ folderValues NOTIFY stateChanged)
    Q_PROPERTY(int photoFolderIndex READ photoFolderIndex NOTIFY photoFolderChanged)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY similarChanged)
    Q_PROPERTY(QString status READ status NOTIFY similarChanged)
    Q_PROPERTY(bool hasReport READ hasReport NOTIFY similarChanged)
    Q_PROPERTY(bool limited READ limited NOTIFY similarChanged)
    Q_PROPERTY(QString skippedText READ skippedText NOTIFY similarChanged)
    Q_PROPERTY(int similarGroupCount READ similarGroupCount NOTIFY similarChanged)
    Q_PROPERTY(tamrel::DuplicateGroupRows* similarGroups READ similarGroups CONSTANT)
    Q_PROPERTY(tamrel::PageWindow* similarPage READ similarPage CONSTANT)

public:
    explicit DuplicatesController(QObject* parent = nullptr);
    // The comparison stops with the screen.
    ~DuplicatesController() override;

    QString comparison() const { return comparison_; }
    void setComparison(const QString& comparison);
    bool unavailable() const { return libraryUnavailable(); }
    bool hasFiles() const;
    bool isFinding() const;
    int groupCount() const;
    DuplicateGroupRows* groups() { return &groups_; }
    PageWindow* exactPage() { return &exactPage_; }
    QString photoFolder() const { return photoFolder_; }
    void setPhotoFolder(const QString& folder);
    QStringList folderLabels() const;
    QStringList folderValues() const;
    // The position of `photoFolder` among the choices (0, all folders, when it is none of them).
    int photoFolderIndex() const;
    bool isScanning() const;
    QString status() const;
    bool hasReport() const;
    bool limited() const;
    QString skippedText() const;
    int similarGroupCount() const;
    DuplicateGroupRows* similarGroups() { return &similarGroups_; }
    PageWindow* similarPage() { return &similarPage_; }

    // Exact copies.
    Q_INVOKABLE void findCopies();
    Q_INVOKABLE void chooseKeeper(const QString& groupID, const QString& path);
    Q_INVOKABLE QString keeper(const QString& groupID) const;
    Q_INVOKABLE void reviewCopies(const QString& groupID);
    // The paging of one group's files (exact copies or photos), kept by group.
    Q_INVOKABLE tamrel::PageWindow* filesPage(const QString& groupID);
    // The shown files of a group of exact copies, or of look-alike photos.
    Q_INVOKABLE tamrel::DuplicateFileRows* copiesOf(const QString& groupID);
    Q_INVOKABLE tamrel::DuplicateFileRows* photosOf(const QString& groupID);

    // Similar photos.
    Q_INVOKABLE void findSimilarPhotos();
    Q_INVOKABLE void stopComparison();
    Q_INVOKABLE void togglePhoto(const QString& groupID, const QString& path);
    Q_INVOKABLE void reviewPhotos(const QString& groupID);

    // The comparison, made on first use with the screen's task services.
    SimilarPhotosModel& similar();
    // Compares photos with `scanner` on `services` from now on (tests and the bench).
    void useScanning(TaskServices services, SimilarPhotosModel::Scanner scanner);

signals:
    // A group's files go to the review sheet, whose confirmation is the page's next outcome.
    void reviewOpening();
    void comparisonChanged();
    void stateChanged();
    void photoFolderChanged();
    void similarChanged();

private:
    void modelSet(AppModel* model) override;
    void readDuplicates();
    void readFindingState();
    void readLibrary();
    void readFolders();
    void readReport();
    // Forgets the file pages of groups that neither list shows any more.
    void dropUnlistedPages();
    void readSelection();
    void resetComparison(const QString& status);
    void followSimilar();
    const SimilarPhotoGroup* similarGroup(const std::string& id) const;

    QString comparison_ = QStringLiteral("exact");
    QString photoFolder_;
    std::map<std::string, std::string> keep_;
    std::map<std::string, std::unique_ptr<PageWindow>> filePages_;
    std::map<std::string, std::unique_ptr<DuplicateFileRows>> copies_;
    std::map<std::string, std::unique_ptr<DuplicateFileRows>> photos_;
    std::vector<std::string> authorized_;
    bool wasFinding_ = false;
    DuplicateGroupRows groups_;
    DuplicateGroupRows similarGroups_;
    PageWindow exactPage_;
    PageWindow similarPage_;
    std::unique_ptr<SimilarPhotosModel> similar_;
};

} // namespace tamrel
