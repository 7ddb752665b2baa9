#pragma once

#include <optional>
#include <string>

namespace tamrel {

// Durable access to folders the user picked: bookmarks that survive a restart, the access held
// while a folder is connected, and the readability test.
class FolderAccess {
public:
    struct Resolved {
        std::string path; // where the bookmark's folder is now
        bool stale = false;
    };

    virtual ~FolderAccess() = default;

    // Bookmark bytes for the folder at `path`. Throws std::system_error (or another
    // std::exception whose what() is a sentence) when the folder cannot be bookmarked.
    virtual std::string makeBookmark(const std::string& path) = 0;

    // The folder a bookmark names, or nothing when it cannot be resolved.
    virtual std::optional<Resolved> resolveBookmark(const std::string& bookmark) = 0;

    // Starts or stops holding access to a folder; answers whether access was granted.
    virtual bool startAccessing(const std::string& path) = 0;
    virtual void stopAccessing(const std::string& path) = 0;

    // Whether the folder can be read now.
    virtual bool isReadable(const std::string& path) = 0;

    // The user's home folder, or nothing when the password database has none.
    virtual std::optional<std::string> homeDirectory() = 0;
};

} // namespace tamrel
