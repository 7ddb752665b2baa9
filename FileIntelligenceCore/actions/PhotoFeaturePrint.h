#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tamrel {

// Tamrel's own descriptor of what a photo shows, made from the small colour raster the photo
// decoder produces (kPhotoDescriptorSide squared sRGB pixels), blurred first so that small shifts
// and crops move values smoothly. It joins three views of the picture: its coarse layout of light
// and dark (logarithmic and zero mean, so brightness and contrast do not count), where its edges
// run and in which direction, and its coarse colour layout. The
// result has unit length, so the Euclidean distance between two prints lies in 0 to 2: near 0 for
// the same picture re-encoded, resized, slightly cropped or brightened, and far above 0.32 for
// different pictures.
std::vector<float> photoFeaturePrint(std::span<const std::uint8_t> rgbPixels);

// Euclidean distance between two prints, computed in double precision and given as a 32-bit
// float; nothing when the prints differ in length or the distance is not finite.
std::optional<float> photoFeatureDistance(std::span<const float> a, std::span<const float> b);

} // namespace tamrel
