#pragma once

namespace tamrel::test {

// While alive, every SQLite connection opened in this process goes through a file layer whose
// writes fail with "database or disk is full" once `fill()` was called: a disk that runs out of
// room, without needing a small file system. Connections must be closed before it goes.
class FullDisk {
public:
    FullDisk();
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    void fill();
    // The disk fills once `writes` more writes went through.
    void fillAfter(int writes);
    void free();
    // The writes that went through since the layer was put in place.
    int writes() const;
    // The writes refused since the disk filled.
    int refusedWrites() const;
};

} // namespace tamrel::test
