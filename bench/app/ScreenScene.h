#pragma once

#include "FixtureLibrary.h"

#include <QQuickWindow>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace tamrel {
class AppModel;
class TamrelRuntime;
} // namespace tamrel

namespace tamrel::bench {

// Lets a picture show indexing in progress without the library changing: once `standIn` is set,
// the model's folder scans read nothing, and while `hold` is set they wait (until cleared, or until
// the model stops them).
struct ScanGate {
    std::atomic<bool> standIn{false};
    std::atomic<bool> hold{false};
    // While standing in, each scan reports this many unreadable items as its notices.
    std::atomic<int> notices{0};
    // While set, the cleanup workspace's scan looks at its first image slowly and waits at the
    // next one, so a picture shows a scan under way with what it found before.
    std::atomic<bool> holdCleanup{false};
    std::atomic<int> cleanupImagesSeen{0};
};

struct SceneContext {
    TamrelRuntime& runtime;
    AppModel& model;
    QQuickWindow& window;
    const FixtureLibrary& library;
    ScanGate& scans;

    // Runs the event loop until `done` holds or `seconds` pass; answers whether it held.
    bool waitFor(const std::function<bool()>& done, double seconds = 10) const;
};

// One picture of the main window. `prepare` puts the window into the state to show (it starts on
// the home page with nothing open); `finish`, when set, undoes what must not leak into the next
// scene. `width` and `height`, when not 0, size the main window for this picture only; `capture`,
// when set, names another window to draw (a panel, or the window of a second library).
struct ScreenScene {
    std::string name;
    std::function<void(SceneContext&)> prepare;
    std::function<void(SceneContext&)> finish = {};
    int width = 0;
    int height = 0;
    std::function<QQuickWindow*(SceneContext&)> capture = {};
};

// Every scene, in the order they are drawn. A screen adds its own from its own file:
//   static const tamrel::bench::SceneRegistration scenes{{{"library-grid", prepare}, …}};
std::vector<ScreenScene>& screenScenes();

struct SceneRegistration {
    explicit SceneRegistration(std::vector<ScreenScene> scenes) {
        for (ScreenScene& scene : scenes)
            screenScenes().push_back(std::move(scene));
    }
};

} // namespace tamrel::bench
