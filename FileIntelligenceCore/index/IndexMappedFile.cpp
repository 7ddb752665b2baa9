#include "index/IndexMappedFile.h"

#include <cstddef>
#include <cstring>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/stat.h>

namespace tamrel {

namespace {

constexpr const char* kMappedVfsName = "tamrel-whole-map";

// A main database file: the file SQLite's own file system opened (placed right after this
// header in the same allocation), and the map of the whole file this layer hands out pages from.
struct MappedFile {
    sqlite3_file base;
    sqlite3_file* real;
    int descriptor;
    bool mapAsked;  // the connection asked for a memory map
    bool mapFailed; // the file could not be mapped: it is read without a map from then on
    char* map;      // the mapping, or nullptr
    sqlite3_int64 mappedBytes;
    sqlite3_int64 usableBytes; // the bytes handed out: fewer than mapped once the file shrank
    int pagesOut;              // pages handed out and not yet given back
};

constexpr std::size_t kRealOffset = (sizeof(MappedFile) + 15) & ~std::size_t{15};

sqlite3_vfs* realVfs(sqlite3_vfs* vfs) {
    return static_cast<sqlite3_vfs*>(vfs->pAppData);
}

MappedFile* mapped(sqlite3_file* file) {
    return reinterpret_cast<MappedFile*>(file);
}

sqlite3_file* real(sqlite3_file* file) {
    return mapped(file)->real;
}

void unmapWholeFile(MappedFile* file) {
    if (file->map != nullptr)
        munmap(file->map, static_cast<std::size_t>(file->mappedBytes));
    file->map = nullptr;
    file->mappedBytes = 0;
    file->usableBytes = 0;
}

// Maps the file as it now is, when it grew past the current map (or nothing is mapped).
void mapWholeFile(MappedFile* file) {
    struct stat info {};
    if (fstat(file->descriptor, &info) != 0 || info.st_size <= 0)
        return;
    if (file->map != nullptr && info.st_size == file->mappedBytes) {
        // A file this connection cut short and wrote back to the same size is whole again.
        file->usableBytes = file->mappedBytes;
        return;
    }
    unmapWholeFile(file);
    void* map = mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_SHARED,
                     file->descriptor, 0);
    if (map == MAP_FAILED) {
        file->mapFailed = true;
        return;
    }
    file->map = static_cast<char*>(map);
    file->mappedBytes = info.st_size;
    file->usableBytes = info.st_size;
}

// A read transaction is starting: pages past the file's end must not be handed out from the
// map, whoever cut the file short (another process, a copy written back). Reading such a page
// through the map would raise SIGBUS; read without the map, it comes back short and SQLite
// reports the file as malformed. Growing needs nothing here: a page past the map maps the file
// afresh.
void followShrunkFile(MappedFile* file) {
    if (file->map == nullptr)
        return;
    struct stat info {};
    if (fstat(file->descriptor, &info) != 0 || info.st_size >= file->usableBytes)
        return;
    if (file->pagesOut == 0)
        unmapWholeFile(file); // the next page maps the file as it now is
    else
        file->usableBytes = info.st_size < 0 ? 0 : info.st_size;
}

int mappedClose(sqlite3_file* file) {
    unmapWholeFile(mapped(file));
    return real(file)->pMethods->xClose(real(file));
}

int mappedRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    return real(file)->pMethods->xRead(real(file), buffer, amount, offset);
}

int mappedWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    return real(file)->pMethods->xWrite(real(file), buffer, amount, offset);
}

int mappedTruncate(sqlite3_file* file, sqlite3_int64 size) {
    const int result = real(file)->pMethods->xTruncate(real(file), size);
    // Pages past the new end are no longer handed out (they could not be read).
    MappedFile* m = mapped(file);
    if (result == SQLITE_OK && m->usableBytes > size)
        m->usableBytes = size;
    return result;
}

int mappedSync(sqlite3_file* file, int flags) {
    return real(file)->pMethods->xSync(real(file), flags);
}

int mappedFileSize(sqlite3_file* file, sqlite3_int64* size) {
    return real(file)->pMethods->xFileSize(real(file), size);
}

int mappedLock(sqlite3_file* file, int level) {
    const int result = real(file)->pMethods->xLock(real(file), level);
    // Without a write-ahead log, each read transaction starts with the shared lock.
    if (result == SQLITE_OK && level == SQLITE_LOCK_SHARED)
        followShrunkFile(mapped(file));
    return result;
}

int mappedUnlock(sqlite3_file* file, int level) {
    return real(file)->pMethods->xUnlock(real(file), level);
}

int mappedCheckReservedLock(sqlite3_file* file, int* reserved) {
    return real(file)->pMethods->xCheckReservedLock(real(file), reserved);
}

int mappedFileControl(sqlite3_file* file, int operation, void* argument) {
    if (operation == SQLITE_FCNTL_MMAP_SIZE) {
        // The size asked only turns the map on or off: the whole file is mapped either way.
        // SQLite's own map stays off, so no page is mapped twice.
        MappedFile* m = mapped(file);
        auto* limit = static_cast<sqlite3_int64*>(argument);
        const sqlite3_int64 asked = *limit;
        *limit = m->mapAsked ? m->mappedBytes : 0;
        if (asked >= 0 && m->pagesOut == 0) {
            m->mapAsked = asked > 0;
            if (!m->mapAsked)
                unmapWholeFile(m);
        }
        return SQLITE_OK;
    }
    return real(file)->pMethods->xFileControl(real(file), operation, argument);
}

int mappedSectorSize(sqlite3_file* file) {
    return real(file)->pMethods->xSectorSize(real(file));
}

int mappedDeviceCharacteristics(sqlite3_file* file) {
    return real(file)->pMethods->xDeviceCharacteristics(real(file));
}

int mappedShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** memory) {
    return real(file)->pMethods->xShmMap(real(file), region, size, extend, memory);
}

// The first of the write-ahead log's read marks among its shared-memory locks.
constexpr int kFirstReadMarkLock = 3;

int mappedShmLock(sqlite3_file* file, int offset, int count, int flags) {
    const int result = real(file)->pMethods->xShmLock(real(file), offset, count, flags);
    // With a write-ahead log, each read transaction starts by holding one read mark shared.
    if (result == SQLITE_OK && offset >= kFirstReadMarkLock &&
        flags == (SQLITE_SHM_LOCK | SQLITE_SHM_SHARED))
        followShrunkFile(mapped(file));
    return result;
}

void mappedShmBarrier(sqlite3_file* file) {
    real(file)->pMethods->xShmBarrier(real(file));
}

int mappedShmUnmap(sqlite3_file* file, int deleteFlag) {
    return real(file)->pMethods->xShmUnmap(real(file), deleteFlag);
}

int mappedFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** page) {
    *page = nullptr;
    MappedFile* m = mapped(file);
    if (!m->mapAsked || m->mapFailed)
        return SQLITE_OK;
    // A page past the map: the file may have grown since it was mapped. It is mapped afresh only
    // while no page of the old map is in use; until then the page is read without the map.
    if (offset + amount > m->usableBytes && m->pagesOut == 0)
        mapWholeFile(m);
    if (m->map != nullptr && offset + amount <= m->usableBytes) {
        *page = m->map + offset;
        ++m->pagesOut;
    }
    return SQLITE_OK;
}

int mappedUnfetch(sqlite3_file* file, sqlite3_int64, void* page) {
    MappedFile* m = mapped(file);
    // No page: the file may have changed under the map (another connection shrank it), so the
    // map goes; SQLite asks this only when it holds no page of it.
    if (page == nullptr)
        unmapWholeFile(m);
    else if (m->pagesOut > 0)
        --m->pagesOut;
    return SQLITE_OK;
}

const sqlite3_io_methods kMappedMethods = {
    3,
    mappedClose,
    mappedRead,
    mappedWrite,
    mappedTruncate,
    mappedSync,
    mappedFileSize,
    mappedLock,
    mappedUnlock,
    mappedCheckReservedLock,
    mappedFileControl,
    mappedSectorSize,
    mappedDeviceCharacteristics,
    mappedShmMap,
    mappedShmLock,
    mappedShmBarrier,
    mappedShmUnmap,
    mappedFetch,
    mappedUnfetch,
};

// The descriptor of a file SQLite's own Unix file system opened: its handle is the fourth field
// of that file system's file, after three pointers. It counts only when it is open on the same
// file as `path`; otherwise the file is read as SQLite reads it.
int descriptorOf(sqlite3_file* file, const char* path) {
    int descriptor = -1;
    std::memcpy(&descriptor, reinterpret_cast<const char*>(file) + 3 * sizeof(void*),
                sizeof descriptor);
    struct stat opened {};
    struct stat named {};
    if (descriptor < 0 || path == nullptr || fstat(descriptor, &opened) != 0 ||
        stat(path, &named) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != named.st_dev ||
        opened.st_ino != named.st_ino)
        return -1;
    return descriptor;
}

int mappedOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    sqlite3_vfs* base = realVfs(vfs);
    if ((flags & SQLITE_OPEN_MAIN_DB) == 0 || name == nullptr)
        return base->xOpen(base, name, file, flags, outFlags);
    auto* m = mapped(file);
    std::memset(m, 0, sizeof(MappedFile));
    m->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kRealOffset);
    m->descriptor = -1;
    const int result = base->xOpen(base, name, m->real, flags, outFlags);
    if (m->real->pMethods == nullptr) {
        file->pMethods = nullptr;
        return result;
    }
    // Only SQLite's Unix file systems ("unix", "unix-excl", ...) keep the descriptor there.
    const bool unixFile = std::strncmp(base->zName, "unix", 4) == 0 &&
                          base->szOsFile >= static_cast<int>(3 * sizeof(void*) + sizeof(int));
    m->descriptor = unixFile ? descriptorOf(m->real, name) : -1;
    if (result != SQLITE_OK || m->descriptor < 0 || m->real->pMethods->iVersion < 3) {
        // Read as SQLite reads it: its own file takes this one's place.
        if (result != SQLITE_OK) {
            m->real->pMethods->xClose(m->real);
            file->pMethods = nullptr;
            return result;
        }
        sqlite3_file* opened = m->real;
        m->real->pMethods->xClose(opened);
        return base->xOpen(base, name, file, flags, outFlags);
    }
    file->pMethods = &kMappedMethods;
    return SQLITE_OK;
}

sqlite3_vfs* registeredVfs() {
    static sqlite3_vfs* vfs = [] {
        sqlite3_initialize();
        sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
        auto* made = new sqlite3_vfs(*base);
        made->szOsFile = static_cast<int>(kRealOffset) + base->szOsFile;
        made->zName = kMappedVfsName;
        made->pAppData = base;
        made->pNext = nullptr;
        made->xOpen = mappedOpen;
        // Other calls (names, access, time) take the file system only to read its settings,
        // which the copy shares.
        sqlite3_vfs_register(made, 0);
        return made;
    }();
    return vfs;
}

} // namespace

const char* wholeFileMapVfsName() {
    return registeredVfs()->zName;
}

} // namespace tamrel
