/*
 * Grabs Space with chosen modifiers on the X root window and turns its key events into calls of
 * one handler. The constructor connects and looks up the keycode, and sets connection_ only when
 * both succeed. registerKey makes the grab, while installHandler has the event loop call
 * readEvents when the socket has data; a press reaches the handler only once both are in place.
 * Each matching event passes through KeyRepeatFilter, so holding the key calls the handler once.
 */
#include "integration/XcbHotKeyBackend.h"

#include <QSocketNotifier>
#include <QTimer>
#include <cstdlib>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace tamrel {
namespace {

constexpr xcb_keysym_t kSpace = 0x0020;
constexpr xcb_keysym_t kNumLock = 0xff7f;
constexpr std::uint16_t kNumLockFallback = XCB_MOD_MASK_2;

struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

// Gives 0 when no key carries the keysym. X keycodes start at 8, so 0 cannot be mistaken for a
// key.
std::uint8_t firstKeycode(xcb_key_symbols_t* symbols, xcb_keysym_t keysym) {
    Reply<xcb_keycode_t> codes(xcb_key_symbols_get_keycode(symbols, keysym));
    return codes ? codes.get()[0] : 0;
}

} // namespace

// A press at 1000 counts. Auto-repeat then sends a release and a press both stamped 1500: the
// release clears held_, but the equal stamp rejects the press and sets held_ again. After a
// release at 1800, a press at 2000 counts. released_ keeps the initial lastRelease_ of 0 from
// being taken for a real release.
bool KeyRepeatFilter::press(std::uint32_t time) {
    if (held_)
        return false;
    held_ = true;
    // An auto-repeated key comes as a release and a press with the same time stamp.
    return !(released_ && time == lastRelease_);
}

void KeyRepeatFilter::release(std::uint32_t time) {
    held_ = false;
    released_ = true;
    lastRelease_ = time;
}

XcbHotKeyBackend::XcbHotKeyBackend(const QByteArray& display) {
    int screenNumber = 0;
    xcb_connection_t* connection =
        xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Walks to the display's default screen; rem reaches 0 if the server lists fewer screens than
    // that number needs.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0) {
        xcb_disconnect(connection);
        return;
    }
    root_ = screens.data->root;
    symbols_ = xcb_key_symbols_alloc(connection);
    keycode_ = firstKeycode(symbols_, kSpace);
    if (keycode_ == 0) {
        xcb_key_symbols_free(symbols_);
        symbols_ = nullptr;
        xcb_disconnect(connection);
        return;
    }
    // Set last, so isAvailable() is true only with a root window and a keycode to grab.
    connection_ = connection;
}

XcbHotKeyBackend::~XcbHotKeyBackend() {
    // Must come first: releasing the grab still needs both the key symbols and the connection.
    unregisterKey();
    removeHandler();
    if (symbols_)
        xcb_key_symbols_free(symbols_);
    if (connection_)
        xcb_disconnect(connection_);
}

bool XcbHotKeyBackend::installHandler(std::function<void()> onPress) {
    if (!connection_)
        return false;
    onPress_ = std::move(onPress);
    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_),
                                                  QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readEvents(); });
    return true;
}

void XcbHotKeyBackend::removeHandler() {
    notifier_.reset();
    onPress_ = nullptr;
}

// The modifier map is a flat table with perModifier keycodes for each of eight modifiers. With 4
// per modifier, Num Lock at index 17 belongs to modifier 4, which gives the mask 1 << 4 = 16, or
// Mod2. Callers must have checked connection_.
std::uint16_t XcbHotKeyBackend::numLockMask() const {
    const std::uint8_t numLock = firstKeycode(symbols_, kNumLock);
    Reply<xcb_get_modifier_mapping_reply_t> mapping(xcb_get_modifier_mapping_reply(
        connection_, xcb_get_modifier_mapping(connection_), nullptr));
    if (!mapping || numLock == 0)
        return kNumLockFallback;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mapping.get());
    const int perModifier = mapping->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8; ++modifier)
        for (int i = 0; i < perModifier; ++i)
            if (codes[modifier * perModifier + i] == numLock)
                return static_cast<std::uint16_t>(1u << modifier);
    return kNumLockFallback;
}

void XcbHotKeyBackend::registerKey(std::uint16_t modifiers, Answer answer) {
    // The X server answers at once: the grab is checked before this call returns.
    if (!connection_)
        answer(Outcome::unavailable, {});
    else
        answer(grab(modifiers) ? Outcome::registered : Outcome::refused, {});
}

bool XcbHotKeyBackend::grab(std::uint16_t modifiers) {
    // Drops the previous combination first, since modifiers_ remembers just one. After a refusal
    // no key is grabbed.
    unregisterKey();
    const std::uint16_t numLock = numLockMask();
    // A grab matches the exact modifier state, so each lock combination needs its own. With
    // Control (4) and Num Lock on Mod2 (16), the masks are 4, 6, 20 and 22.
    const std::uint16_t variants[] = {0, XCB_MOD_MASK_LOCK, numLock,
                                      static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | numLock)};
    std::vector<xcb_void_cookie_t> cookies;
    // All four requests go out before any answer is awaited, which spares a wait per grab.
    for (std::uint16_t variant : variants)
        cookies.push_back(xcb_grab_key_checked(connection_, 1, root_, modifiers | variant, keycode_,
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    bool refused = false;
    for (xcb_void_cookie_t cookie : cookies) {
        // BadAccess: another client holds the combination.
        Reply<xcb_generic_error_t> error(xcb_request_check(connection_, cookie));
        refused |= error != nullptr;
    }
    // Some variants may have been granted, so all four are released; otherwise the key would work
    // only in certain lock states.
    if (refused) {
        for (std::uint16_t variant : variants)
            xcb_ungrab_key(connection_, keycode_, root_, modifiers | variant);
        xcb_flush(connection_);
        return false;
    }
    modifiers_ = modifiers;
    grabbed_ = true;
    // Replies were read above; events that came with them wait in the connection's buffer.
    if (notifier_)
        QTimer::singleShot(0, notifier_.get(), [this] { readEvents(); });
    return true;
}

void XcbHotKeyBackend::unregisterKey() {
    if (!grabbed_ || !connection_)
        return;
    const std::uint16_t numLock = numLockMask();
    for (std::uint16_t variant : {std::uint16_t{0}, std::uint16_t{XCB_MOD_MASK_LOCK}, numLock,
                                  static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | numLock)})
        xcb_ungrab_key(connection_, keycode_, root_, modifiers_ | variant);
    // Ungrab requests have no reply to wait for, so they must be flushed to leave the output
    // buffer now.
    xcb_flush(connection_);
    grabbed_ = false;
}

void XcbHotKeyBackend::readEvents() {
    if (!connection_)
        return;
    // Drains the whole queue, because events already in xcb's buffer no longer make the socket
    // readable and would not wake the notifier.
    while (Reply<xcb_generic_event_t> event{xcb_poll_for_event(connection_)}) {
        // The top bit only marks events sent by another client; masking it leaves the type.
        const std::uint8_t type = event->response_type & 0x7f;
        if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
            continue;
        const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event.get());
        if (!grabbed_ || key->detail != keycode_)
            continue;
        if (type == XCB_KEY_RELEASE) {
            // Releases call nothing but must reach the filter, or held_ would block the next
            // press.
            repeat_.release(key->time);
        } else if (repeat_.press(key->time) && onPress_) {
            onPress_();
        }
    }
}

} // namespace tamrel
