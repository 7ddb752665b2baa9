#pragma once

#include "integration/HotKeyBackend.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace tamrel {

// The one system-wide key that summons Quick Search. Holds at most one registration; every
// register call first returns to "off", so registering the same choice again re-registers it.
// The desktop may answer a registration later; an answer to a registration that was replaced
// in the meantime is dropped. Main thread only.
class GlobalHotKey {
public:
    enum class State {
        off,         // no key, no handler
        handlerOnly, // the key was refused or is unavailable after the handler went in
        pending,     // handler in, the desktop has not answered yet
        registered,  // handler and key
    };

    enum class Result {
        done,        // registered, or the choice was "disabled"
        refused,     // the combination is held by another program
        unavailable, // the desktop offers no system-wide keys
    };
    using Settled = std::function<void(Result)>;

    // X modifier masks of the two combinations.
    static constexpr std::uint16_t kControlShift = 0x0004 | 0x0001; // Control, Shift
    static constexpr std::uint16_t kControlAlt = 0x0004 | 0x0008;   // Control, Mod1 (Alt)

    // The choices the settings offer, in their order: the stored value, the text the settings
    // show for it, and the modifiers registered (none for "disabled"). Registration reads this
    // same table, so what the settings say is what is registered.
    struct Choice {
        const char* value;
        const char* label;
        std::uint16_t modifiers;
        bool registers;
    };
    static constexpr std::array<Choice, 3> kChoices = {{
        {"commandShiftSpace", "Ctrl+Shift+Space", kControlShift, true},
        {"controlOptionSpace", "Ctrl+Alt+Space", kControlAlt, true},
        {"disabled", "Disabled", 0, false},
    }};

    explicit GlobalHotKey(std::unique_ptr<HotKeyBackend> backend);
    ~GlobalHotKey();
    GlobalHotKey(const GlobalHotKey&) = delete;
    GlobalHotKey& operator=(const GlobalHotKey&) = delete;

    // Registers the combination of `choice` ("controlOptionSpace": Ctrl+Alt+Space; "disabled":
    // none; anything else: Ctrl+Shift+Space) to run `action` on the main thread, after the press
    // was handled. `settled` runs once with the outcome, possibly before this call returns;
    // never when another register call replaced this one first.
    void registerChoice(const QString& choice, std::function<void()> action, Settled settled);

    // The modifiers a choice registers; an unknown choice registers the first (the default).
    static std::uint16_t modifiersFor(const QString& choice);
    // The entry of `choice` in kChoices; none for a value the table does not hold.
    static const Choice* choiceFor(const QString& choice);

    State state() const { return state_; }
    bool isAvailable() const { return backend_->isAvailable(); }
    // The key as the desktop describes it while registered; empty where it says nothing.
    const QString& trigger() const { return trigger_; }

private:
    void returnToOff();

    std::unique_ptr<HotKeyBackend> backend_;
    std::shared_ptr<std::function<void()>> action_;
    State state_ = State::off;
    QString trigger_;
    // Tells an answer to the current registration from one to a replaced registration.
    std::uint32_t generation_ = 0;
    std::shared_ptr<GlobalHotKey*> self_;
};

} // namespace tamrel
