#pragma once

#include <cstdint>

namespace tamrel {

// Starts libvips once per process for untrusted input: only the well-kept loaders may open user
// files, one image at a time, nothing cached, and no run-time code generation (it writes an
// executable scratch file, which the parser worker's limits forbid). Returns false when libvips
// could not start.
bool startVipsForUntrustedInput();

// Whether a picture of this size may be decoded at all. Headers are checked with it before any
// pixel is decoded, so a file that claims an absurd size cannot keep the worker busy until its
// time runs out.
bool isDecodableImageSize(std::int64_t width, std::int64_t height);

// Reads only the header of the picture behind `fd` and checks its size; throws vips::VError when
// the header cannot be read.
bool hasDecodableImageSize(int fd);

} // namespace tamrel
