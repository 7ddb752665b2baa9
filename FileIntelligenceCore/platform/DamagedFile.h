#pragma once

#include "common/AtomicFile.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace tamrel {

// A file of Tamrel's own whose contents cannot be decoded (cut short, garbage, values of the
// wrong type, empty). Readers throw it only for the contents, never for a read error, so the
// caller may keep the file aside and start a new one.
class DamagedFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The first free name in `folder` for a damaged copy of `name`: "index.sqlite" becomes
// "index-damaged.sqlite", then "index-damaged-2.sqlite", … A name is free when neither it nor it
// followed by any of `companions` (the file's journals, "-wal") exists.
std::string damagedFileName(const std::string& folder, const std::string& name,
                            const std::vector<std::string>& companions = {});

// Reads one of Tamrel's own files whole. A link, folder, pipe or device where the file belongs,
// or a file larger than `maximumSize`, is damaged as contents that cannot be decoded are: it
// throws DamagedFileError (without reading it), so the caller keeps it aside and starts anew.
// Other failures throw std::system_error.
std::string readOwnFile(const std::string& path, std::size_t maximumSize = kReadFileLimit);

// Moves the damaged file at `path` aside in its folder under its damaged name, never replacing
// another file and never deleting anything (a link is moved itself, never followed; a folder
// is renamed), and returns the name it now has. Throws
// std::system_error when it cannot be moved.
std::string keepDamagedFileAside(const std::string& path);

} // namespace tamrel
