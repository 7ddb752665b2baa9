#pragma once

#include <fcntl.h>
#include <string>

namespace tamrel {

// Moves `from` to `to` and never replaces an existing `to`: renameat2(RENAME_NOREPLACE), and where
// the file system refuses the flag, link() then unlink() (still refusing an existing `to`; a
// folder, which cannot be linked, is then refused). Never copies. Throws std::system_error
// (EEXIST when the destination exists, EXDEV across devices).
void renameNoReplace(const std::string& from, const std::string& to);

// The same relative to directory descriptors (AT_FDCWD for the current directory).
void renameNoReplaceAt(int fromDir, const std::string& from, int toDir, const std::string& to);

} // namespace tamrel
