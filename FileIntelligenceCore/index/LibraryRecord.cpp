#include "index/LibraryRecord.h"

#include <limits>

namespace tamrel {

namespace {

const LibraryRecordExtras& noExtras() {
    static const LibraryRecordExtras value;
    return value;
}

} // namespace

const std::optional<std::string>& LibraryRecord::sourceURL() const {
    return (extras ? *extras : noExtras()).sourceURL;
}

const std::optional<Date>& LibraryRecord::downloadedAt() const {
    return (extras ? *extras : noExtras()).downloadedAt;
}

const std::optional<std::string>& LibraryRecord::sha256() const {
    return (extras ? *extras : noExtras()).sha256;
}

void LibraryRecord::setExtras(std::optional<std::string> sourceURL,
                              std::optional<Date> downloadedAt, std::optional<std::string> sha256) {
    if (!sourceURL && !downloadedAt && !sha256) {
        extras.reset();
        return;
    }
    extras = std::make_shared<const LibraryRecordExtras>(
        LibraryRecordExtras{std::move(sourceURL), downloadedAt, std::move(sha256)});
}

FileRecord LibraryRecord::toFileRecord(std::string content) const {
    FileRecord record;
    record.path = path;
    record.name = name;
    record.kind = kind;
    record.size = size;
    record.createdAt = createdAt;
    record.modifiedAt = modifiedAt;
    record.indexedAt = indexedAt;
    record.content = std::move(content);
    record.contentStatus = contentStatus.str();
    record.sourceURL = sourceURL();
    record.downloadedAt = downloadedAt();
    record.sha256 = sha256();
    record.rootPath = rootPath.str();
    return record;
}

LibraryRecord LibraryRecord::from(const FileRecord& record, std::int64_t rowid) {
    LibraryRecord light;
    light.path = record.path;
    light.name = record.name;
    light.rootPath = InternedText(record.rootPath);
    light.contentStatus = InternedText(record.contentStatus);
    light.kind = record.kind;
    light.textLength = codePointCount(record.content);
    light.size = record.size;
    light.createdAt = record.createdAt;
    light.modifiedAt = record.modifiedAt;
    light.indexedAt = record.indexedAt;
    light.rowid = rowid;
    light.setExtras(record.sourceURL, record.downloadedAt, record.sha256);
    return light;
}

bool LibraryRecord::operator==(const LibraryRecord& other) const {
    return path == other.path && name == other.name && rootPath == other.rootPath &&
           contentStatus == other.contentStatus && kind == other.kind &&
           textLength == other.textLength && size == other.size && createdAt == other.createdAt &&
           modifiedAt == other.modifiedAt && indexedAt == other.indexedAt &&
           sourceURL() == other.sourceURL() && downloadedAt() == other.downloadedAt() &&
           sha256() == other.sha256();
}

std::uint32_t codePointCount(const std::string& text) {
    std::size_t count = 0;
    for (unsigned char byte : text)
        if ((byte & 0xC0) != 0x80)
            ++count;
    return static_cast<std::uint32_t>(
        std::min<std::size_t>(count, std::numeric_limits<std::uint32_t>::max()));
}

} // namespace tamrel
