/*
 * Sorts paths into file kinds by name and extension alone, without reading contents, and
 * translates each kind to and from its stored text, its title and its symbol name. One constant
 * table holds the texts: lookups by kind index it directly, while the reverse lookup searches it.
 * Classification is a chain of tests in which the first match wins, so the order of the tests
 * decides extensions that fit several kinds.
 */
#include "index/FileKind.h"

#include "common/Paths.h"
#include "common/Unicode.h"
#include "platform/FileTypes.h"

#include <algorithm>

namespace tamrel {

namespace {

struct KindInfo {
    FileKind kind;
    std::string_view raw;
    std::string_view symbol;
};

// Rows must stand in the order of the enumerator values, counted from 0, because info() uses the
// value as the index; a misplaced row would give a kind another kind's texts.
constexpr std::array<KindInfo, 10> kKinds = {{
    {FileKind::image, "image", "photo"},
    {FileKind::video, "video", "film"},
    {FileKind::audio, "audio", "waveform"},
    {FileKind::pdf, "pdf", "doc.richtext"},
    {FileKind::document, "document", "doc.text"},
    {FileKind::archive, "archive", "archivebox"},
    {FileKind::application, "application", "app"},
    {FileKind::folder, "folder", "folder"},
    {FileKind::code, "code", "chevron.left.forwardslash.chevron.right"},
    {FileKind::other, "other", "doc"},
}};

// Compared with the whole file name, case included: "Makefile" matches, "makefile" and "README.md"
// do not.
constexpr std::array<std::string_view, 4> kCodeNames = {"README", "LICENSE", "Makefile",
                                                        "Dockerfile"};

// Entries must be lower case and without a dot, since classify() looks up a lower-cased extension.
constexpr std::array<std::string_view, 22> kCodeExtensions = {
    "swift", "py", "js",   "jsx",  "ts",  "tsx",  "rs", "go",  "c",    "h",   "cpp",
    "m",     "mm", "json", "yaml", "yml", "toml", "sh", "css", "html", "xml", "sql"};

constexpr std::array<std::string_view, 10> kArchiveExtensions = {"zip", "tar", "gz",  "bz2", "xz",
                                                                 "7z",  "rar", "dmg", "pkg", "iso"};

constexpr std::array<std::string_view, 13> kDocumentExtensions = {
    "doc",  "docx", "pages", "xls", "xlsx", "numbers", "ppt",
    "pptx", "key",  "rtf",   "md",  "txt",  "csv"};

template <std::size_t N>
bool tableContains(const std::array<std::string_view, N>& table, std::string_view value) {
    return std::find(table.begin(), table.end(), value) != table.end();
}

const KindInfo& info(FileKind kind) {
    return kKinds[static_cast<std::size_t>(kind)];
}

} // namespace

std::string_view rawValue(FileKind kind) {
    return info(kind).raw;
}

// The match is exact, so "pdf" is found, while "PDF" or an empty text gives nullopt.
std::optional<FileKind> fileKindFromRawValue(std::string_view raw) {
    for (const auto& entry : kKinds)
        if (entry.raw == raw)
            return entry.kind;
    return std::nullopt;
}

std::string title(FileKind kind) {
    // Every raw value is one lower-case ASCII word, so capitalising is upper-casing its first
    // letter.
    std::string text(rawValue(kind));
    // For "pdf", 'p' - 'a' + 'A' is 'P', giving "Pdf".
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

std::string_view symbol(FileKind kind) {
    return info(kind).symbol;
}

FileKind classify(const std::string& path, bool isDirectory) {
    const std::string ext = unicode::lowercased(paths::extension(path));
    // A directory never reaches the file tests: "x.zip" as a directory is a folder, and only a
    // directory can become an application.
    if (isDirectory)
        return ext == "app" ? FileKind::application : FileKind::folder;

    if (tableContains(kCodeNames, paths::lastComponent(path)))
        return FileKind::code;
    if (ext == "pdf")
        return FileKind::pdf;
    // Asked before the media category, so "ts" or "html" stays code whatever category the platform
    // table reports.
    if (tableContains(kCodeExtensions, ext))
        return FileKind::code;
    if (tableContains(kArchiveExtensions, ext))
        return FileKind::archive;
    switch (filetypes::categoryForExtension(ext)) {
    case filetypes::MediaCategory::image:
        return FileKind::image;
    case filetypes::MediaCategory::video:
        return FileKind::video;
    case filetypes::MediaCategory::audio:
        return FileKind::audio;
    case filetypes::MediaCategory::text:
        return FileKind::document;
    case filetypes::MediaCategory::none:
        break;
    }
    // Catches listed document extensions for which the category lookup gave none.
    if (tableContains(kDocumentExtensions, ext))
        return FileKind::document;
    return FileKind::other;
}

} // namespace tamrel
