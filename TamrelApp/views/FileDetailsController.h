/*
 * Gives QML the selected file's details as read-only properties, with the new name as the one it
 * can write. The properties drawn from the record and its text share one change signal, while the
 * availability answer, the copy message and the rename state have their own because they change at
 * other times. The state behind them is a copy of the record, the results of two background jobs
 * and the rename sheet's fields. Calls from QML either change the sheet or pass the file on to the
 * model or the desktop.
 */
#pragma once

#include "index/LibraryRecord.h"
#include "integration/FileOpener.h"
#include "model/AppModel.h"
#include "scaffold/ScreenController.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tamrel {

// The state of the file inspector: the texts of the selected file, whether its content is on
// this machine (tested off the GUI thread, once per file, so a hung network mount cannot freeze
// the window; until the answer comes the preview stays away), and the rename sheet.
class FileDetailsController : public tamrel::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasFile READ hasFile NOTIFY fileChanged)
    Q_PROPERTY(QString name READ name NOTIFY fileChanged)
    Q_PROPERTY(QString path READ path NOTIFY fileChanged)
    Q_PROPERTY(double modifiedAt READ modifiedAt NOTIFY fileChanged)
    Q_PROPERTY(double byteCount READ byteCountValue NOTIFY fileChanged)
    Q_PROPERTY(QString kindText READ kindText NOTIFY fileChanged)
    Q_PROPERTY(QString kindSymbol READ kindSymbol NOTIFY fileChanged)
    Q_PROPERTY(QString sizeText READ sizeText NOTIFY fileChanged)
    Q_PROPERTY(QString createdText READ createdText NOTIFY fileChanged)
    Q_PROPERTY(QString modifiedText READ modifiedText NOTIFY fileChanged)
    Q_PROPERTY(QString downloadedFromText READ downloadedFromText NOTIFY fileChanged)
    Q_PROPERTY(QString downloadedAtText READ downloadedAtText NOTIFY fileChanged)
    Q_PROPERTY(QString indexedText READ indexedText NOTIFY fileChanged)
    Q_PROPERTY(QString sourceAddressText READ sourceAddressText NOTIFY fileChanged)
    Q_PROPERTY(QString contentStatus READ contentStatus NOTIFY fileChanged)
    Q_PROPERTY(bool hasText READ hasText NOTIFY fileChanged)
    Q_PROPERTY(QString textPreview READ textPreview NOTIFY fileChanged)
    Q_PROPERTY(bool isTextCut READ isTextCut NOTIFY fileChanged)
    Q_PROPERTY(bool isLocal READ isLocal NOTIFY isLocalChanged)
    Q_PROPERTY(QString copyTextMessage READ copyTextMessage NOTIFY copyTextMessageChanged)
    Q_PROPERTY(bool renaming READ renaming NOTIFY renamingChanged)
    Q_PROPERTY(QString newName READ newName WRITE setNewName NOTIFY newNameChanged)
    Q_PROPERTY(bool canReviewRename READ canReviewRename NOTIFY newNameChanged)

public:
    explicit FileDetailsController(QObject* parent = nullptr);

    bool hasFile() const { return file_.has_value(); }
    QString name() const;
    QString path() const;
    // Zero also stands for no file, so `hasFile` has to be asked to tell the two apart.
    double modifiedAt() const { return file_ ? file_->modifiedAt : 0; }
    qint64 byteCount() const { return file_ ? file_->size : 0; }
    // The property is a double, which holds whole numbers exactly up to 2^53, so real file sizes
    // lose nothing.
    double byteCountValue() const { return static_cast<double>(byteCount()); }
    QString kindText() const;
    QString kindSymbol() const;
    QString sizeText() const;
    QString createdText() const;
    QString modifiedText() const;
    QString downloadedFromText() const;
    // Empty when the file has no download date (the row is then left out).
    QString downloadedAtText() const;
    QString indexedText() const;
    QString sourceAddressText() const;
    QString contentStatus() const;
    // Answers from the record, so it can be true while `textPreview` is still empty: the read has
    // not ended, or it failed.
    bool hasText() const { return file_ && file_->hasText(); }
    QString textPreview() const { return textPreview_; }
    bool isTextCut() const { return isTextCut_; }
    // False means either that the content is not here or that the test has not answered yet.
    bool isLocal() const { return isLocal_; }
    QString copyTextMessage() const;
    bool renaming() const { return renaming_; }
    QString newName() const { return newName_; }
    void setNewName(const QString& newName);
    bool canReviewRename() const;

    // Shows `file` (none: nothing); the model's selected file is followed when a model is set.
    void setFile(std::optional<LibraryRecord> file);

    Q_INVOKABLE void close();
    Q_INVOKABLE void open();
    Q_INVOKABLE void reveal();
    Q_INVOKABLE void copyText();
    Q_INVOKABLE void startRename();
    Q_INVOKABLE void cancelRename();
    Q_INVOKABLE void reviewRename();

signals:
    // Sent when a record is set and once more when its text has been read, so bindings may run
    // twice for one file.
    void fileChanged();
    void isLocalChanged();
    void copyTextMessageChanged();
    void renamingChanged();
    void newNameChanged();

private:
    void modelSet(AppModel* model) override;
    // Like the other setters here, signals only a real change, so setting the same value again
    // wakes no binding.
    void setRenaming(bool renaming);
    void setIsLocal(bool isLocal);
    void testAvailability();
    // Takes the path by value because the coroutine goes on after `setFile` has returned and the
    // record may have been replaced.
    QCoro::Task<> loadText(quint64 generation, std::string path);

    // The panel's own copy, so the texts stay readable whatever the model does with its records.
    std::optional<LibraryRecord> file_;
    // Belongs to the text of `file_`: emptied when that text changes and filled only by the latest
    // read.
    QString textPreview_;
    bool isTextCut_ = false;
    bool isLocal_ = false;
    // The number of the latest availability test; an answer with a lower number is ignored.
    quint64 generation_ = 0;
    // Counted apart from the tests: when the same file is indexed again, the old text read must be
    // dropped while a running availability test stays valid.
    quint64 textGeneration_ = 0;
    bool renaming_ = false;
    // Outlives the sheet when a rename is cancelled; the next `startRename` overwrites it, and
    // another file empties it.
    QString newName_;
    FileOpener opener_;
};

} // namespace tamrel
