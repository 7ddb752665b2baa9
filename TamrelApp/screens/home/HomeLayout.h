#pragma once

namespace tamrel {

// How the Home screen arranges itself in the width its window offers.
struct HomeLayout {
    int libraryColumns = 3;
    int cleanupColumns = 2;
    bool sourcesBesideRecent = false; // else stacked below the recent files
    double sourcesWidth = 0;          // when beside; stacked sections take the page's width

    static HomeLayout forWidth(double width);
};

} // namespace tamrel
