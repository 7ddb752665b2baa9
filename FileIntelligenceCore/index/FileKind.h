#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tamrel {

// The category of an indexed file. The raw value is what the index's `kind` column stores.
enum class FileKind {
    image,
    video,
    audio,
    pdf,
    document,
    archive,
    application,
    folder,
    code,
    other
};

inline constexpr std::array<FileKind, 10> kAllFileKinds = {
    FileKind::image,   FileKind::video,       FileKind::audio,  FileKind::pdf,  FileKind::document,
    FileKind::archive, FileKind::application, FileKind::folder, FileKind::code, FileKind::other};

std::string_view rawValue(FileKind kind);

// Exactly the ten raw values, case-sensitive; anything else yields nothing.
std::optional<FileKind> fileKindFromRawValue(std::string_view raw);

// The raw value capitalized: "Pdf", not "PDF".
std::string title(FileKind kind);

// The symbol name the screens show for the kind.
std::string_view symbol(FileKind kind);

// Decides a kind from the name alone (never opens the file): fixed names and extension tables
// first, then the file-type registry, then the document table.
FileKind classify(const std::string& path, bool isDirectory);

} // namespace tamrel
