#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <string>

namespace tamrel::bench {

// Runs this program again as `tamrel-bench COMMAND --data-dir DIR` and answers what it wrote to
// its standard output: each launch of the window starts in a fresh process.
std::string launchChild(const char* command, const std::string& dataDirectory);

// The object named `name` under `root`, searching both the visual items (a Loader's page is not
// its QObject child) and the QObject children.
QObject* findNamed(QObject* root, const QString& name);

// Runs the event loop until `done` holds or `seconds` pass; answers whether it held.
bool waitForEvents(const std::function<bool()>& done, double seconds);

} // namespace tamrel::bench
