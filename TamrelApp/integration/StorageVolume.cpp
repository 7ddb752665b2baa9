/*
 * Asks QStorageInfo about the file system behind a path and copies the answer into a
 * CleanupVolume.
 */
#include "integration/StorageVolume.h"

#include <QStorageInfo>

namespace tamrel {

std::optional<CleanupVolume> readStorageVolume(const std::string& path) {
    const QStorageInfo storage(QString::fromStdString(path));
    if (!storage.isValid() || !storage.isReady())
        return std::nullopt;
    CleanupVolume volume;
    volume.total = storage.bytesTotal();
    // bytesAvailable, unlike bytesFree, can leave out blocks reserved for the superuser.
    volume.available = storage.bytesAvailable();
    volume.name = storage.name();
    if (volume.name.isEmpty())
        volume.name = QStringLiteral("Storage");
    return volume;
}

} // namespace tamrel
