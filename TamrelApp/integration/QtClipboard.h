#pragma once

#include "model/Clipboard.h"

namespace tamrel {

// The desktop clipboard through Qt. Main thread only.
class QtClipboard final : public Clipboard {
public:
    bool writeText(const std::string& text) override;
};

} // namespace tamrel
