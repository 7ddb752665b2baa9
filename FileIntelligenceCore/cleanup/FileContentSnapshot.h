#pragma once

#include "cleanup/CleanupContentSnapshot.h"

#include <stop_token>
#include <string>

namespace tamrel {

// Proves that the regular file at `path` is still the very file that was reviewed: its identity
// by path before it is opened, and the SHA-256 of exactly its bytes, read once in pieces of
// 1 MiB. Refuses, with CleanupActionError, a file that is not fully available locally, cannot be
// opened without following a link, or is replaced, grows, shrinks or changes while it is read;
// an identity that cannot be read by path throws CleanupScanError::unsafeFile; a read failure
// passes through as std::system_error; a stop throws Cancelled between pieces. Reading does not
// move the file's access time where the system allows it, so the last-used evidence of
// applications survives being checked.
CleanupContentSnapshot fileContentSnapshot(const std::string& path, std::stop_token stop = {});

// The identity of an open descriptor, from fstat. Throws CleanupActionError when fstat fails or
// the descriptor is not a regular file.
CleanupFileIdentity descriptorIdentity(int fd);

// Opens `path` read-only without following a final symbolic link, non-blocking, closed on exec,
// and without updating the access time when the system permits that (it falls back to a plain
// open otherwise). Returns -1 with errno set on failure.
int openWithoutTouching(const std::string& path);

} // namespace tamrel
