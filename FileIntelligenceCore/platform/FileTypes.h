#pragma once

#include <string>
#include <string_view>

namespace tamrel::filetypes {

// What the file-type registry says of an extension: the first of image, video (movie), audio and
// text data that its type conforms to, or none.
enum class MediaCategory { none, image, video, audio, text };

// Looks a lower-case extension (without the dot) up in the shared-mime-info database
// (/usr/share/mime: globs2, subclasses, aliases), read once and thread-safely; a small built-in
// table serves when the database is missing.
MediaCategory categoryForExtension(std::string_view lowercaseExtension);

// The same lookup in the database under `mimeDirectory` (a folder holding globs2, subclasses and
// aliases), read afresh on every call; the built-in table when the folder has no globs2.
MediaCategory categoryForExtension(std::string_view lowercaseExtension,
                                   const std::string& mimeDirectory);

} // namespace tamrel::filetypes
