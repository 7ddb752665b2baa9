// tamrel-bench workspaces [--records N]: how long the timeline, connections and evidence screens
// take over an index of N generated files (1,000,000 unless told; a sixth of them with text). The
// application runs offscreen as a launch does and prints
//   {"records": N, "timeline_cold_ms": …, "timeline_ms": …, "connections_ms": …,
//    "evidence_ms": …, "timeline_order_ms": …, "texts": T}
// timeline_cold_ms: from opening the timeline to its first page listed; timeline_ms: from
// choosing another date to its first page listed; connections_ms: one derivation of a focus
// file's links and picker in the middle of the library; evidence_ms: from asking a question whose
// word only a few texts hold to its answer shown (a walk over every text). timeline_order_ms is
// the ordering alone on this thread: the screens' work runs at utility priority, which a busy
// machine serves last.

#include "BenchCommand.h"
#include "ChildLaunch.h"
#include "FixtureLibrary.h"
#include "model/AppModel.h"
#include "model/AppProjects.h"
#include "screens/connections/ConnectionsPresentation.h"
#include "screens/timeline/TimelinePresentation.h"

#include <QElapsedTimer>
#include <QQuickItem>
#include <QTemporaryDir>
#include <iostream>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace tamrel::bench {

namespace {

constexpr const char* kUsage = "usage: workspaces [--records N]";

double elapsedMilliseconds(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

QObject* waitForController(TamrelRuntime& runtime, const char* name) {
    QObject* found = nullptr;
    waitForEvents(
        [&] {
            found = findNamed(runtime.mainWindow()->contentItem(), QString::fromLatin1(name));
            return found != nullptr;
        },
        60);
    if (!found)
        throw std::runtime_error(std::string("the screen did not open: ") + name);
    return found;
}

void waitForWorkspaceState(QObject* controller, std::initializer_list<int> states,
                           const char* what) {
    const bool reached = waitForEvents(
        [&] {
            const int state = controller->property("state").toInt();
            return std::find(states.begin(), states.end(), state) != states.end();
        },
        600);
    if (!reached)
        throw std::runtime_error(std::string("no answer from the ") + what);
}

int runWorkspaces(const std::vector<std::string>& args) {
    std::int64_t records = 1'000'000;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--records" && i + 1 < args.size())
            records = std::stoll(args[++i]);
        else
            throw std::invalid_argument(kUsage);
    }
    if (records < 1)
        throw std::invalid_argument(kUsage);
    QTemporaryDir root;
    const FixtureLibrary library = makeSyntheticLibrary(root.path().toStdString(), records);
    ChildApplication child({"--data-dir", library.dataDirectory}, kUsage);
    TamrelRuntime& runtime = child.runtime();
    AppModel& model = runtime.model();
    if (!waitForEvents([&] { return !model.files()->empty(); }, 600))
        throw std::runtime_error("the library did not load");
    const SharedLibrary files = model.files();
    nlohmann::json result{{"records", files->size()}};

    // The timeline: its states are no library, loading and listing (2).
    QElapsedTimer timer;
    timer.start();
    model.setSection(AppSection::timeline);
    QObject* timeline = waitForController(runtime, "timeline-controller");
    waitForWorkspaceState(timeline, {2}, "timeline");
    result["timeline_cold_ms"] = elapsedMilliseconds(timer);
    timer.restart();
    timeline->setProperty("event", 1);
    waitForWorkspaceState(timeline, {2}, "timeline");
    result["timeline_ms"] = elapsedMilliseconds(timer);
    timer.restart();
    const std::vector<std::uint32_t> order = orderTimeline(*files, TimelineEvent::indexed, {});
    result["timeline_order_ms"] = elapsedMilliseconds(timer);
    if (order.size() != files->size())
        throw std::runtime_error("the timeline lost files");

    // Connections: the derivation itself, for a file in the middle with two projects.
    const std::string focus = (*files)[files->size() / 2].path;
    std::vector<ProjectSpace> spaces = {
        {"1", "Launch", {focus, (*files)[0].path}},
        {"2", "Archive", {(*files)[files->size() - 1].path, focus}}};
    timer.restart();
    const ConnectionsPresentation connections =
        makeConnections(*files, spaces, focus, QString(), {});
    result["connections_ms"] = elapsedMilliseconds(timer);
    if (!connections.focus)
        throw std::runtime_error("connections found no focus");

    // Evidence: states suggestion, searching, no evidence (2) and results (3).
    std::int64_t texts = 0;
    for (const LibraryRecord& record : *files)
        texts += record.hasText() ? 1 : 0;
    result["texts"] = texts;
    model.setSection(AppSection::search);
    QObject* evidence = waitForController(runtime, "evidence-controller");
    waitForEvents([&] { return evidence->property("countText").toString().front() != u'0'; }, 600);
    evidence->setProperty("question", QStringLiteral("4242"));
    timer.restart();
    QMetaObject::invokeMethod(evidence, "findEvidence");
    waitForWorkspaceState(evidence, {2, 3}, "evidence search");
    result["evidence_ms"] = elapsedMilliseconds(timer);

    std::cout << result.dump() << std::endl;
    return 0;
}

const BenchRegistration workspacesRegistration{"workspaces", {"[--records N]", &runWorkspaces}};

} // namespace

} // namespace tamrel::bench
