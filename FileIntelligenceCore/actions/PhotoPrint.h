#pragma once

#include "index/FileRecord.h"
#include "platform/PhotoRaster.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

namespace tamrel {

// One analysed photo.
struct PhotoPrint {
    FileRecord file;            // the indexed record, `sha256` set to the digest of the bytes read
    std::vector<float> feature; // unit-length descriptor (see photoFeaturePrint)
    std::uint64_t differenceHash = 0;
    double aspectRatio = 0; // thumbnail width over height, orientation applied
};

// Turns the bytes of a photo into its rasters, or nothing when they are not a usable image.
// Throws when decoding itself fails (the worker died, say) and Cancelled when `stop` is
// triggered while it waits.
using PhotoDecoding = std::function<std::optional<PhotoRaster>(
    std::span<const std::uint8_t> bytes, const std::string& path, std::stop_token stop)>;

// Decodes in the parser worker process; one worker is started on first use and kept by the
// returned function (and its copies) for their lifetime. Not for concurrent use.
PhotoDecoding workerPhotoDecoding();

} // namespace tamrel
