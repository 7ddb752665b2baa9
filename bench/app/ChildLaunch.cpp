/*
 * Runs a bench command in a fresh process and gives its caller what that process printed.
 * launchChild starts this same executable again with a data folder; in the new process
 * ChildApplication brings up the application offscreen over that folder. The command then drives
 * it with waitForEvents, which keeps the Qt event loop turning, and findNamed, which looks up
 * objects in the window.
 */
#include "ChildLaunch.h"

#include "integration/SystemColorScheme.h"
#include "model/AppModel.h"
#include "window/TamrelApplication.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QQuickItem>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace tamrel::bench {

std::string launchChild(const char* command, const std::string& dataDirectory,
                        const std::vector<std::string>& extra) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        throw std::runtime_error("could not open a pipe");
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        // These pointers borrow from the caller's strings, which stay alive until execv replaces
        // the process. execv needs the closing null.
        std::vector<const char*> arguments = {"tamrel-bench", command, "--data-dir",
                                              dataDirectory.c_str()};
        for (const std::string& argument : extra)
            arguments.push_back(argument.c_str());
        arguments.push_back(nullptr);
        ::execv("/proc/self/exe", const_cast<char* const*>(arguments.data()));
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    // The parent's write end is closed by now, or read would never report the end. Reading to the
    // end before waitpid matters too: a child blocked on a full pipe would never exit.
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return output;
}

namespace {

std::string dataDirectoryArgument(const std::vector<std::string>& args, const char* usage) {
    // Exactly two arguments pass, so a command with options of its own takes them out first.
    if (args.size() != 2 || args[0] != "--data-dir")
        throw std::invalid_argument(usage);
    return args[1];
}

} // namespace

ChildApplication::ChildApplication(const std::vector<std::string>& args, const char* usage) {
    const std::string dataDirectory = dataDirectoryArgument(args, usage);
    // Both variables must be set before Qt starts, as QApplication picks its platform plugin while
    // it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    application_ = std::make_unique<QApplication>(argc_, argv_);
    prepareTamrelApplication();
    TamrelRuntime::Options options;
    options.model.dataDirectory = dataDirectory;
    options.model.automaticallyScan = false;
    options.colorScheme = std::make_unique<FixedColorScheme>(ColorScheme::light);
    runtime_ = std::make_unique<TamrelRuntime>(std::move(options));
    loading_ = runtime_->model().refresh();
    if (!runtime_->openMainWindow())
        throw std::runtime_error("the main window did not load");
}

// Depth first, the root included; the first match wins, and null means no match or a null root.
QObject* findNamed(QObject* root, const QString& name) {
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QObject* child : root->children())
        if (QObject* found = findNamed(child, name))
            return found;
    // An item is usually an object child of its visual parent too, already walked above: only
    // the others are walked here, so each subtree is visited once per level, not twice.
    if (auto* item = qobject_cast<QQuickItem*>(root))
        for (QQuickItem* child : item->childItems())
            if (child->parent() != item)
                if (QObject* found = findNamed(child, name))
                    return found;
    return nullptr;
}

// The condition is tested before the deadline, so one that already holds succeeds even with 0
// seconds. One that is always false makes a pause: 0.3 gives 300 ms of event handling, then false.
bool waitForEvents(const std::function<bool()>& done, double seconds) {
    QDeadlineTimer deadline(static_cast<qint64>(seconds * 1000));
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace tamrel::bench
