#pragma once

#include "model/Pasteboard.h"

namespace tamrel {

// The desktop clipboard through Qt. Main thread only.
class QtPasteboard final : public Pasteboard {
public:
    bool writeText(const std::string& text) override;
};

} // namespace tamrel
