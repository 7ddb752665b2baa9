#pragma once

// Internal to the index store: a file system for SQLite that reads the whole database file
// through one memory map. SQLite maps at most 2 GB of a file (a limit fixed when the library is
// built); every page beyond it is copied with a system call, three times the cost of a mapped
// page, so a large index answers a search that reads many rows much slower past that point.

namespace tamrel {

// The name to open a connection with (sqlite3_open_v2's last argument); registered on first use.
// Only the main database file is mapped, and only while the connection asks for a memory map
// (PRAGMA mmap_size above zero): then the whole file is mapped, whatever the size asked. Each
// read transaction first checks the file's size, so a file cut short by anyone is never read
// through the map past its end. Files whose descriptor cannot be found are read as SQLite reads
// them.
const char* wholeFileMapVfsName();

} // namespace tamrel
