/*
 * Tries the global quick-search shortcut against a real X server, so that key grabs are granted or
 * refused by the server itself. The fixture starts a private Xvfb, each fixture test builds a
 * shortcut whose backend connects to that display, and xdotool types combinations there. Signal
 * spies then run the event loop until a press arrives or a time limit passes. Where Xvfb gives no
 * display number, the fixture's tests are skipped.
 */
#include "integration/QuickSearchShortcut.h"
#include "integration/XcbHotKeyBackend.h"

#include <QProcess>
#include <QSignalSpy>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace tamrel::test {
namespace {

// A private X server for the test, on a display number it picks itself.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int pipeFds[2];
        // Without a pipe, `pid_` stays -1 and `name_` empty: the destructor then has no child to
        // stop, and SetUp skips the test.
        if (::pipe(pipeFds) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(pipeFds[0]);
            // The write end stays open across exec, as pipe() sets no close-on-exec flag. Xvfb
            // writes its display number and a newline to it.
            const std::string fd = std::to_string(pipeFds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
                     "320x240x24", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(pipeFds[1]);
        std::string number;
        char c = 0;
        // The parent has closed its own write end, so a child that dies, or a failed exec, ends
        // this loop with an empty number instead of blocking it for good.
        while (::read(pipeFds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(pipeFds[0]);
        if (!number.empty())
            name_ = ":" + number;
    }
    ~VirtualDisplay() {
        // The guard matters: kill() with -1, the value left by a failed fork, would signal every
        // process this user may signal.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& name() const { return name_; }

    // Types `keys` (xdotool's spelling) on the display.
    bool type(const QString& keys) const {
        QProcess xdotool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // DISPLAY is changed for the child process alone; the test process keeps its own.
        environment.insert("DISPLAY", QString::fromStdString(name_));
        xdotool.setProcessEnvironment(environment);
        xdotool.start("xdotool", {"key", keys});
        // False also when xdotool is not installed or takes over five seconds.
        return xdotool.waitForFinished(5000) && xdotool.exitCode() == 0;
    }

private:
    pid_t pid_ = -1;
    std::string name_;
};

class XcbHotKeyTest : public testing::Test {
protected:
    void SetUp() override {
        if (display_.name().empty())
            GTEST_SKIP() << "this machine lacks Xvfb, or it could not start";
    }
    std::unique_ptr<QuickSearchShortcut> makeShortcut() {
        return std::make_unique<QuickSearchShortcut>(
            std::make_unique<XcbHotKeyBackend>(QByteArray::fromStdString(display_.name())));
    }
    // Outlives the locals of a test body, so the shortcuts made there are gone before the server
    // is stopped.
    VirtualDisplay display_;
};

TEST_F(XcbHotKeyTest, ARealGrabTogglesTheActionOncePerPress) {
    auto shortcut = makeShortcut();
    ASSERT_TRUE(shortcut->isAvailable());
    ASSERT_TRUE(shortcut->configure("commandShiftSpace"));
    QSignalSpy triggered(shortcut.get(), &QuickSearchShortcut::triggered);
    ASSERT_TRUE(display_.type("ctrl+shift+space"));
    ASSERT_TRUE(triggered.wait(3000));
    EXPECT_EQ(triggered.count(), 1);

    ASSERT_TRUE(display_.type("ctrl+alt+space"));
    // Here the wait must run out: half a second without a signal is the pass.
    EXPECT_FALSE(triggered.wait(500)) << "another combination";

    ASSERT_TRUE(shortcut->configure("controlOptionSpace"));
    ASSERT_TRUE(display_.type("ctrl+alt+space"));
    ASSERT_TRUE(triggered.wait(3000));
    // The spy is not cleared, so this is one press from each combination: 1 + 1.
    EXPECT_EQ(triggered.count(), 2);

    ASSERT_TRUE(shortcut->configure("disabled"));
    ASSERT_TRUE(display_.type("ctrl+alt+space"));
    EXPECT_FALSE(triggered.wait(500));
}

TEST_F(XcbHotKeyTest, AKeyHeldByAnotherClientGivesTheInUseText) {
    xcb_connection_t* other = xcb_connect(display_.name().c_str(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(other));
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(other);
    // A grab names a keycode, not a symbol, so the server's keyboard map is asked first. The list
    // is allocated and freed below.
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, 0x0020);
    ASSERT_NE(codes, nullptr);
    // Waits for the server's answer, so the grab is in force before the shortcut asks for the same
    // key.
    xcb_generic_error_t* error = xcb_request_check(
        other, xcb_grab_key_checked(other, 1, root, GlobalHotKey::kControlShift, codes[0],
                                    XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    EXPECT_EQ(error, nullptr);
    free(error);
    free(codes);
    xcb_key_symbols_free(symbols);

    auto shortcut = makeShortcut();
    // Spied on before configure(), which must emit the failure before it returns: the count is
    // read with no wait.
    QSignalSpy failed(shortcut.get(), &QuickSearchShortcut::failed);
    EXPECT_FALSE(shortcut->configure("commandShiftSpace"));
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(), QString::fromUtf8(QuickSearchShortcut::kInUseText));
    EXPECT_TRUE(shortcut->configure("controlOptionSpace")) << "the other combination is free";
    // Kept open until now because the server drops a client's grabs when its connection closes.
    xcb_disconnect(other);
}

TEST(XcbHotKeyBackendTest, NoDisplayMeansUnavailable) {
    XcbHotKeyBackend backend(QByteArray(":4093"));
    EXPECT_FALSE(backend.isAvailable());
    EXPECT_FALSE(backend.installHandler([] {}));
}

} // namespace
} // namespace tamrel::test
