/*
 * Holds a copy of the selected file's record and works out the panel's texts from it each time
 * they are read. Every change of file passes through `setFile`, which may start two jobs: reading
 * the indexed text and testing whether the content is on this machine. Each job carries the number
 * its counter had at the start, and its answer is dropped if the counter has moved on. Closing and
 * renaming go through the model, and a changed selection comes back by its signal.
 */
#include "views/FileDetailsController.h"

#include "index/IndexingPolicy.h"
#include "kit/DisplayFormat.h"
#include "model/MainThread.h"
#include "views/FileDetailsTexts.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace tamrel {
namespace {

QString dateText(double seconds) {
    return DisplayFormat::dateTime(seconds);
}

QString byteText(std::int64_t bytes) {
    return DisplayFormat::byteCount(bytes);
}

} // namespace

FileDetailsController::FileDetailsController(QObject* parent) : ScreenController(parent) {}

void FileDetailsController::modelSet(AppModel* model) {
    follow(model, &AppModel::selectedFileChanged, this,
           [this] { setFile(model_->selectedFile()); });
    follow(model, &AppModel::copyTextMessageChanged, this,
           &FileDetailsController::copyTextMessageChanged);
    // The file already selected is taken at once, so the panel need not wait for the next change
    // of selection.
    if (model)
        setFile(model->selectedFile());
    // The message is read from the model, so a new model can change it without a signal of its
    // own.
    emit copyTextMessageChanged();
}

void FileDetailsController::setFile(std::optional<LibraryRecord> file) {
    // Both comparisons need the old record, so they come before `file_` is replaced. A file
    // indexed again, say with its text length going from 1200 to 1500, is the same file with other
    // text: the preview is read anew, but an open rename sheet and the availability answer stay.
    const bool sameFile = file_ && file && file_->path == file->path;
    const bool sameText =
        sameFile && file_->textLength == file->textLength && file_->indexedAt == file->indexedAt;
    file_ = std::move(file);
    if (!sameFile) {
        // Another file: the panel starts afresh, and its content is tested anew.
        setRenaming(false);
        setNewName(QString());
        setIsLocal(false);
        testAvailability();
    }
    if (!sameText) {
        textPreview_.clear();
        isTextCut_ = false;
        // Raised even when no read follows, so that a read still running for the earlier text
        // cannot fill the preview of a file without text.
        const quint64 generation = ++textGeneration_;
        if (model_ && file_ && file_->hasText())
            loadText(generation, file_->path);
    }
    // Sent for the same path too, since other fields of the record, such as its size or dates, may
    // differ.
    emit fileChanged();
}

// The text lives in the index, not in the library's records: it is read off the GUI thread and
// shown only while the same file is still selected.
QCoro::Task<> FileDetailsController::loadText(quint64 generation, std::string path) {
    // The controller may be destroyed while the read is awaited, so members are reached only
    // through this pointer afterwards. The path is a parameter by value for the same reason: the
    // coroutine keeps its own copy.
    QPointer<FileDetailsController> self(this);
    QPointer<AppModel> model = model_;
    std::optional<std::string> text;
    try {
        text = co_await model->readText(path);
    } catch (const std::exception&) {
        // The preview stays empty, as `setFile` left it before the read began.
        co_return;
    }
    // `self` is tested before its counter is read. If the read began as number 4 and another file
    // has since raised the counter to 5, the text belongs to the earlier file and is dropped.
    if (!self || self->textGeneration_ != generation || !text)
        co_return;
    const fileDetailsTexts::TextPreview preview = fileDetailsTexts::textPreview(*text);
    self->textPreview_ = preview.text;
    self->isTextCut_ = preview.isCut;
    emit self->fileChanged();
}

void FileDetailsController::testAvailability() {
    // Raised before the test for a file, so that clearing the selection also makes a running
    // test's answer stale.
    const quint64 generation = ++generation_;
    if (!file_)
        return;
    QPointer<FileDetailsController> self(this);
    const std::string path = file_->path;
    // The worker gets copies of the path and number and only passes the pointer on. The pointer is
    // tested and the property set on the main thread, where the controller lives.
    QThreadPool::globalInstance()->start([self, generation, path] {
        const bool local = IndexingPolicy::isAvailableLocally(path);
        postToMainThread([self, generation, local] {
            if (self && self->generation_ == generation)
                self->setIsLocal(local);
        });
    });
}

void FileDetailsController::setIsLocal(bool isLocal) {
    if (isLocal_ == isLocal)
        return;
    isLocal_ = isLocal;
    emit isLocalChanged();
}

QString FileDetailsController::name() const {
    return file_ ? QString::fromStdString(file_->name) : QString();
}

QString FileDetailsController::path() const {
    return file_ ? QString::fromStdString(file_->path) : QString();
}

QString FileDetailsController::kindText() const {
    return file_ ? fileDetailsTexts::kindLabel(file_->kind) : QString();
}

QString FileDetailsController::kindSymbol() const {
    if (!file_)
        return QString();
    const std::string_view name = symbol(file_->kind);
    // A string view need not end in a null character, so its length is passed along.
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

QString FileDetailsController::sizeText() const {
    return file_ ? byteText(file_->size) : QString();
}

QString FileDetailsController::createdText() const {
    return file_ ? dateText(file_->createdAt) : QString();
}

QString FileDetailsController::modifiedText() const {
    return file_ ? dateText(file_->modifiedAt) : QString();
}

QString FileDetailsController::downloadedFromText() const {
    return file_ ? fileDetailsTexts::downloadedFrom(file_->sourceURL()) : QString();
}

QString FileDetailsController::downloadedAtText() const {
    return file_ && file_->downloadedAt() ? dateText(*file_->downloadedAt()) : QString();
}

QString FileDetailsController::indexedText() const {
    return file_ ? dateText(file_->indexedAt) : QString();
}

QString FileDetailsController::sourceAddressText() const {
    return file_ ? fileDetailsTexts::sourceAddress(file_->sourceURL()) : QString();
}

QString FileDetailsController::contentStatus() const {
    return file_ ? QString::fromStdString(file_->contentStatus.str()) : QString();
}

QString FileDetailsController::copyTextMessage() const {
    return model_ ? model_->copyTextMessageText() : QString();
}

void FileDetailsController::setNewName(const QString& newName) {
    if (newName_ == newName)
        return;
    newName_ = newName;
    emit newNameChanged();
}

bool FileDetailsController::canReviewRename() const {
    return fileDetailsTexts::canReviewRename(newName_, name());
}

void FileDetailsController::setRenaming(bool renaming) {
    if (renaming_ == renaming)
        return;
    renaming_ = renaming;
    emit renamingChanged();
}

void FileDetailsController::close() {
    // The panel is not emptied here: the model's signal brings the empty selection to `setFile`,
    // which also closes the rename sheet.
    if (model_)
        model_->setSelectedFile(std::nullopt);
}

void FileDetailsController::open() {
    opener_.open(path());
}

void FileDetailsController::reveal() {
    opener_.reveal(path());
}

void FileDetailsController::copyText() {
    if (model_ && file_)
        model_->copyIndexedText(std::vector<LibraryRecord>{*file_});
}

void FileDetailsController::startRename() {
    if (!file_)
        return;
    // The sheet starts with the current name, so `canReviewRename` is false until the user changes
    // it.
    setNewName(name());
    setRenaming(true);
}

void FileDetailsController::cancelRename() {
    setRenaming(false);
}

void FileDetailsController::reviewRename() {
    // The file is tested separately, because without one the current name is empty and any typed
    // name would count as a change.
    if (!file_ || !canReviewRename())
        return;
    // Closing the sheet leaves `newName_` untouched, so the name is still there for the plan
    // below.
    setRenaming(false);
    if (model_)
        model_->plans()->proposeRename(*file_, newName_.toStdString());
}

} // namespace tamrel

#include "moc_FileDetailsController.cpp"
