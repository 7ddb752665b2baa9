// tamrel-bench screens --out DIR [--theme minimal|lilac|midnight] [--dark] [--scene NAME]...
//                      [--width W]:
// draws every scene of the real main window offscreen over a generated library and writes
// DIR/<scene>.png, one line per picture (W: the window's width for scenes that set none):
//   {"scene": …, "file": …, "width": W, "height": H}

#include "BenchCommand.h"
#include "ChildLaunch.h"
#include "FixtureLibrary.h"
#include "ScreenScene.h"
#include "cleanup/CleanupDiscoveryMetadata.h"
#include "common/Cancelled.h"
#include "integration/SystemColorScheme.h"
#include "model/AppModel.h"
#include "model/FolderScan.h"
#include "window/TamrelApplication.h"
#include "window/TamrelRuntime.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLockFile>
#include <QQuickItem>
#include <QStyleHints>
#include <QTemporaryDir>
#include <chrono>
#include <iostream>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <thread>

namespace tamrel::bench {

std::vector<ScreenScene>& screenScenes() {
    static std::vector<ScreenScene> scenes;
    return scenes;
}

bool SceneContext::waitFor(const std::function<bool()>& done, double seconds) const {
    return waitForEvents(done, seconds);
}

namespace {

// Whether something under `root` is still on its way: a picture loading (a file's thumbnail, an
// image), or a transition or a finite animation running (a popup opening, a fade). Animations that
// loop for ever (a spinner) never finish and do not count.
bool stillMoving(QObject* root) {
    if (root->inherits("tamrel::FileThumbnailImage") && root->property("loading").toBool())
        return true;
    if (root->inherits("QQuickImageBase") &&
        root->property("status").toInt() == 2 /* Image.Loading */)
        return true;
    if (root->inherits("QQuickTransition") && root->property("running").toBool())
        return true;
    if (root->inherits("QQuickAbstractAnimation") && root->property("running").toBool() &&
        root->property("loops").toInt() != -1 /* Animation.Infinite */)
        return true;
    for (QObject* child : root->children())
        if (stillMoving(child))
            return true;
    if (auto* item = qobject_cast<QQuickItem*>(root))
        for (QQuickItem* child : item->childItems())
            if (child->parent() != item && stillMoving(child))
                return true;
    return false;
}

// Lets layout, pictures, popups and animations finish before a picture is taken: waits until
// nothing in `window` is loading or moving, then until two frames in a row come out the same
// (a fade driven by a behaviour shows no running animation), so that two runs of one scene draw
// the same picture. Gives up after `seconds` and says so.
QImage settledPicture(const SceneContext& context, QQuickWindow& window, double seconds = 20) {
    QDeadlineTimer deadline(static_cast<qint64>(seconds * 1000));
    QImage last;
    while (!deadline.hasExpired()) {
        QDeadlineTimer pause(60);
        context.waitFor([&] { return pause.hasExpired(); });
        if (stillMoving(window.contentItem())) {
            last = QImage();
            continue;
        }
        QImage picture = window.grabWindow();
        if (!last.isNull() && picture == last)
            return picture;
        last = std::move(picture);
    }
    std::cerr << "screens: the window did not settle; the picture may show it on its way\n";
    return window.grabWindow();
}

void settleScreen(const SceneContext& context) {
    settledPicture(context, context.window);
}

// Qt needs an application object; the bench has none of its own.
struct OffscreenApplication {
    int argc = 1;
    char name[13] = "tamrel-bench";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> application;

    OffscreenApplication() {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
            qputenv("QT_QUICK_BACKEND", "software");
        application = std::make_unique<QApplication>(argc, argv);
        prepareTamrelApplication();
        // A steady text cursor: a blinking one would be caught on or off.
        QGuiApplication::styleHints()->setCursorFlashTime(0);
    }
};

// What the files tell cleanup, unless the gate holds cleanup: then the first image takes long
// enough for what was found before it to be shown, and the next one waits for the gate.
CleanupMetadataSource gatedCleanupMetadata(ScanGate& gate) {
    return [&gate](const std::string& path) {
        if (gate.holdCleanup.load()) {
            if (gate.cleanupImagesSeen.fetch_add(1) == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(700));
            while (gate.holdCleanup.load() && gate.cleanupImagesSeen.load() > 1)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return CleanupDiscoveryMetadata::read(path);
    };
}

constexpr int kDefaultWidth = 1400;
constexpr int kDefaultHeight = 880;

// The file indexer, until the gate stands in for it: then a scan waits while the gate holds and
// reads nothing, so the pictures after it show the same library.
FolderScan gatedScan(ScanGate& gate) {
    // A named options object: GCC 12 at -O3 misreads the destruction of a defaulted temporary.
    const FileIndexerOptions indexerOptions;
    return
        [&gate, scan = fileIndexerScan(indexerOptions)](
            const std::string& root, IndexStore& store, const std::vector<std::string>& exclusions,
            bool includeCodeContent, const ScanProgress& progress, std::stop_token stop) {
            if (!gate.standIn.load())
                return scan(root, store, exclusions, includeCodeContent, progress, stop);
            while (gate.hold.load() && !stop.stop_requested())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (stop.stop_requested())
                throw Cancelled();
            ScanReport report;
            for (int n = 0; n < gate.notices.load(); ++n)
                report.errors.push_back(root + "/Archive/locked-" + std::to_string(n + 1) +
                                        ": Permission denied");
            return report;
        };
}

int parseWidth(const std::string& text) {
    const int width = std::stoi(text);
    if (width < 900 || width > 4000)
        throw std::invalid_argument("--width takes a whole number from 900 to 4000");
    return width;
}

int runScreens(const std::vector<std::string>& args) {
    std::string out;
    std::string theme = "minimal";
    bool dark = false;
    int defaultWidth = kDefaultWidth;
    std::set<std::string> only;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--out" && i + 1 < args.size())
            out = args[++i];
        else if (args[i] == "--theme" && i + 1 < args.size())
            theme = args[++i];
        else if (args[i] == "--dark")
            dark = true;
        else if (args[i] == "--scene" && i + 1 < args.size())
            only.insert(args[++i]);
        else if (args[i] == "--width" && i + 1 < args.size())
            defaultWidth = parseWidth(args[++i]);
        else
            throw std::invalid_argument("unknown argument " + args[i]);
    }
    if (out.empty() || (theme != "minimal" && theme != "lilac" && theme != "midnight"))
        throw std::invalid_argument(
            "usage: screens --out DIR [--theme minimal|lilac|midnight] [--dark] [--scene NAME]... "
            "[--width W]");

    OffscreenApplication offscreen;
    QDir().mkpath(QString::fromStdString(out));
    // The fixture lives at one fixed path, so that the paths the pictures show are the same in
    // every run; a run while another holds it takes a folder of its own.
    const QString fixedRoot = QDir::tempPath() + QStringLiteral("/tamrel-screens");
    QLockFile fixedRootLock(fixedRoot + QStringLiteral(".lock"));
    std::unique_ptr<QTemporaryDir> ownRoot;
    std::string rootPath;
    if (fixedRootLock.tryLock(0)) {
        QDir(fixedRoot).removeRecursively();
        QDir().mkpath(fixedRoot);
        rootPath = fixedRoot.toStdString();
    } else {
        ownRoot = std::make_unique<QTemporaryDir>();
        rootPath = ownRoot->path().toStdString();
        std::cerr << "screens: another run holds " << fixedRoot.toStdString()
                  << "; the pictures show other paths\n";
    }
    struct RemoveFixedRoot {
        QString path;
        ~RemoveFixedRoot() {
            if (!path.isEmpty())
                QDir(path).removeRecursively();
        }
    } removeFixedRoot{ownRoot ? QString() : fixedRoot};
    const FixtureLibrary library = makeFixtureLibrary(rootPath);

    ScanGate scans;
    TamrelRuntime::Options options;
    options.platform.scanFolder = gatedScan(scans);
    options.model.dataDirectory = library.dataDirectory;
    options.model.automaticallyScan = false;
    options.colorScheme = std::make_unique<FixedColorScheme>(ColorScheme::light);
    options.cleanupMetadata = gatedCleanupMetadata(scans);
    TamrelRuntime runtime(std::move(options));
    AppModel& model = runtime.model();
    model.settings()->setThemeChoice(QString::fromStdString(theme));
    model.settings()->setAppearance(dark ? QStringLiteral("dark") : QStringLiteral("light"));
    // No automatic scan (the pictures must not change while they are taken): the index the
    // fixture wrote is read once.
    auto loading = model.refresh();
    if (!runtime.openMainWindow())
        throw std::runtime_error("the main window did not load");
    QQuickWindow& window = *runtime.mainWindow();
    window.resize(defaultWidth, kDefaultHeight);
    SceneContext context{runtime, model, window, library, scans};
    if (!context.waitFor([&] { return model.files() && !model.files()->empty(); }))
        std::cerr << "screens: the fixture library did not load; pictures show an empty one\n";

    int status = 0;
    for (const ScreenScene& scene : screenScenes()) {
        if (!only.empty() && !only.contains(scene.name))
            continue;
        model.setSection(AppSection::overview);
        model.dismissError();
        window.resize(scene.width > 0 ? scene.width : defaultWidth,
                      scene.height > 0 ? scene.height : kDefaultHeight);
        settleScreen(context);
        scene.prepare(context);
        settleScreen(context);
        QQuickWindow* drawn = scene.capture ? scene.capture(context) : &window;
        const QImage picture = drawn ? settledPicture(context, *drawn) : QImage();
        const std::string file = out + "/" + scene.name + ".png";
        nlohmann::json line{{"scene", scene.name}, {"file", file}};
        if (picture.isNull() || !picture.save(QString::fromStdString(file))) {
            line["error"] = "could not draw or save the picture";
            status = 1;
        } else {
            line["width"] = picture.width();
            line["height"] = picture.height();
        }
        std::cout << line.dump() << std::endl;
        if (scene.finish)
            scene.finish(context);
    }
    return status;
}

const BenchRegistration screensRegistration{
    "screens",
    {"--out DIR [--theme minimal|lilac|midnight] [--dark] [--scene NAME]... [--width W]",
     &runScreens}};

} // namespace

} // namespace tamrel::bench
