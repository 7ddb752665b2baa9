#pragma once

#include <cstdint>
#include <string>

namespace tamrel::bench {

// A library to show the window with: a connected folder and a data directory whose settings
// connect it, under `root`.
struct FixtureLibrary {
    std::string folder;
    std::string dataDirectory;
};

// Writes a small, varied set of real files (documents, notes, tables, images, an installer, an
// archive) with fixed contents and ages, and indexes them as the application would.
FixtureLibrary makeFixtureLibrary(const std::string& root);

// A data directory with no folder connected and nothing indexed: the first launch.
FixtureLibrary makeEmptyLibrary(const std::string& root);

// Fills the index with `count` generated records under a connected folder, without writing the
// files themselves: for measuring how the window copes with a large library.
FixtureLibrary makeSyntheticLibrary(const std::string& root, std::int64_t count);

// Connects `count` folders: the library's own first, then count − 1 empty folders beside it, each
// with its bookmark, as thousands of connected folders would be.
void connectFolders(const FixtureLibrary& library, std::int64_t count);

} // namespace tamrel::bench
