#pragma once

#include "actions/ActionReceipt.h"
#include "index/FileKind.h"
#include "index/LibraryList.h"
#include "index/LibraryRecord.h"
#include "screens/library/PresentedRecords.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tamrel {

// What the library screen reads from and writes to the application model. The application
// adapts AppModel; controller tests use a fake.
class LibrarySource : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The published library and the published search results; both shared, never copied.
    virtual SharedLibrary files() const = 0;
    virtual SharedResults results() const = 0;
    virtual quint64 filesRevision() const = 0;
    virtual quint64 resultsRevision() const = 0;
    virtual QString query() const = 0;
    virtual void setQuery(const QString& query) = 0;
    virtual std::optional<FileKind> libraryKind() const = 0;
    virtual void setLibraryKind(std::optional<FileKind> kind) = 0;
    virtual QString libraryPreset() const = 0;
    virtual bool hasMoreSearchResults() const = 0;
    virtual bool isLoadingMoreSearchResults() const = 0;
    virtual std::set<std::string> selectedIDs() const = 0;
    virtual void setSelectedIDs(std::set<std::string> ids) = 0;
    virtual std::optional<LibraryRecord> selectedFile() const = 0;
    virtual void setSelectedFile(std::optional<LibraryRecord> file) = 0;
    virtual bool isCopyingText() const = 0;
    virtual std::optional<QString> copyTextMessage() const = 0;

    virtual QCoro::Task<> search() = 0;
    virtual QCoro::Task<> loadMoreSearchResults() = 0;
    virtual void copyIndexedText(const std::vector<LibraryRecord>& files) = 0;
    virtual void proposeTrash(const std::vector<LibraryRecord>& files) = 0;
    virtual void saveSearch(const QString& name) = 0;
    // The receipt of the newest executed plan, when there is one.
    virtual const ActionReceipt* newestReceipt() const = 0;
    // Whether a plan waits for review now (whichever control asked for it).
    virtual bool reviewIsOpen() const { return false; }
    // The new path the newest executed plan gave `path`, when it renamed that file.
    virtual std::optional<std::string> renamedTo(const std::string& path) const = 0;
    // The library could not be opened, or its index is damaged.
    virtual bool libraryUnavailable() const { return false; }
    // The name of the saved search whose text `query` is; none for a search of the moment.
    virtual std::optional<QString> savedSearchNamed(const QString& /*query*/) const {
        return std::nullopt;
    }

signals:
    void filesChanged();
    void resultsChanged();
    void queryChanged();
    void libraryKindChanged();
    void libraryPresetChanged();
    void searchPagingChanged();
    void selectedIDsChanged();
    void selectedFileChanged();
    void copyTextChanged();
    void receiptsChanged();
    // A plan now waits for review.
    void reviewOpened();
    void savedSearchesChanged();
    void libraryUnavailableChanged();
};

} // namespace tamrel
