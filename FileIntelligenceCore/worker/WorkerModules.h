#pragma once

#include "platform/ParserWorkerProtocol.h"

#include <optional>
#include <string>

namespace tamrel::worker {

// The parsers' heavy libraries (poppler for PDFs, libvips for pictures, Tesseract for text in
// images) are not linked into the worker: each family of operations lives in a module of its own,
// loaded the first time a request needs it, so starting a worker costs little and a worker that
// only reads PDFs never maps the picture libraries. The modules sit in the folder
// "tamrel-parser-modules" beside the worker's executable.

// That folder, found once from the running executable. Called first before the sandbox stands
// (which hides /proc/self/exe); empty when the executable cannot be named.
const std::string& moduleFolder();

// Runs the request in the module that serves it, loading the module first if needed. Nothing when
// no module serves the operation; throws std::runtime_error when the module cannot be loaded.
std::optional<Response> runInModule(const Request& request, int file);

} // namespace tamrel::worker
