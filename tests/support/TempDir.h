#pragma once

#include "common/Date.h"

#include <optional>
#include <string>
#include <string_view>

namespace tamrel::test {

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it when the object goes.
// Paths given to the helpers are relative to it; missing parent folders are created.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(std::string_view relative) const;

    // Writes a file with `data`; when `modified` is given, sets its access and modification time.
    std::string createFile(std::string_view relative, std::string_view data = {},
                           std::optional<Date> modified = std::nullopt) const;
    std::string createFolder(std::string_view relative) const;
    std::string createSymlink(std::string_view relative, const std::string& target) const;
    void setModified(std::string_view relative, Date modified) const;
    std::string read(std::string_view relative) const;
    bool exists(std::string_view relative) const;

private:
    std::string path_;
};

} // namespace tamrel::test
