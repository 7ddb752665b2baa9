/*
 * Puts a layer between SQLite and its default VFS so that tests can make writes fail with
 * SQLITE_FULL on demand. The constructor copies the default VFS, swaps in its own open function
 * and registers the copy as the new default. Files opened from then on carry a small header that
 * forwards calls to the real file, except for writes, which may be refused. The switch and
 * counters are shared by the whole process, so one FullDisk can exist at a time.
 */
#include "FullDisk.h"

#include <atomic>
#include <sqlite3.h>
#include <stdexcept>

namespace tamrel::test {
namespace {

std::atomic<bool> full{false};
std::atomic<int> refused{0};
std::atomic<int> writesBeforeFull{-1}; // negative: no limit
std::atomic<int> written{0};
sqlite3_vfs* real = nullptr;
sqlite3_vfs layer{};

// The layer's file: its own header followed by the real file.
struct LayerFile {
    // Must stay the first member: SQLite passes around a sqlite3_file pointer, and innerOf casts
    // that same address to LayerFile.
    sqlite3_file base;
    sqlite3_file* inner;
};

sqlite3_file* innerOf(sqlite3_file* file) {
    return reinterpret_cast<LayerFile*>(file)->inner;
}

int layerClose(sqlite3_file* file) {
    // Nothing is freed here, because SQLite owns the block that holds both the header and the real
    // file.
    return innerOf(file)->pMethods->xClose(innerOf(file));
}
int layerRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    return innerOf(file)->pMethods->xRead(innerOf(file), buffer, amount, offset);
}
int layerWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    // After fillAfter(2) the first write sees 2 and the second sees 1, and both pass. The third
    // sees 0, sets full and is itself refused. The decrement leaves -1, which ends the countdown.
    if (!full && writesBeforeFull >= 0 && writesBeforeFull-- == 0)
        full = true;
    if (full) {
        ++refused;
        return SQLITE_FULL;
    }
    ++written;
    return innerOf(file)->pMethods->xWrite(innerOf(file), buffer, amount, offset);
}
int layerTruncate(sqlite3_file* file, sqlite3_int64 size) {
    // Truncating still reaches the real file while the disk is full; writes alone are refused.
    return innerOf(file)->pMethods->xTruncate(innerOf(file), size);
}
int layerSync(sqlite3_file* file, int flags) {
    return innerOf(file)->pMethods->xSync(innerOf(file), flags);
}
int layerFileSize(sqlite3_file* file, sqlite3_int64* size) {
    return innerOf(file)->pMethods->xFileSize(innerOf(file), size);
}
int layerLock(sqlite3_file* file, int level) {
    return innerOf(file)->pMethods->xLock(innerOf(file), level);
}
int layerUnlock(sqlite3_file* file, int level) {
    return innerOf(file)->pMethods->xUnlock(innerOf(file), level);
}
int layerCheckReservedLock(sqlite3_file* file, int* out) {
    return innerOf(file)->pMethods->xCheckReservedLock(innerOf(file), out);
}
int layerFileControl(sqlite3_file* file, int op, void* argument) {
    return innerOf(file)->pMethods->xFileControl(innerOf(file), op, argument);
}
int layerSectorSize(sqlite3_file* file) {
    return innerOf(file)->pMethods->xSectorSize(innerOf(file));
}
int layerDeviceCharacteristics(sqlite3_file* file) {
    return innerOf(file)->pMethods->xDeviceCharacteristics(innerOf(file));
}
int layerShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
    return innerOf(file)->pMethods->xShmMap(innerOf(file), region, size, extend, out);
}
int layerShmLock(sqlite3_file* file, int offset, int count, int flags) {
    return innerOf(file)->pMethods->xShmLock(innerOf(file), offset, count, flags);
}
void layerShmBarrier(sqlite3_file* file) {
    innerOf(file)->pMethods->xShmBarrier(innerOf(file));
}
int layerShmUnmap(sqlite3_file* file, int deleteFlag) {
    return innerOf(file)->pMethods->xShmUnmap(innerOf(file), deleteFlag);
}
int layerFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
    return innerOf(file)->pMethods->xFetch(innerOf(file), offset, amount, out);
}
int layerUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
    return innerOf(file)->pMethods->xUnfetch(innerOf(file), offset, page);
}

// The entries are positional, in the order sqlite3_io_methods declares them. Version 3 tells
// SQLite that the shared-memory and fetch calls exist, so the real file must provide them too.
const sqlite3_io_methods kLayerMethods = {
    3,
    layerClose,
    layerRead,
    layerWrite,
    layerTruncate,
    layerSync,
    layerFileSize,
    layerLock,
    layerUnlock,
    layerCheckReservedLock,
    layerFileControl,
    layerSectorSize,
    layerDeviceCharacteristics,
    layerShmMap,
    layerShmLock,
    layerShmBarrier,
    layerShmUnmap,
    layerFetch,
    layerUnfetch,
};

int layerOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* own = reinterpret_cast<LayerFile*>(file);
    // The real file starts right after the header in the same block, in the room that szOsFile
    // reserves.
    own->inner = reinterpret_cast<sqlite3_file*>(own + 1);
    own->base.pMethods = nullptr;
    // The real VFS is passed on, not the layer, whose pAppData is cleared.
    const int result = real->xOpen(real, name, own->inner, flags, outFlags);
    // SQLite calls xClose after a failed open too if pMethods is set. Copying the real file's
    // state here means it is closed exactly when it asks to be.
    if (own->inner->pMethods != nullptr)
        own->base.pMethods = &kLayerMethods;
    return result;
}

} // namespace

FullDisk::FullDisk() {
    // A non-null real doubles as the mark that a layer is in place; the destructor clears it.
    if (real != nullptr)
        throw std::logic_error("one full disk at a time");
    real = sqlite3_vfs_find(nullptr);
    // Copying the whole struct keeps the real functions for everything but opening, such as
    // deleting files.
    layer = *real;
    layer.zName = "tamrel-full-disk";
    layer.szOsFile = static_cast<int>(sizeof(LayerFile)) + real->szOsFile;
    layer.xOpen = layerOpen;
    layer.pAppData = nullptr;
    full = false;
    refused = 0;
    writesBeforeFull = -1;
    written = 0;
    // The 1 makes the layer the default, so connections that name no VFS use it.
    sqlite3_vfs_register(&layer, 1);
}

FullDisk::~FullDisk() {
    sqlite3_vfs_unregister(&layer);
    sqlite3_vfs_register(real, 1);
    real = nullptr;
    full = false;
}

void FullDisk::fill() {
    full = true;
}

void FullDisk::fillAfter(int writes) {
    // With 0 the very next write is refused; a negative value sets no limit.
    writesBeforeFull = writes;
}

void FullDisk::free() {
    full = false;
    // Also cancels a pending fillAfter(), which would otherwise fill the disk again later. The two
    // write counts are kept.
    writesBeforeFull = -1;
}

int FullDisk::writes() const {
    return written;
}

int FullDisk::refusedWrites() const {
    return refused;
}

} // namespace tamrel::test
