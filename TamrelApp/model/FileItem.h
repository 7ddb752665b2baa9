#pragma once

#include "index/LibraryRecord.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>

namespace tamrel {

// A library record as a value QML can read: `modelData.file.name`, `model.selectedFile.path`.
// Holds the record itself, so it costs what the record costs. An empty item (`valid` false)
// stands for "no file".
class FileItem {
    Q_GADGET
    Q_PROPERTY(bool valid READ valid CONSTANT)
    Q_PROPERTY(QString path READ path CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString kind READ kind CONSTANT)
    Q_PROPERTY(qint64 size READ size CONSTANT)
    Q_PROPERTY(QDateTime createdAt READ createdAt CONSTANT)
    Q_PROPERTY(QDateTime modifiedAt READ modifiedAt CONSTANT)
    Q_PROPERTY(QDateTime indexedAt READ indexedAt CONSTANT)
    Q_PROPERTY(QString contentStatus READ contentStatus CONSTANT)
    Q_PROPERTY(QString sourceURL READ sourceURL CONSTANT)
    Q_PROPERTY(QDateTime downloadedAt READ downloadedAt CONSTANT)
    Q_PROPERTY(QString sha256 READ sha256 CONSTANT)
    Q_PROPERTY(QString rootPath READ rootPath CONSTANT)
    Q_PROPERTY(bool hasText READ hasText CONSTANT)
    Q_PROPERTY(qint64 textLength READ textLength CONSTANT)

public:
    FileItem() = default;
    explicit FileItem(LibraryRecord record) : record_(std::move(record)), valid_(true) {}

    bool valid() const { return valid_; }
    QString path() const;
    QString name() const;
    QString kind() const; // the raw value: "pdf", "image", …
    qint64 size() const { return record_.size; }
    QDateTime createdAt() const;
    QDateTime modifiedAt() const;
    QDateTime indexedAt() const;
    QString contentStatus() const;
    QString sourceURL() const;      // empty when absent
    QDateTime downloadedAt() const; // invalid when absent
    QString sha256() const;         // empty when absent
    QString rootPath() const;
    bool hasText() const { return record_.hasText(); }
    qint64 textLength() const { return record_.textLength; }

    const LibraryRecord& record() const { return record_; }

    bool operator==(const FileItem& other) const {
        return valid_ == other.valid_ && record_ == other.record_;
    }

private:
    LibraryRecord record_;
    bool valid_ = false;
};

// A date of the index as a QML date (UTC); a missing one is invalid.
QDateTime dateTime(Date date);

} // namespace tamrel

Q_DECLARE_METATYPE(tamrel::FileItem)
