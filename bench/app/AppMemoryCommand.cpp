// tamrel-bench app-memory [--files N]: the memory of the running application over an index of N
// generated files (100,000 unless told). A fresh process opens the main window as a launch does,
// shows the files section, presents the library in each of its four orderings and then reads
// its own resident size, printing
//   {"files": N, "shown": S, "rss_mb": R, "peak_rss_mb": P}
// rss_mb is the resident size with the library screen open, peak_rss_mb the highest it reached.

#include "BenchCommand.h"
#include "ChildLaunch.h"
#include "FixtureLibrary.h"
#include "model/AppModel.h"
#include "screens/library/LibraryController.h"

#include <QFile>
#include <QQuickItem>
#include <QTemporaryDir>
#include <iostream>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace tamrel::bench {

namespace {

// A field of /proc/self/status in megabytes (10^6 bytes).
double statusMegabytes(const QByteArray& field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').front().toDouble() * 1024 / 1e6;
    return 0;
}

int runAppMemoryLaunch(const std::vector<std::string>& args) {
    ChildApplication child(args, "usage: app-memory-launch --data-dir DIR");
    TamrelRuntime& runtime = child.runtime();
    AppModel& model = runtime.model();
    if (!waitForEvents([&] { return model.files() && !model.files()->empty(); }, 120))
        throw std::runtime_error("the library did not load");
    model.setSection(AppSection::files);
    QObject* screen = nullptr;
    const auto presented = [&] {
        screen =
            findNamed(runtime.mainWindow()->contentItem(), QStringLiteral("library-controller"));
        return screen &&
               screen->property("contentState").value<LibraryController::ContentState>() ==
                   LibraryController::Files &&
               screen->property("hasCurrentFilters").toBool();
    };
    for (const char* ordering : {"Name", "Largest first", "Kind", "Recently modified"}) {
        if (screen)
            screen->setProperty("ordering", QString::fromUtf8(ordering));
        if (!waitForEvents(presented, 120))
            throw std::runtime_error("the library screen showed no files");
    }
    waitForEvents([] { return false; }, 1); // frames drawn, thumbnails asked for
    std::cout << nlohmann::json{{"shown", model.files()->size()},
                                {"rss_mb", statusMegabytes("VmRSS")},
                                {"peak_rss_mb", statusMegabytes("VmHWM")}}
                     .dump()
              << std::endl;
    return 0;
}

nlohmann::json launchAppMemory(const std::string& dataDirectory) {
    const std::string output = launchChild("app-memory-launch", dataDirectory);
    const auto line = output.find("{\"peak_rss_mb\"");
    if (line == std::string::npos)
        throw std::runtime_error("the application reported no memory");
    return nlohmann::json::parse(output.substr(line, output.find('\n', line) - line));
}

int runAppMemory(const std::vector<std::string>& args) {
    std::int64_t files = 100'000;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--files" && i + 1 < args.size())
            files = std::stoll(args[++i]);
        else
            throw std::invalid_argument("usage: app-memory [--files N]");
    }
    QTemporaryDir root;
    const FixtureLibrary library = makeSyntheticLibrary(root.path().toStdString(), files);
    nlohmann::json result = launchAppMemory(library.dataDirectory);
    result["files"] = files;
    std::cout << result.dump() << std::endl;
    return 0;
}

const BenchRegistration appMemoryRegistration{"app-memory", {"[--files N]", &runAppMemory}};
const BenchRegistration appMemoryLaunchRegistration{
    "app-memory-launch", {"--data-dir DIR (one launch, used by app-memory)", &runAppMemoryLaunch}};

} // namespace

} // namespace tamrel::bench
