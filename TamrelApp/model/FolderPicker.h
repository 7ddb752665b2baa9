#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tamrel {

// The desktop's folder chooser.
class FolderPicker {
public:
    struct Request {
        std::string title;
        std::string message;
        std::string prompt;
        std::optional<std::string> initialPath;
    };

    virtual ~FolderPicker() = default;

    // Shows the chooser for one folder and returns at once. `completion` runs later on the main
    // thread, exactly once, with the chosen folder paths, or nothing when the user cancelled.
    // The function returned closes this chooser unanswered, for a caller whose question no longer
    // stands (its completion then runs with nothing); after the answer it does nothing.
    virtual std::function<void()>
    present(const Request& request,
            std::function<void(std::optional<std::vector<std::string>>)> completion) = 0;
};

} // namespace tamrel
