// Copying the indexed text of chosen files to the clipboard.

#include "common/Cancelled.h"
#include "model/AppModelPrivate.h"
#include "model/IndexedTextCopy.h"
#include "model/ModelTexts.h"

#include <QPointer>

namespace tamrel {

namespace {

constexpr std::int64_t kCopyCharacterLimit = 2'000'000;
constexpr double kCopyNoticeSeconds = 5;

// "Text copied from 3 files. 2 skipped; choose fewer files to copy more."
QString copySuccessLine(const IndexedTextCopy& copy) {
    QString line = qstr(texts::kCopySuccessLead) + QString::number(copy.copiedCount) +
                   (copy.copiedCount == 1 ? QStringLiteral(" file") : QStringLiteral(" files")) +
                   QStringLiteral(".");
    if (copy.skippedCount >= 1) {
        line +=
            QStringLiteral(" ") + QString::number(copy.skippedCount) + qstr(texts::kCopySkipped);
        line += qstr(copy.wasLimited ? texts::kCopyLimited : texts::kCopyNoText);
    }
    return line;
}

} // namespace

void AppModel::copyIndexedText(const std::vector<FileRecord>& chosen) {
    std::vector<LibraryRecord> light;
    light.reserve(chosen.size());
    for (const auto& record : chosen) {
        LibraryRecord path;
        path.path = record.path; // only the path decides which library records are copied
        light.push_back(std::move(path));
    }
    copyIndexedText(light);
}

void AppModel::copyIndexedText(const std::vector<LibraryRecord>& chosen) {
    if (isCopyingText_ || maintenanceCount_ > 0)
        return;
    std::set<std::string> chosenPaths;
    for (const auto& record : chosen)
        chosenPaths.insert(record.path);
    const std::uint64_t generation = ++copyTextGeneration_;
    setIsCopyingText(true);
    setCopyTextMessage(std::nullopt);
    // The published library is immutable and shared: the worker picks the chosen records from it
    // without copying the rest, and reads their texts from the index one at a time.
    copyIndexedTextTask(files_, std::move(chosenPaths), generation, libraryGeneration_);
}

QCoro::Task<> AppModel::copyIndexedTextTask(SharedLibrary library,
                                            std::set<std::string> chosenPaths,
                                            std::uint64_t generation,
                                            std::uint64_t libraryGeneration) {
    QPointer<AppModel> self(this);
    // Moved into locals first: the lambda below must not capture the coroutine's parameters.
    SharedLibrary published = std::move(library);
    std::set<std::string> wanted = std::move(chosenPaths);
    std::optional<IndexedTextCopy> copy;
    try {
        auto assembling = onBackground(
            *platform_.executor, BackgroundExecutor::Priority::userInitiated,
            [published = std::move(published), wanted = std::move(wanted), reader = reader_] {
                std::vector<LibraryRecord> records;
                for (const auto& record : *published)
                    if (wanted.contains(record.path))
                        records.push_back(record);
                return IndexedTextCopy::make(records, kCopyCharacterLimit,
                                             [&](const LibraryRecord& record) {
                                                 return reader->text(record.path).value_or("");
                                             });
            });
        copy = co_await assembling;
    } catch (const std::exception&) {
        copy.reset(); // a failed assembly counts as no result
    }
    if (!self || copyTextGeneration_ != generation)
        co_return;
    setIsCopyingText(false);
    if (libraryGeneration_ != libraryGeneration || maintenanceCount_ > 0)
        co_return;
    if (!copy || copy->copiedCount < 1) {
        setCopyTextMessage(qstr(texts::kCopyNothing));
        scheduleCopyNoticeDismissal(generation);
        co_return;
    }
    if (!platform_.clipboard || !platform_.clipboard->writeText(copy->text)) {
        setCopyTextMessage(qstr(texts::kCopyRefused));
        scheduleCopyNoticeDismissal(generation);
        co_return;
    }
    setCopyTextMessage(copySuccessLine(*copy));
    scheduleCopyNoticeDismissal(generation);
}

void AppModel::scheduleCopyNoticeDismissal(std::uint64_t generation) {
    copyNoticeDismissalTask(generation);
}

// Hides the copy message 5 seconds later, unless a newer copy started meanwhile.
QCoro::Task<> AppModel::copyNoticeDismissalTask(std::uint64_t generation) {
    QPointer<AppModel> self(this);
    auto clock = platform_.clock;
    try {
        const std::stop_token never;
        auto waiting = clock->sleep(kCopyNoticeSeconds, never);
        co_await waiting;
    } catch (const Cancelled&) {
    }
    if (self && copyTextGeneration_ == generation)
        setCopyTextMessage(std::nullopt);
}

} // namespace tamrel
