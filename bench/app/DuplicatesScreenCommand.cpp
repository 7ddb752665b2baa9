// tamrel-bench duplicates-screen [--files N] [--groups G] [--photos P] [--runs R] [--root DIR]:
// times the duplicates screen over a library of N small files on disk (100,000 unless told) among
// which G groups of identical files (10,000 unless told; half of them of two files, half of three)
// and prints
//   {"files": N, "groups": G, "groups_found": G', "engine_runs": [S, …],
//    "median_engine_seconds": S, "screen_runs": [S, …], "median_screen_seconds": S,
//    "screen_minus_engine_ms": M, "median_paired_difference_ms": M,
//    "engine_cpu_runs": [S, …], "screen_cpu_runs": [S, …], "median_engine_cpu_seconds": S,
//    "median_screen_cpu_seconds": S, "frames_while_finding": F,
//    "scroll": {"frames": F, "min_fps": …, "median_fps": …, "slowest_frame_ms": …,
//               "frames_below_30_fps": N, "min_cpu_fps": …, "median_cpu_fps": …,
//               "slowest_frame_cpu_ms": …},
//    "photos": {"photos": P, "compared": C, "limited": B, "groups": N, "seconds": S,
//               "status_updates": U, "largest_status_gap_seconds": …, "longest_status": T,
//               "largest_frame_gap_seconds": …}}
// engine: the duplicate finder alone over the index's records, as `tamrel-bench duplicates`
// times it; screen: in a fresh process with the main window open offscreen on the duplicates
// section, from "Find copies" to the first drawn frame that holds the groups; the launches pace
// their frames as a 60 Hz display would (the offscreen platform alone draws far more often). Each
// of the R runs (3 unless told) times one of each, in wall time and in the processor time of every
// thread of its process (user and system); the paired difference is the median of each run's screen
// time less its engine time, which load that changes between runs disturbs less;
// frames_while_finding counts the frames the window drew meanwhile (its busy indicator turning), in
// the last run. scroll: after the last run's groups are shown, the list is scrolled from top to
// bottom in 40-pixel steps; each frame is timed from the step to the frame being drawn, in wall
// time and in processor time of the window's thread (the cpu figures, which a busy machine does not
// inflate). photos (unless P is 0; 2,000 unless told): P small photos in a library of their own,
// compared from the similar photos mode of the screen; the gaps are between the status lines the
// screen shows (from the start to the last), and between drawn frames meanwhile. With --root DIR
// the libraries are made under DIR and kept; a later run with the same DIR and counts uses them
// again (DIR/files/data is a data directory for `tamrel-bench duplicates`).

#include "BenchCommand.h"
#include "BenchFigures.h"
#include "ChildLaunch.h"
#include "FixtureLibrary.h"
#include "actions/ExactDuplicates.h"
#include "common/AtomicFile.h"
#include "common/Date.h"
#include "common/Paths.h"
#include "index/IndexStore.h"
#include "model/AppModel.h"
#include "platform/FileTimes.h"
#include "screens/duplicates/DuplicatesController.h"

#include <QColor>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <iostream>
#include <nlohmann/json.hpp>
#include <random>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tamrel::bench {

namespace {

constexpr int kWindowWidth = 1400;
constexpr int kWindowHeight = 880;
constexpr double kScrollStep = 40;

// Writes `data` to a new file without the atomic dance (which syncs every file: far too slow for
// a hundred thousand of them).
void writeDuplicateBenchFile(const std::string& path, const std::string& data) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot write " + path);
    std::size_t written = 0;
    while (written < data.size()) {
        const ssize_t count = ::write(fd, data.data() + written, data.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            ::close(fd);
            throw std::runtime_error("cannot write " + path);
        }
        written += static_cast<std::size_t>(count);
    }
    ::close(fd);
}

// The record the indexer would store for a file just written.
FileRecord duplicateBenchRecord(const std::string& path, FileKind kind, const std::string& root) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        throw std::runtime_error("cannot read " + path);
    FileRecord record;
    record.path = path;
    record.name = paths::lastComponent(path);
    record.kind = kind;
    record.size = info.st_size;
    record.modifiedAt = dateFromFileTime(info.st_mtim);
    record.createdAt = record.modifiedAt;
    record.indexedAt = static_cast<double>(std::time(nullptr));
    record.contentStatus = "Indexed";
    record.rootPath = root;
    return record;
}

// The library's marker: which counts it was made with, so a kept one is used again only when
// they match.
bool libraryIsMade(const FixtureLibrary& library, const std::string& stamp) {
    const std::string path = paths::join(library.dataDirectory, "bench-stamp");
    return ::access(path.c_str(), R_OK) == 0 && readFile(path, 1024) == stamp;
}

void markLibraryMade(const FixtureLibrary& library, const std::string& stamp) {
    writeFileAtomically(paths::join(library.dataDirectory, "bench-stamp"), stamp, 0644);
}

FixtureLibrary prepareDuplicateBenchLibrary(const std::string& root) {
    FixtureLibrary library{paths::join(root, "Documents"), paths::join(root, "data")};
    createDirectories(library.folder, 0755);
    createDirectories(library.dataDirectory, 0700);
    return library;
}

// `files` files of 100 to 4,100 bytes, so that nearly every one shares its size with another and
// is read: `groups` contents are written two or three times, every other content once. The files
// lie in folders of 500, the copies of one content far apart.
FixtureLibrary makeDuplicateFiles(const std::string& root, std::int64_t files,
                                  std::int64_t groups) {
    FixtureLibrary library = prepareDuplicateBenchLibrary(root);
    const std::string stamp = "duplicates " + std::to_string(files) + " " + std::to_string(groups);
    if (libraryIsMade(library, stamp))
        return library;
    std::vector<std::int64_t> contents;
    contents.reserve(static_cast<std::size_t>(files));
    for (std::int64_t group = 0; group < groups; ++group)
        for (int copy = 0; copy < 2 + group % 2; ++copy)
            contents.push_back(group);
    if (static_cast<std::int64_t>(contents.size()) > files)
        throw std::invalid_argument("--files is too small for that many groups");
    for (std::int64_t unique = groups; static_cast<std::int64_t>(contents.size()) < files; ++unique)
        contents.push_back(unique);
    std::mt19937_64 shuffle(35);
    std::shuffle(contents.begin(), contents.end(), shuffle);

    constexpr std::array<const char*, 4> kExtensions = {"txt", "pdf", "zip", "bin"};
    constexpr std::array<FileKind, 4> kKinds = {FileKind::document, FileKind::pdf,
                                                FileKind::archive, FileKind::other};
    IndexStore store(paths::join(library.dataDirectory, "index.sqlite"));
    std::vector<FileRecord> batch;
    for (std::size_t at = 0; at < contents.size(); ++at) {
        const auto content = static_cast<std::uint64_t>(contents[at]);
        std::mt19937_64 bytes(content * 7919 + 1);
        std::string data(100 + bytes() % 4000, '\0');
        for (char& byte : data)
            byte = static_cast<char>(bytes());
        const std::size_t variant = content % kExtensions.size();
        const std::string folder =
            paths::join(library.folder, "folder-" + std::to_string(at / 500));
        if (at % 500 == 0)
            createDirectories(folder, 0755);
        const std::string path =
            paths::join(folder, "file-" + std::to_string(at) + "." + kExtensions[variant]);
        writeDuplicateBenchFile(path, data);
        batch.push_back(duplicateBenchRecord(path, kKinds[variant], library.folder));
        if (batch.size() == 5000) {
            store.upsert(batch);
            batch.clear();
        }
    }
    store.upsert(batch);
    connectFolders(library, 1);
    markLibraryMade(library, stamp);
    return library;
}

// `count` small photos, 320 by 240, JPEG: a gradient and a few shapes each; every fifth photo is
// followed by a slightly brighter copy of itself, so the comparison has groups to find.
FixtureLibrary makeBenchPhotos(const std::string& root, int count) {
    FixtureLibrary library = prepareDuplicateBenchLibrary(root);
    const std::string stamp = "photos " + std::to_string(count);
    if (libraryIsMade(library, stamp))
        return library;
    IndexStore store(paths::join(library.dataDirectory, "index.sqlite"));
    std::vector<FileRecord> batch;
    std::mt19937 random(35);
    std::uniform_int_distribution<int> channel(0, 255);
    std::uniform_int_distribution<int> place(0, 280);
    QImage photo;
    for (int at = 0; at < count; ++at) {
        const bool lookAlike = at % 5 == 1;
        if (lookAlike) {
            QPainter painter(&photo);
            painter.fillRect(photo.rect(), QColor(255, 255, 255, 20));
        } else {
            photo = QImage(320, 240, QImage::Format_RGB32);
            QPainter painter(&photo);
            QLinearGradient gradient(0, 0, 320, 240);
            gradient.setColorAt(0, QColor(channel(random), channel(random), channel(random)));
            gradient.setColorAt(1, QColor(channel(random), channel(random), channel(random)));
            painter.fillRect(photo.rect(), gradient);
            painter.setPen(Qt::NoPen);
            for (int shape = 0; shape < 6; ++shape) {
                painter.setBrush(QColor(channel(random), channel(random), channel(random)));
                painter.drawEllipse(place(random), place(random) * 200 / 280,
                                    30 + place(random) / 4, 30 + place(random) / 4);
            }
        }
        const std::string folder = paths::join(library.folder, "album-" + std::to_string(at / 250));
        if (at % 250 == 0)
            createDirectories(folder, 0755);
        const std::string path = paths::join(folder, "photo-" + std::to_string(at) + ".jpg");
        if (!photo.save(QString::fromStdString(path), "JPEG", 85))
            throw std::runtime_error("cannot write " + path);
        batch.push_back(duplicateBenchRecord(path, FileKind::image, library.folder));
    }
    store.upsert(batch);
    connectFolders(library, 1);
    markLibraryMade(library, stamp);
    return library;
}

// Runs the event loop, sleeping while nothing happens, until `done` holds; false after `seconds`.
bool waitWhileIdle(const std::function<bool()>& done, double seconds) {
    QDeadlineTimer deadline(static_cast<qint64>(seconds * 1000));
    // Wakes the loop now and then, so the deadline is seen even when nothing else happens.
    QTimer tick;
    tick.start(50);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The window of `child` on the duplicates section, its page settled; answers the screen's
// controller.
DuplicatesController* openDuplicatesScreen(ChildApplication& child) {
    AppModel& model = child.runtime().model();
    QQuickWindow& window = *child.runtime().mainWindow();
    window.resize(kWindowWidth, kWindowHeight);
    if (!waitWhileIdle([&] { return model.files() && !model.files()->empty(); }, 120))
        throw std::runtime_error("the library did not load");
    model.setSection(AppSection::duplicates);
    DuplicatesController* screen = nullptr;
    if (!waitWhileIdle(
            [&] {
                screen = qobject_cast<DuplicatesController*>(
                    findNamed(window.contentItem(), QStringLiteral("duplicates-controller")));
                return screen != nullptr;
            },
            30))
        throw std::runtime_error("the duplicates screen did not open");
    // Two frames drawn with the screen on: whatever its opening started has landed.
    int frames = 0;
    const QMetaObject::Connection counting = QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window, [&] { ++frames; }, Qt::DirectConnection);
    window.update();
    waitWhileIdle(
        [&] {
            if (frames == 1)
                window.update();
            return frames >= 2;
        },
        30);
    QObject::disconnect(counting);
    return screen;
}

// Processor time of the whole process, every thread, user and system.
double processCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double threadCpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// How long each frame of a scroll took: from the step to its being drawn, and the processor time
// of the window's thread in between (the machine's other work does not count there).
struct ScrollFrames {
    std::vector<double> wall;
    std::vector<double> cpu;
};

// Scrolls the screen from top to bottom, one step a frame, timing each frame.
ScrollFrames scrollFrames(QQuickWindow& window) {
    QObject* scroller = findNamed(window.contentItem(), QStringLiteral("duplicates-scroller"));
    if (!scroller)
        throw std::runtime_error("the duplicates list was not found");
    int frames = 0;
    const QMetaObject::Connection counting = QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window, [&] { ++frames; }, Qt::DirectConnection);
    ScrollFrames seconds;
    // The list learns its height as it makes its rows, so the end is what it says at each step.
    double y = scroller->property("contentY").toDouble();
    while (!scroller->property("atYEnd").toBool()) {
        const double bottom = scroller->property("originY").toDouble() +
                              scroller->property("contentHeight").toDouble() +
                              scroller->property("bottomMargin").toDouble() -
                              scroller->property("height").toDouble();
        const double next = std::min(y + kScrollStep, bottom);
        if (next <= y)
            break;
        y = next;
        const int before = frames;
        const double start = monotonicSeconds();
        const double startCpu = threadCpuSeconds();
        scroller->setProperty("contentY", y);
        if (!waitWhileIdle([&] { return frames > before; }, 30))
            throw std::runtime_error("a scrolled frame was not drawn");
        seconds.wall.push_back(monotonicSeconds() - start);
        seconds.cpu.push_back(threadCpuSeconds() - startCpu);
        if (seconds.wall.size() > 100'000)
            throw std::runtime_error("the list never reached its end");
    }
    QObject::disconnect(counting);
    return seconds;
}

// The offscreen platform draws a frame 5 ms after it is asked for one, so a turning busy indicator
// is drawn some 150 times a second, taking processor time from the work it waits for. A display
// draws at most at its refresh rate: pace the frames as a 60 Hz one would.
void paceFramesAsADisplay() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_UPDATE_IDLE_TIME"))
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "16");
}

// One launch: the groups shown after "Find copies", then the scrolling.
int runDuplicatesScreenLaunch(const std::vector<std::string>& args) {
    paceFramesAsADisplay();
    ChildApplication child(args, "usage: duplicates-screen-launch --data-dir DIR");
    AppModel& model = child.runtime().model();
    QQuickWindow& window = *child.runtime().mainWindow();
    DuplicatesController* screen = openDuplicatesScreen(child);

    double shown = -1;
    double shownCpu = 0;
    int framesWhileFinding = 0;
    const QMetaObject::Connection watching = QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window,
        [&] {
            if (shown < 0)
                ++framesWhileFinding;
            if (shown < 0 && screen->groups()->rowCount() > 0) {
                shown = monotonicSeconds();
                shownCpu = processCpuSeconds();
            }
        },
        Qt::DirectConnection);
    const double startCpu = processCpuSeconds();
    const double start = monotonicSeconds();
    screen->findCopies();
    if (!waitWhileIdle(
            [&] {
                return shown >= 0 || (!model.isFindingDuplicates() && screen->groupCount() == 0);
            },
            600))
        throw std::runtime_error("the groups were not shown");
    QObject::disconnect(watching);
    if (shown < 0)
        throw std::runtime_error("no duplicates were found");
    // The rows the model holds must be drawn too: a page that failed to make them shows nothing.
    if (!findNamed(window.contentItem(), QStringLiteral("duplicate-group")))
        throw std::runtime_error("the groups were listed but not drawn");

    const ScrollFrames frames = scrollFrames(window);
    const auto rates = [](const std::vector<double>& seconds) {
        std::vector<double> fps;
        for (double each : seconds)
            fps.push_back(each > 0 ? 1 / each : 0);
        return fps;
    };
    const std::vector<double> fps = rates(frames.wall);
    const std::vector<double> cpuFps = rates(frames.cpu);
    const auto lowest = [](const std::vector<double>& values) {
        return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
    };
    const auto highest = [](const std::vector<double>& values) {
        return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
    };
    std::size_t below30 = 0;
    for (double each : fps)
        below30 += each < 30 ? 1 : 0;
    nlohmann::json line{{"screen_seconds", shown - start},
                        {"screen_cpu_seconds", shownCpu - startCpu},
                        {"frames_while_finding", framesWhileFinding},
                        {"groups_found", screen->groupCount()},
                        {"scroll",
                         {{"frames", frames.wall.size()},
                          {"min_fps", lowest(fps)},
                          {"median_fps", medianOf(fps)},
                          {"slowest_frame_ms", highest(frames.wall) * 1000},
                          {"frames_below_30_fps", below30},
                          {"min_cpu_fps", lowest(cpuFps)},
                          {"median_cpu_fps", medianOf(cpuFps)},
                          {"slowest_frame_cpu_ms", highest(frames.cpu) * 1000}}}};
    std::cout << line.dump() << std::endl;
    return 0;
}

// One launch: a photo comparison of the whole library from the similar photos mode.
int runDuplicatesPhotosLaunch(const std::vector<std::string>& args) {
    paceFramesAsADisplay();
    ChildApplication child(args, "usage: duplicates-photos-launch --data-dir DIR");
    QQuickWindow& window = *child.runtime().mainWindow();
    DuplicatesController* screen = openDuplicatesScreen(child);
    screen->setComparison(QStringLiteral("similar"));

    std::vector<double> statusTimes;
    std::vector<QString> statuses;
    std::vector<double> frameTimes;
    QString lastStatus;
    QObject::connect(screen, &DuplicatesController::similarChanged, screen, [&] {
        if (screen->status() != lastStatus) {
            lastStatus = screen->status();
            statusTimes.push_back(monotonicSeconds());
            statuses.push_back(lastStatus);
        }
    });
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window,
        [&] { frameTimes.push_back(monotonicSeconds()); }, Qt::DirectConnection);
    const double start = monotonicSeconds();
    screen->findSimilarPhotos();
    if (!waitWhileIdle([&] { return !screen->isScanning(); }, 1200))
        throw std::runtime_error("the comparison did not end");
    const double end = monotonicSeconds();
    if (!screen->hasReport())
        throw std::runtime_error("the comparison failed: " + screen->status().toStdString());

    const auto largestGap = [start, end](std::vector<double> times) {
        times.insert(times.begin(), start);
        times.push_back(end);
        double largest = 0;
        for (std::size_t at = 1; at < times.size(); ++at)
            largest = std::max(largest, times[at] - times[at - 1]);
        return largest;
    };
    std::vector<double> framesWhileComparing;
    for (double when : frameTimes)
        if (when <= end)
            framesWhileComparing.push_back(when);
    const SimilarPhotoReport& report = *screen->similar().report();
    nlohmann::json line{{"compared", report.analyzed},
                        {"limited", report.limited},
                        {"groups", report.groups.size()},
                        {"seconds", end - start},
                        {"status_updates", statusTimes.size()},
                        {"largest_status_gap_seconds", largestGap(statusTimes)},
                        {"largest_frame_gap_seconds", largestGap(framesWhileComparing)}};
    // Which status line stood longest, to tell a slow start from a slow phase.
    double longest = 0;
    for (std::size_t at = 0; at < statusTimes.size(); ++at) {
        const double until = at + 1 < statusTimes.size() ? statusTimes[at + 1] : end;
        if (until - statusTimes[at] > longest) {
            longest = until - statusTimes[at];
            line["longest_status"] = statuses[at].toStdString();
        }
    }
    std::cout << line.dump() << std::endl;
    return 0;
}

nlohmann::json childLine(const char* command, const std::string& dataDirectory) {
    const std::string output = launchChild(command, dataDirectory);
    const auto start = output.find('{');
    if (start == std::string::npos)
        throw std::runtime_error(std::string(command) + " printed nothing");
    return nlohmann::json::parse(output.substr(start, output.find('\n', start) - start));
}

int runDuplicatesScreen(const std::vector<std::string>& args) {
    std::int64_t files = 100'000;
    std::int64_t groups = 10'000;
    int photos = 2000;
    int runs = 3;
    std::string rootArgument;
    const char* usage =
        "usage: duplicates-screen [--files N] [--groups G] [--photos P] [--runs R] [--root DIR]";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i + 1 == args.size())
            throw std::invalid_argument(usage);
        if (args[i] == "--files")
            files = std::stoll(args[++i]);
        else if (args[i] == "--groups")
            groups = std::stoll(args[++i]);
        else if (args[i] == "--photos")
            photos = std::stoi(args[++i]);
        else if (args[i] == "--runs")
            runs = std::max(1, std::stoi(args[++i]));
        else if (args[i] == "--root")
            rootArgument = args[++i];
        else
            throw std::invalid_argument(usage);
    }
    if (files < 1 || groups < 1 || photos < 0)
        throw std::invalid_argument(usage);
    // Painting and encoding the photos needs an application object; the launches make their own.
    int argc = 1;
    char name[] = "tamrel-bench";
    char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QTemporaryDir temporary;
    const std::string root =
        rootArgument.empty() ? temporary.path().toStdString() : paths::standardize(rootArgument);
    const FixtureLibrary library = makeDuplicateFiles(paths::join(root, "files"), files, groups);

    std::vector<double> engine;
    std::vector<double> screen;
    std::vector<double> engineCpu;
    std::vector<double> screenCpu;
    std::vector<double> differences;
    nlohmann::json last;
    std::size_t found = 0;
    for (int run = 0; run < runs; ++run) {
        IndexStore store(paths::join(library.dataDirectory, "index.sqlite"));
        const std::vector<FileRecord> records = store.allFiles();
        const double startCpu = processCpuSeconds();
        const double start = monotonicSeconds();
        found = exactDuplicates(records).size();
        engine.push_back(monotonicSeconds() - start);
        engineCpu.push_back(processCpuSeconds() - startCpu);
        last = childLine("duplicates-screen-launch", library.dataDirectory);
        screen.push_back(last.at("screen_seconds").get<double>());
        screenCpu.push_back(last.at("screen_cpu_seconds").get<double>());
        differences.push_back((screen.back() - engine.back()) * 1000);
    }
    nlohmann::json line{{"files", files},
                        {"groups", groups},
                        {"groups_found", found},
                        {"screen_groups_found", last.at("groups_found")},
                        {"frames_while_finding", last.at("frames_while_finding")},
                        {"engine_runs", engine},
                        {"median_engine_seconds", medianOf(engine)},
                        {"screen_runs", screen},
                        {"median_screen_seconds", medianOf(screen)},
                        {"screen_minus_engine_ms", (medianOf(screen) - medianOf(engine)) * 1000},
                        {"median_paired_difference_ms", medianOf(differences)},
                        {"engine_cpu_runs", engineCpu},
                        {"screen_cpu_runs", screenCpu},
                        {"median_engine_cpu_seconds", medianOf(engineCpu)},
                        {"median_screen_cpu_seconds", medianOf(screenCpu)},
                        {"scroll", last.at("scroll")}};
    if (photos > 0) {
        const FixtureLibrary album = makeBenchPhotos(paths::join(root, "photos"), photos);
        nlohmann::json compared = childLine("duplicates-photos-launch", album.dataDirectory);
        compared["photos"] = photos;
        line["photos"] = compared;
    }
    std::cout << line.dump() << std::endl;
    return 0;
}

const BenchRegistration duplicatesScreenRegistration{
    "duplicates-screen",
    {"[--files N] [--groups G] [--photos P] [--runs R] [--root DIR]", &runDuplicatesScreen}};
const BenchRegistration screenLaunch{
    "duplicates-screen-launch",
    {"--data-dir DIR (one launch, used by duplicates-screen)", &runDuplicatesScreenLaunch}};
const BenchRegistration photosLaunch{
    "duplicates-photos-launch",
    {"--data-dir DIR (one launch, used by duplicates-screen)", &runDuplicatesPhotosLaunch}};

} // namespace

} // namespace tamrel::bench
