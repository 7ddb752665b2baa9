// The timeline, evidence and connections screens over a generated library of 450 files in one
// folder (a fifth of them with text): long enough to page, to cite twelve files and to cap the
// focus picker. The library is a second application of its own, so the fixture stays as it is.

#include "ChildLaunch.h"
#include "ScreenScene.h"
#include "integration/SystemColorScheme.h"
#include "model/AppModel.h"
#include "window/TamrelRuntime.h"

#include <QQuickItem>
#include <QTemporaryDir>
#include <memory>

namespace tamrel::bench {

namespace {

constexpr std::int64_t kWorkspaceFiles = 450;

struct WorkspaceLaunch {
    QTemporaryDir root;
    std::unique_ptr<TamrelRuntime> runtime;
    QCoro::Task<> loading;

    explicit WorkspaceLaunch(const SceneContext& context) {
        const FixtureLibrary library =
            makeSyntheticLibrary(root.path().toStdString(), kWorkspaceFiles);
        TamrelRuntime::Options options;
        options.model.dataDirectory = library.dataDirectory;
        options.model.automaticallyScan = false;
        options.colorScheme = std::make_unique<FixedColorScheme>(ColorScheme::light);
        runtime = std::make_unique<TamrelRuntime>(std::move(options));
        AppModel& model = runtime->model();
        model.settings()->setThemeChoice(context.model.settings()->themeChoice());
        model.settings()->setAppearance(context.model.settings()->appearance());
        loading = model.refresh();
        if (!runtime->openMainWindow()) {
            runtime.reset();
            return;
        }
        runtime->mainWindow()->resize(context.window.size());
        context.waitFor([&] { return !model.files()->empty(); });
    }

    QQuickWindow* window() const { return runtime ? runtime->mainWindow() : nullptr; }

    // Shows `section` and answers its screen's controller once it is there.
    QObject* show(const SceneContext& context, AppSection section, const char* controller) {
        if (!runtime)
            return nullptr;
        runtime->model().setSection(section);
        QObject* found = nullptr;
        context.waitFor([&] {
            found = findNamed(window()->contentItem(), QString::fromLatin1(controller));
            return found != nullptr;
        });
        return found;
    }
};

std::unique_ptr<WorkspaceLaunch> workspace;

ScreenScene workspaceScene(std::string name, std::function<void(SceneContext&)> prepare) {
    return {.name = std::move(name),
            .prepare =
                [prepare = std::move(prepare)](SceneContext& context) {
                    workspace = std::make_unique<WorkspaceLaunch>(context);
                    prepare(context);
                },
            .finish = [](SceneContext&) { workspace.reset(); },
            .capture = [](SceneContext&) -> QQuickWindow* {
                return workspace ? workspace->window() : nullptr;
            }};
}

// Waits until `controller` reports `value` for `property` (an enumeration's number).
void waitForState(const SceneContext& context, QObject* controller, const char* property,
                  int value) {
    if (controller)
        context.waitFor([&] { return controller->property(property).toInt() == value; });
}

void askEvidence(QObject* evidence, const char* question) {
    if (!evidence)
        return;
    evidence->setProperty("question", QString::fromUtf8(question));
    QMetaObject::invokeMethod(evidence, "findEvidence");
}

const SceneRegistration workspaceScenes{{
    workspaceScene("timeline",
                   [](SceneContext& context) {
                       QObject* timeline =
                           workspace->show(context, AppSection::timeline, "timeline-controller");
                       waitForState(context, timeline, "state", 2); // listing
                   }),
    workspaceScene("timeline-indexed",
                   [](SceneContext& context) {
                       QObject* timeline =
                           workspace->show(context, AppSection::timeline, "timeline-controller");
                       if (timeline)
                           timeline->setProperty("event", 2);
                       waitForState(context, timeline, "state", 2);
                   }),
    workspaceScene("evidence",
                   [](SceneContext& context) {
                       QObject* evidence =
                           workspace->show(context, AppSection::search, "evidence-controller");
                       if (evidence)
                           context.waitFor([&] {
                               return evidence->property("countText").toString() !=
                                      QStringLiteral("0 files with indexed text");
                           });
                   }),
    workspaceScene("evidence-results",
                   [](SceneContext& context) {
                       QObject* evidence =
                           workspace->show(context, AppSection::search, "evidence-controller");
                       askEvidence(evidence, "generated text");
                       waitForState(context, evidence, "state", 3); // results
                       if (evidence)
                           QMetaObject::invokeMethod(evidence, "inspect", Q_ARG(int, 0));
                   }),
    workspaceScene("evidence-none",
                   [](SceneContext& context) {
                       QObject* evidence =
                           workspace->show(context, AppSection::search, "evidence-controller");
                       askEvidence(evidence, "zebra crossing");
                       waitForState(context, evidence, "state", 2); // no evidence
                   }),
    workspaceScene("connections",
                   [](SceneContext& context) {
                       QObject* connections =
                           workspace->show(context, AppSection::graph, "connections-controller");
                       if (connections)
                           context.waitFor(
                               [&] { return connections->property("hasFocus").toBool(); });
                   }),
}};

} // namespace

} // namespace tamrel::bench
