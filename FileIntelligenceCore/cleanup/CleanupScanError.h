#pragma once

#include <stdexcept>
#include <string>

namespace tamrel {

// The error of a cleanup scan and of reading a file's identity. what() is the complete sentence
// shown to the user: a fixed text followed by the path exactly as it was given.
class CleanupScanError : public std::runtime_error {
public:
    enum class Kind { inaccessible, unsafeFile };

    static CleanupScanError inaccessible(const std::string& path) {
        return {Kind::inaccessible, "This folder could not be scanned: " + path, path};
    }
    static CleanupScanError unsafeFile(const std::string& path) {
        return {Kind::unsafeFile,
                "The file is unavailable, changed, or is not a regular file: " + path, path};
    }

    Kind kind() const { return kind_; }
    const std::string& path() const { return path_; }

private:
    CleanupScanError(Kind kind, const std::string& description, std::string path)
        : std::runtime_error(description), kind_(kind), path_(std::move(path)) {}

    Kind kind_;
    std::string path_;
};

} // namespace tamrel
