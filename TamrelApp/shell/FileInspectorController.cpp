/*
 * Feeds the inspector from the file selected in the application model, turning its record into
 * display strings and passing the user's actions on. A new selection goes through setFile, which
 * resets the panel when the path differs and starts two background jobs: reading the indexed text
 * and testing whether the file is available locally. Each job carries a generation number, and a
 * result whose number is no longer current is dropped. A rename is only proposed to the model from
 * here.
 */
#include "shell/FileInspectorController.h"

#include "index/IndexingPolicy.h"
#include "shell/DisplayFormat.h"
#include "shell/InspectorTexts.h"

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

FileInspectorController::FileInspectorController(QObject* parent) : QObject(parent) {}

void FileInspectorController::setModel(AppModel* model) {
    if (model_ == model)
        return;
    // The former model must no longer set the file. On the first call both connections are empty
    // and disconnecting them does nothing.
    disconnect(selectionConnection_);
    disconnect(copyConnection_);
    model_ = model;
    if (model_) {
        selectionConnection_ = connect(model_, &AppModel::selectedFileChanged, this,
                                       [this] { setFile(model_->selectedFile()); });
        copyConnection_ = connect(model_, &AppModel::copyTextMessageChanged, this,
                                  &FileInspectorController::copyTextMessageChanged);
        // The signal reports only later changes, so the present selection is read once by hand.
        setFile(model_->selectedFile());
    }
    emit modelChanged();
    emit copyTextMessageChanged();
}

void FileInspectorController::setFile(std::optional<LibraryRecord> file) {
    // A refreshed record with the same path counts as the same file, so it does not break off a
    // rename in progress.
    const bool sameFile = file_ && file && file_->path == file->path;
    // Equal length and indexing time stand for unchanged text, which spares a second read when
    // only other fields of the record differ.
    const bool sameText =
        sameFile && file_->textLength == file->textLength && file_->indexedAt == file->indexedAt;
    // The comparisons above need both the old and the new record, so the move comes after them.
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
        // Raised even when there is no text to load, so a read still under way for the former file
        // cannot fill the panel.
        const quint64 generation = ++textGeneration_;
        if (model_ && file_ && file_->hasText())
            loadText(generation, file_->path);
    }
    emit fileChanged();
}

// The text lives in the index, not in the library's records: it is read off the GUI thread and
// shown only while the same file is still selected.
QCoro::Task<> FileInspectorController::loadText(quint64 generation, std::string path) {
    // The controller may be destroyed while the read is suspended, so its members are reached
    // through this guard afterwards. The path is a by-value parameter for the same reason: it
    // lives in the coroutine's own frame.
    QPointer<FileInspectorController> self(this);
    QPointer<AppModel> model = model_;
    std::optional<std::string> text;
    try {
        text = co_await model->readText(path);
    } catch (const std::exception&) {
        // A failed read ends quietly and leaves the preview empty, as setFile cleared it.
        co_return;
    }
    // The guard is tested before the member is read. If file A started its read as generation 4
    // and file B raised the count to 5, A's text is dropped here.
    if (!self || self->textGeneration_ != generation || !text)
        co_return;
    const inspectorTexts::TextPreview preview = inspectorTexts::textPreview(*text);
    self->textPreview_ = preview.text;
    self->isTextCut_ = preview.isCut;
    emit self->fileChanged();
}

void FileInspectorController::testAvailability() {
    // Raised before the check for a missing file, so clearing the selection also voids a test
    // under way.
    const quint64 generation = ++generation_;
    if (!file_)
        return;
    QPointer<FileInspectorController> self(this);
    // The worker gets its own copy of the path, because file_ may change on the GUI thread while
    // the test runs.
    const std::string path = file_->path;
    QThreadPool::globalInstance()->start([self, generation, path] {
        const bool local = IndexingPolicy::isAvailableLocally(path);
        // The result is queued to the application object's thread and the guard is examined only
        // there; tested on the worker, the controller could be destroyed between the check and the
        // call.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, local] {
                if (self && self->generation_ == generation)
                    self->setIsLocal(local);
            },
            Qt::QueuedConnection);
    });
}

void FileInspectorController::setIsLocal(bool isLocal) {
    if (isLocal_ == isLocal)
        return;
    isLocal_ = isLocal;
    emit isLocalChanged();
}

QString FileInspectorController::name() const {
    return file_ ? QString::fromStdString(file_->name) : QString();
}

QString FileInspectorController::path() const {
    return file_ ? QString::fromStdString(file_->path) : QString();
}

QString FileInspectorController::kindText() const {
    return file_ ? inspectorTexts::kindLabel(file_->kind) : QString();
}

QString FileInspectorController::kindSymbol() const {
    if (!file_)
        return QString();
    const std::string_view name = symbol(file_->kind);
    // The size is passed along because a string view need not end in a NUL.
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

QString FileInspectorController::sizeText() const {
    return file_ ? byteText(file_->size) : QString();
}

QString FileInspectorController::createdText() const {
    return file_ ? dateText(file_->createdAt) : QString();
}

QString FileInspectorController::modifiedText() const {
    return file_ ? dateText(file_->modifiedAt) : QString();
}

QString FileInspectorController::downloadedFromText() const {
    return file_ ? inspectorTexts::downloadedFrom(file_->sourceURL()) : QString();
}

QString FileInspectorController::downloadedAtText() const {
    // A file without a download date gives an empty text, just as no file does.
    return file_ && file_->downloadedAt() ? dateText(*file_->downloadedAt()) : QString();
}

QString FileInspectorController::indexedText() const {
    return file_ ? dateText(file_->indexedAt) : QString();
}

QString FileInspectorController::sourceAddressText() const {
    return file_ ? inspectorTexts::sourceAddress(file_->sourceURL()) : QString();
}

QString FileInspectorController::contentStatus() const {
    return file_ ? QString::fromStdString(file_->contentStatus.str()) : QString();
}

QString FileInspectorController::copyTextMessage() const {
    return model_ ? model_->copyTextMessageText() : QString();
}

void FileInspectorController::setNewName(const QString& newName) {
    if (newName_ == newName)
        return;
    newName_ = newName;
    emit newNameChanged();
}

bool FileInspectorController::canReviewRename() const {
    return inspectorTexts::canReviewRename(newName_, name());
}

void FileInspectorController::setRenaming(bool renaming) {
    if (renaming_ == renaming)
        return;
    renaming_ = renaming;
    emit renamingChanged();
}

void FileInspectorController::close() {
    if (model_)
        model_->setSelectedFile(std::nullopt);
}

void FileInspectorController::open() {
    opener_.open(path());
}

void FileInspectorController::reveal() {
    opener_.reveal(path());
}

void FileInspectorController::copyText() {
    if (model_ && file_)
        model_->copyIndexedText(std::vector<LibraryRecord>{*file_});
}

void FileInspectorController::startRename() {
    if (!file_)
        return;
    // The field is filled before the renaming state is announced, so it already holds the current
    // name when the editor appears.
    setNewName(name());
    setRenaming(true);
}

void FileInspectorController::cancelRename() {
    setRenaming(false);
}

void FileInspectorController::reviewRename() {
    if (!file_ || !canReviewRename())
        return;
    // This changes only the renaming flag and leaves newName_ alone, so the typed name is still
    // there for the proposal.
    setRenaming(false);
    if (model_)
        model_->proposeRename(*file_, newName_.toStdString());
}

} // namespace tamrel
