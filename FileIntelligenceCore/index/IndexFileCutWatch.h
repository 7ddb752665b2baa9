#pragma once

#include <string>
#include <sys/types.h>

namespace tamrel {

// Watches an index file for being cut short under its store (by another program, a copy written
// back short). SQLite keeps the pages it read in a cache of its own and answers from it as long
// as nothing was written; a file cut meanwhile would go unnoticed for the pages it still holds.
// The file otherwise never gets shorter than the size its own header states (a vacuum writes the
// smaller size there before it shortens the file), so a file that shrank below it was cut.
class IndexFileCutWatch {
public:
    // Watches the file now at `path`; another file taking its name later is not watched.
    void watch(const std::string& path);
    // Whether the watched file was found cut short, now or before (a cut file stays damaged).
    bool cut();
    bool found() const { return found_; }

private:
    std::string path_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    off_t lastSize_ = 0;
    bool found_ = false;
};

} // namespace tamrel
