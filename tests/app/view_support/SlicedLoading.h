#pragma once

#include <QQmlIncubationController>

namespace tamrel::test {

// Makes the engine's asynchronous objects one slice at a time, when the test asks: the window
// makes its pages through an asynchronous loader, a slice at a time, and a page's layouts must
// hold whatever order its parts arrive in.
class OneSliceAtATime : public QQmlIncubationController {
public:
    // False when nothing is left to make.
    bool makeSlice() {
        if (incubatingObjectCount() == 0)
            return false;
        incubateFor(0);
        return true;
    }
};

} // namespace tamrel::test
