/*
 * Adapts the application model to the LibrarySource interface, so that a screen written against
 * that interface can read files, search results, the query and the selection, and start searches
 * and file actions, without depending on AppModel itself. Beside the pointer to the model it holds
 * shared copies of the two record lists, each with a revision number.
 */
#pragma once

#include "library/LibrarySource.h"

#include <QPointer>

namespace tamrel {

class AppModel;

// The library screen's view of the application model.
class AppModelLibrarySource final : public LibrarySource {
    Q_OBJECT

public:
    explicit AppModelLibrarySource(AppModel* model, QObject* parent = nullptr);

    SharedRecords files() const override;
    SharedRecords results() const override;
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
    std::optional<FileRecord> selectedFile() const override;
    void setSelectedFile(std::optional<FileRecord> file) override;
    bool isCopyingText() const override;
    std::optional<QString> copyTextMessage() const override;
    QCoro::Task<> search() override;
    QCoro::Task<> loadMoreSearchResults() override;
    void copyIndexedText(const std::vector<FileRecord>& files) override;
    void proposeTrash(const std::vector<FileRecord>& files) override;
    void saveSearch(const QString& name) override;

private:
    // Not owned: a QPointer turns null when the model is destroyed, so it has to be tested before
    // use.
    QPointer<AppModel> model_;
    // The model publishes its results as a plain list; they are shared from here on.
    mutable SharedRecords files_;
    // Mutable, like the lists, so that const getters can bring them up to date.
    mutable quint64 filesRevision_ = 0;
    mutable SharedRecords results_;
    mutable quint64 resultsRevision_ = 0;
};

} // namespace tamrel
