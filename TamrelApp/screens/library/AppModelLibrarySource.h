/*
 * Declares the LibrarySource that answers from a live AppModel. It keeps no copy of the model's
 * state: getters read the model at the time of the call, and the signals inherited from
 * LibrarySource tell when to read again.
 */
#pragma once

#include "screens/library/LibrarySource.h"

#include <QPointer>

namespace tamrel {

class AppModel;

// The library screen's view of the application model.
class AppModelLibrarySource final : public LibrarySource {
    Q_OBJECT

public:
    explicit AppModelLibrarySource(AppModel* model, QObject* parent = nullptr);

    SharedLibrary files() const override;
    SharedResults results() const override;
    quint64 filesRevision() const override;
    quint64 resultsRevision() const override;
    QString query() const override;
    void setQuery(const QString& query) override;
    std::optional<FileKind> libraryKind() const override;
    void setLibraryKind(std::optional<FileKind> kind) override;
    QString libraryPreset() const override;
    bool hasMoreSearchResults() const override;
    bool isLoadingMoreSearchResults() const override;
    std::set<std::string> selectedIDs() const override;
    void setSelectedIDs(std::set<std::string> ids) override;
    std::optional<LibraryRecord> selectedFile() const override;
    void setSelectedFile(std::optional<LibraryRecord> file) override;
    bool isCopyingText() const override;
    std::optional<QString> copyTextMessage() const override;
    QCoro::Task<> search() override;
    QCoro::Task<> loadMoreSearchResults() override;
    void copyIndexedText(const std::vector<LibraryRecord>& files) override;
    void proposeTrash(const std::vector<LibraryRecord>& files) override;
    void saveSearch(const QString& name) override;
    // Null when there is no model. The receipt belongs to the model's plans, so the caller must
    // not delete it.
    const ActionReceipt* newestReceipt() const override;
    bool reviewIsOpen() const override;
    std::optional<std::string> renamedTo(const std::string& path) const override;
    std::optional<QString> savedSearchNamed(const QString& query) const override;
    bool libraryUnavailable() const override;

private:
    // Set to null by Qt when the model is destroyed, which is why the methods test it on each call
    // instead of once in the constructor.
    QPointer<AppModel> model_;
};

} // namespace tamrel
