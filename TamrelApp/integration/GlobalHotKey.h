#pragma once

#include "integration/HotKeyBackend.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace tamrel {

// The one system-wide key that summons Quick Search. Holds at most one registration; every
// register call first returns to "off", so registering the same choice again re-registers it.
// Main thread only.
class GlobalHotKey {
public:
    enum class State {
        off,         // no key, no handler
        handlerOnly, // the key was refused after the handler went in
        registered,  // handler and key
    };

    // X modifier masks of the two combinations.
    static constexpr std::uint16_t kControlShift = 0x0004 | 0x0001; // Control, Shift
    static constexpr std::uint16_t kControlAlt = 0x0004 | 0x0008;   // Control, Mod1 (Alt)

    explicit GlobalHotKey(std::unique_ptr<HotKeyBackend> backend);
    ~GlobalHotKey();
    GlobalHotKey(const GlobalHotKey&) = delete;
    GlobalHotKey& operator=(const GlobalHotKey&) = delete;

    // Registers the combination of `choice` ("controlOptionSpace": Ctrl+Alt+Space; "disabled":
    // none; anything else: Ctrl+Shift+Space) to run `action` on the main thread, after the press
    // was handled. True when registered or disabled; false when refused or unavailable.
    bool registerChoice(const QString& choice, std::function<void()> action);

    // The modifiers a choice registers.
    static std::uint16_t modifiersFor(const QString& choice);

    State state() const { return state_; }
    bool isAvailable() const { return backend_->isAvailable(); }

private:
    void returnToOff();

    std::unique_ptr<HotKeyBackend> backend_;
    std::shared_ptr<std::function<void()>> action_;
    State state_ = State::off;
};

} // namespace tamrel
