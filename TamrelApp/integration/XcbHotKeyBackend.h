#pragma once

#include "integration/HotKeyBackend.h"

#include <QByteArray>
#include <memory>

class QSocketNotifier;
struct xcb_connection_t;
struct _XCBKeySymbols;

namespace tamrel {

// Tells key presses from the X server's auto-repeat: a held key repeats as release and press
// pairs with one time stamp, which must not summon anything again until the key is let go.
class KeyRepeatFilter {
public:
    // True for a press that counts.
    bool press(std::uint32_t time);
    void release(std::uint32_t time);

private:
    bool held_ = false;
    std::uint32_t lastRelease_ = 0;
    bool released_ = false;
};

// The hot key on an X11 display: a passive grab of Space with the chosen modifiers on the root
// window (also with Caps Lock and Num Lock on, which X counts as modifiers). The backend keeps
// its own connection to the display, watched by the main event loop, so presses arrive however
// Qt itself talks to the display.
class XcbHotKeyBackend final : public HotKeyBackend {
public:
    // `display`: the X display to use; empty: $DISPLAY. Unavailable when it cannot connect.
    explicit XcbHotKeyBackend(const QByteArray& display = {});
    ~XcbHotKeyBackend() override;

    bool isAvailable() const override { return connection_ != nullptr; }
    bool installHandler(std::function<void()> onPress) override;
    void removeHandler() override;
    void registerKey(std::uint16_t modifiers, Answer answer) override;
    void unregisterKey() override;

private:
    bool grab(std::uint16_t modifiers);
    void readEvents();
    std::uint16_t numLockMask() const;
    void ungrab(std::uint16_t modifiers, int variants);

    xcb_connection_t* connection_ = nullptr;
    _XCBKeySymbols* symbols_ = nullptr;
    std::uint32_t root_ = 0;
    std::uint8_t keycode_ = 0;
    std::uint16_t modifiers_ = 0;
    bool grabbed_ = false;
    std::function<void()> onPress_;
    std::unique_ptr<QSocketNotifier> notifier_;
    KeyRepeatFilter repeat_;
};

// Registration that never succeeds: desktops that offer no system-wide keys.
class UnavailableHotKeyBackend final : public HotKeyBackend {
public:
    bool isAvailable() const override { return false; }
    bool installHandler(std::function<void()>) override { return false; }
    void removeHandler() override {}
    void registerKey(std::uint16_t, Answer answer) override { answer(Outcome::unavailable, {}); }
    void unregisterKey() override {}
};

} // namespace tamrel
