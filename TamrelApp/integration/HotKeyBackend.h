#pragma once

#include <cstdint>
#include <functional>

namespace tamrel {

// The desktop's system-wide key registration: a press handler, and one key combination (Space
// with the given X modifier mask) whose presses reach it.
class HotKeyBackend {
public:
    virtual ~HotKeyBackend() = default;

    // False where the desktop offers no system-wide keys (no X11 display).
    virtual bool isAvailable() const = 0;
    // `onPress` runs on the main thread for each press of the registered key.
    virtual bool installHandler(std::function<void()> onPress) = 0;
    virtual void removeHandler() = 0;
    // False when the combination cannot be had (another program holds it, say).
    virtual bool registerKey(std::uint16_t modifiers) = 0;
    virtual void unregisterKey() = 0;
};

} // namespace tamrel
