#pragma once

#include "window/TamrelRuntime.h"

#include <QApplication>
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tamrel::bench {

// Runs this program again as `tamrel-bench COMMAND --data-dir DIR [EXTRA...]` and answers what it
// wrote to its standard output: each launch of the window starts in a fresh process.
std::string launchChild(const char* command, const std::string& dataDirectory,
                        const std::vector<std::string>& extra = {});

// The launched side: an offscreen application over the data directory given as
// `--data-dir DIR`, started as the real launch starts it (light colours, no scan), with the
// library being read and the main window open. Throws `usage` for other arguments.
class ChildApplication {
public:
    ChildApplication(const std::vector<std::string>& args, const char* usage);

    QApplication& application() { return *application_; }
    TamrelRuntime& runtime() { return *runtime_; }

private:
    // Destroyed in reverse: the read of the library, then the runtime, then the application.
    int argc_ = 1;
    char name_[13] = "tamrel-bench";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> application_;
    std::unique_ptr<TamrelRuntime> runtime_;
    QCoro::Task<> loading_;
};

// The object named `name` under `root`, searching both the visual items (a Loader's page is not
// its QObject child) and the QObject children.
QObject* findNamed(QObject* root, const QString& name);

// Runs the event loop until `done` holds or `seconds` pass; answers whether it held.
bool waitForEvents(const std::function<bool()>& done, double seconds);

} // namespace tamrel::bench
