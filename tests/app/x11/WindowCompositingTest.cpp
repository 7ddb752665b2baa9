// Whether windows are composited follows the owner of the screen's compositing-manager
// selection: the window manager of these tests composites nothing, and a client that takes the
// selection, as a compositing manager does, changes the answer until it goes.
#include "integration/WindowCompositing.h"

#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <xcb/xcb.h>

namespace tamrel::test {
namespace {

TEST(WindowCompositing, FollowsTheOwnerOfTheScreensCompositingSelection) {
    EXPECT_FALSE(windowsAreComposited()) << "openbox alone composites nothing";

    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    ASSERT_EQ(xcb_connection_has_error(connection), 0);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t owner = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, owner, screens.data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const std::string name = "_NET_WM_CM_S" + std::to_string(screenNumber);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.data()),
            nullptr),
        &std::free);
    ASSERT_NE(atom, nullptr);
    xcb_set_selection_owner(connection, owner, atom->atom, XCB_CURRENT_TIME);
    xcb_flush(connection);
    EXPECT_TRUE(QTest::qWaitFor([] { return windowsAreComposited(); }));

    xcb_disconnect(connection); // the selection goes with its owner
    EXPECT_TRUE(QTest::qWaitFor([] { return !windowsAreComposited(); }));
}

} // namespace
} // namespace tamrel::test
