#pragma once

namespace tamrel {

// Starts libvips once per process for untrusted input: only the well-kept loaders may open user
// files, one image at a time, nothing cached, and no run-time code generation (it writes an
// executable scratch file, which the parser worker's limits forbid). Returns false when libvips
// could not start.
bool startVipsForUntrustedInput();

} // namespace tamrel
