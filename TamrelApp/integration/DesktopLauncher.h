#pragma once

#include <QString>
#include <QUrl>
#include <functional>

namespace tamrel {

// How the desktop's launcher took a request to open a URL.
struct LaunchResult {
    enum Outcome { opened, noLauncher, failed };
    Outcome outcome = opened;
    // The launcher's program name and exit status, when it failed.
    QString launcher;
    int status = 0;
};

// Hands `url` to the desktop's launcher (`xdg-open`, else `gio open`), never through a shell, and
// calls `done` on the main thread once it has ended. A launcher that starts is not enough: one
// that finds no application exits with a failure status, and the desktop shows nothing of it.
// Without either program Qt's own launcher is tried, and its refusal is `noLauncher`.
void launchWithDesktop(const QUrl& url, std::function<void(const LaunchResult&)> done);

using Launcher = std::function<void(const QUrl&, std::function<void(const LaunchResult&)>)>;

// The launcher an opener made without one of its own uses: `launchWithDesktop`, unless the host
// opens files its own way (a test that records what would open, through Qt's URL handlers).
Launcher defaultLauncher();
void setDefaultLauncher(Launcher launcher);

} // namespace tamrel
