#pragma once

#include <string>

namespace tamrel {

// The desktop's clipboard.
class Clipboard {
public:
    virtual ~Clipboard() = default;

    // Clears the clipboard and puts `text` on it as plain text; answers whether that worked.
    virtual bool writeText(const std::string& text) = 0;
};

} // namespace tamrel
