#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

namespace tamrel {

// Writes every byte of `data` to `fd`, retrying short writes and writes interrupted by a signal.
// Any other failure throws std::system_error "<context>: <reason>"; part of `data` may then have
// been written.
void writeAll(int fd, std::string_view data, const std::string& context);

// Replaces the file at `path` with `contents`, whole or not at all: a temporary file in the same
// folder is created with O_EXCL and `mode`, written, fsync'ed, renamed over `path`, and the folder
// is fsync'ed. On failure the temporary is removed, the old file is untouched, and
// std::system_error is thrown.
void writeFileAtomically(const std::string& path, std::string_view contents, mode_t mode = 0600);

// The most bytes readFile reads unless told otherwise: far beyond any journal or settings file.
inline constexpr std::size_t kReadFileLimit = 64u << 20;

// Reads a whole journal or settings file. It is opened without following a link and without
// blocking, and must be a regular file: a link, folder, pipe or device throws std::system_error
// "<path> is not a regular file: …" before anything is read. Throws std::system_error when it
// cannot be opened or read, and with EFBIG when it is larger than `maximumSize`.
std::string readFile(const std::string& path, std::size_t maximumSize = kReadFileLimit);

// Creates the folder and any missing parents; the last component gets `mode` (parents 0700).
// An existing folder keeps its mode unless `enforceMode`, which chmods it to `mode`.
void createDirectories(const std::string& path, mode_t mode = 0700, bool enforceMode = false);

} // namespace tamrel
