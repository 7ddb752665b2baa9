// Reading indexed text on demand: a file's text, and the evidence passages of the library.

#include "common/Cancelled.h"
#include "common/Paths.h"
#include "index/EvidenceRetriever.h"
#include "model/AppModelPrivate.h"

namespace tamrel {

QCoro::Task<std::optional<std::string>> AppModel::readText(const std::string& pathArgument,
                                                           std::stop_token stopToken) {
    const std::string path = pathArgument; // captured below instead of the parameters
    const EitherStop stops(stopToken, indexWorkStop_.get_token());
    const std::stop_token stop = stops.token();
    if (!reader_)
        co_return std::nullopt;
    auto reading = onReader([path, stop](IndexStore& reader) { return reader.text(path, stop); });
    std::optional<std::string> text = co_await reading;
    co_return text;
}

QCoro::Task<std::vector<EvidenceCitation>> AppModel::findEvidence(const QString& question,
                                                                  std::stop_token stopToken) {
    const std::string query = question.toStdString();
    const EitherStop stops(stopToken, indexWorkStop_.get_token());
    const std::stop_token stop = stops.token();
    if (!reader_)
        co_return std::vector<EvidenceCitation>{};
    const SharedLibrary library = files_;
    const std::string indexPath = paths::join(dataDirectory_, "index.sqlite");
    auto finding = onBackground(
        *platform_.executor, BackgroundExecutor::Priority::userInitiated,
        [query, stop, library, indexPath, shared = reader_] {
            // A walk over every text may be long: it gets a connection of its own, so searches
            // and refreshes do not wait for it.
            std::shared_ptr<IndexStore> cursor;
            try {
                cursor = std::make_shared<IndexStore>(indexPath, IndexStore::ReadOnly{});
            } catch (const std::exception&) {
                cursor = shared;
            }
            return EvidenceRetriever::answerInLibraryOrder(
                query,
                [&](const std::function<bool(const FileRecord&)>& visit) {
                    cursor->forEachRecord(
                        [&](FileRecord&& row) {
                            // Only the published library's files count, as the library holds
                            // them (a migrated root, for one).
                            const LibraryRecord* published =
                                library->findRecord(row.modifiedAt, row.path);
                            if (published == nullptr)
                                return true;
                            return visit(published->toFileRecord(std::move(row.content)));
                        },
                        stop);
                },
                stop);
        });
    std::vector<EvidenceCitation> citations = co_await finding;
    throwIfCancelled(stop);
    co_return citations;
}

} // namespace tamrel
