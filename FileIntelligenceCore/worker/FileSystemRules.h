#pragma once

namespace tamrel::worker {

// Restricts this process, with Landlock, to reading the folders the parsers' libraries need
// (their own code, the recognition data, fonts, the MIME database): every other file-system
// access, writing included, is refused. Returns false when the kernel has no Landlock (the
// system call filter still holds); throws std::runtime_error when it has it and the rules cannot
// be applied.
bool restrictFileSystem();

} // namespace tamrel::worker
