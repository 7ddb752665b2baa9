#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace tamrel::test {

// Points XDG_DATA_HOME at a folder of the test, so that files moved to the Trash land in
// `<folder>/Trash`, and restores the previous value when it goes.
class TrashHome {
public:
    explicit TrashHome(const std::string& folder) {
        if (const char* value = std::getenv("XDG_DATA_HOME"))
            previous_ = value;
        ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
    }
    ~TrashHome() {
        if (previous_)
            ::setenv("XDG_DATA_HOME", previous_->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }
    TrashHome(const TrashHome&) = delete;
    TrashHome& operator=(const TrashHome&) = delete;

private:
    std::optional<std::string> previous_;
};

} // namespace tamrel::test
