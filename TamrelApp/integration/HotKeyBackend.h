#pragma once

#include <QString>
#include <cstdint>
#include <functional>

namespace tamrel {

// The desktop's system-wide key registration: a press handler, and one key combination (Space
// with the given X modifier mask) whose presses reach it. The desktop may answer a registration
// later (a portal asks the user, say), so the answer arrives through a callback.
class HotKeyBackend {
public:
    enum class Outcome {
        registered,  // the key reaches the handler
        refused,     // another program holds the combination
        unavailable, // the desktop offers no system-wide keys
    };
    // `trigger`: the key as the desktop describes it (it may choose another than the one asked
    // for); empty where the desktop binds exactly the combination asked for and says nothing.
    using Answer = std::function<void(Outcome outcome, const QString& trigger)>;

    virtual ~HotKeyBackend() = default;

    // False where the desktop is known to offer no system-wide keys (no X11 display). A backend
    // that learns it only by asking says so in its answer.
    virtual bool isAvailable() const = 0;
    // `onPress` runs on the main thread for each press of the registered key.
    virtual bool installHandler(std::function<void()> onPress) = 0;
    virtual void removeHandler() = 0;
    // Asks for the combination. `answer` runs once on the main thread, possibly before this call
    // returns, unless `unregisterKey` comes first: then it never runs.
    virtual void registerKey(std::uint16_t modifiers, Answer answer) = 0;
    virtual void unregisterKey() = 0;
};

} // namespace tamrel
