/*
 * Drives the similar-photos model without threads or image decoding. Starting a comparison queues
 * work on a manual executor; the test runs that work, a scripted scanner plays the next step, and
 * deliver() lets the posted progress and outcome reach the model. Because these stages are
 * separate, a test can replace, cancel or destroy the model at an exact point between them. The
 * checks cover the status line, the report and the ticked photos.
 */
#include "model/SimilarPhotosModel.h"

#include "common/Cancelled.h"
#include "support/ManualExecutor.h"

#include <QLocale>
#include <deque>
#include <gtest/gtest.h>
#include <stdexcept>

namespace tamrel {
namespace {

using test::deliver;
using test::ManualExecutor;

// One call of the scripted scanner, as it saw it.
struct ScannerCall {
    std::vector<FileRecord> files;
    std::vector<std::string> roots;
    // Kept after the call returns, so a test can send progress once the comparison is over.
    SimilarPhotoProgressHandler progress;
    // A token shares its state with its source, so this copy also shows a stop requested after the
    // call.
    std::stop_token stop;
};

// A comparison whose every call plays the next step of the script, on the test's thread when the
// test runs the queued work.
struct ScriptedScanner {
    std::vector<ScannerCall> calls;
    // Steps are used in the order comparisons run. A test must add one for each comparison it
    // runs, since taking the front of an empty deque is undefined.
    std::deque<std::function<SimilarPhotoReport(ScannerCall&)>> script;

    SimilarPhotosModel::Scanner scanner() {
        // The returned function holds a pointer to this object, so the script must outlive the
        // model and any work still queued.
        return [this](const std::vector<FileRecord>& files, const std::vector<std::string>& roots,
                      const SimilarPhotoProgressHandler& progress, std::stop_token stop) {
            // The call is recorded before its step plays, so it stays on record even when the step
            // throws.
            calls.push_back({files, roots, progress, stop});
            // The step leaves the script before it runs, so one that throws is used up and cannot
            // play again.
            auto step = std::move(script.front());
            script.pop_front();
            return step(calls.back());
        };
    }
};

FileRecord photo(const std::string& path, std::int64_t size = 1000,
                 FileKind kind = FileKind::image) {
    FileRecord record;
    record.path = path;
    record.name = path.substr(path.rfind('/') + 1);
    record.kind = kind;
    record.size = size;
    return record;
}

SimilarPhotoReport reportOf(std::vector<SimilarPhotoGroup> groups, int analyzed) {
    SimilarPhotoReport report;
    report.groups = std::move(groups);
    report.analyzed = analyzed;
    return report;
}

// The records are not sorted here, so tests pass them in the order in which they expect the list
// to hold them.
SharedLibrary photoLibraryOf(const std::vector<FileRecord>& records) {
    std::vector<LibraryRecord> light;
    for (const auto& record : records)
        light.push_back(LibraryRecord::from(record));
    return std::make_shared<const LibraryList>(std::move(light));
}

// Member order matters: the model's initialiser uses both the executor and the script, so they are
// declared first and outlive it.
struct SimilarHarness {
    std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>();
    ScriptedScanner scripted;
    SimilarPhotosModel model{executor, scripted.scanner()};

    // Expected texts contain grouped counts such as "1,200", which depend on the default locale.
    // It is fixed here and set to the system's at the end.
    SimilarHarness() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~SimilarHarness() { QLocale::setDefault(QLocale::system()); }

    void start() { model.start(photoLibraryOf({photo("/p/a.jpg")}), {"/p"}); }
    // Runs the oldest queued comparison and delivers what it posted.
    void runNext() {
        // A failed ASSERT only leaves this helper; the test that called it goes on.
        ASSERT_TRUE(executor->runFirst());
        deliver();
    }
};

const SimilarPhotoGroup kPair{{photo("/p/a.jpg"), photo("/p/b.jpg")}};

TEST(SimilarPhotosModelTest, ACompletedComparisonPublishesItsReportAndCount) {
    SimilarHarness h;
    h.scripted.script.push_back([](ScannerCall& call) {
        call.progress({1200, 1200, kReadingPhotosPhase});
        return reportOf({kPair}, 1200);
    });
    h.model.start(photoLibraryOf({photo("/p/a.jpg"), photo("/p/notes.txt", 10, FileKind::document),
                                  photo("/q/b.jpg")}),
                  {"/p", "/q"});
    // start() sets the scanning flag and the first status itself, before the queued work has run.
    EXPECT_TRUE(h.model.isScanning());
    EXPECT_EQ(h.model.status(), QStringLiteral("Getting your photos ready…"));
    h.runNext();
    // Only images reach the scanner, with the roots as given.
    ASSERT_EQ(h.scripted.calls.size(), 1u);
    ASSERT_EQ(h.scripted.calls[0].files.size(), 2u);
    EXPECT_EQ(h.scripted.calls[0].files[1].path, "/q/b.jpg");
    EXPECT_EQ(h.scripted.calls[0].roots, (std::vector<std::string>{"/p", "/q"}));
    EXPECT_FALSE(h.model.isScanning());
    ASSERT_TRUE(h.model.report());
    EXPECT_EQ(h.model.report()->groups.size(), 1u);
    // The count comes from the report's analyzed number, 1200, and not from the two photos handed
    // to the scanner.
    EXPECT_EQ(h.model.status(), QStringLiteral("Compared 1,200 photos."));
}

TEST(SimilarPhotosModelTest, ProgressIsShownWithGroupedCountsAndLateProgressIsIgnored) {
    SimilarHarness h;
    std::vector<QString> seen;
    // Connected before start(), so the list also catches the first status, which is set inside
    // that call.
    QObject::connect(&h.model, &SimilarPhotosModel::statusChanged,
                     [&] { seen.push_back(h.model.status()); });
    h.scripted.script.push_back([](ScannerCall& call) {
        call.progress({12, 1200, kReadingPhotosPhase});
        call.progress({1200, 1200, kComparingPhotosPhase});
        return reportOf({}, 0);
    });
    h.start();
    // The script runs to its end here, yet its progress is only posted; the model changes during
    // deliver().
    ASSERT_TRUE(h.executor->runFirst());
    // Progress arrives through the event loop, before the outcome.
    deliver();
    EXPECT_EQ(seen, (std::vector<QString>{QStringLiteral("Getting your photos ready…"),
                                          QStringLiteral("Looking at photos · 12 of 1,200"),
                                          QStringLiteral("Finding photos that look alike…"),
                                          QStringLiteral("Compared 0 photos.")}));
    // A comparison that finds nothing still publishes a report, which differs from having none.
    ASSERT_TRUE(h.model.report());
    EXPECT_TRUE(h.model.report()->groups.empty());

    // The finished comparison's handler is called once more, and its message must not overwrite
    // the final status.
    h.scripted.calls[0].progress({1, 2, kReadingPhotosPhase});
    deliver();
    EXPECT_EQ(h.model.status(), QStringLiteral("Compared 0 photos."));
}

TEST(SimilarPhotosModelTest, NothingOfAReplacedComparisonReachesTheModel) {
    SimilarHarness h;
    // The first comparison ignores its stop and answers anyway, with progress and a report.
    h.scripted.script.push_back([](ScannerCall& call) {
        call.progress({1, 9, kReadingPhotosPhase});
        return reportOf({kPair}, 9);
    });
    h.scripted.script.push_back([](ScannerCall&) { return reportOf({}, 3); });
    h.start();
    // The second start replaces the first, but both jobs stay in the queue because nothing has run
    // yet. The script's first step therefore goes to the replaced comparison.
    h.start();
    EXPECT_TRUE(h.scripted.calls.empty());
    h.runNext();
    // The replaced job has delivered its progress and report, and the model still shows the second
    // comparison as waiting.
    EXPECT_TRUE(h.model.isScanning());
    EXPECT_FALSE(h.model.report());
    EXPECT_EQ(h.model.status(), QStringLiteral("Getting your photos ready…"));
    EXPECT_TRUE(h.scripted.calls[0].stop.stop_requested());
    h.runNext();
    ASSERT_TRUE(h.model.report());
    EXPECT_TRUE(h.model.report()->groups.empty());
    EXPECT_EQ(h.model.status(), QStringLiteral("Compared 3 photos."));
}

TEST(SimilarPhotosModelTest, CancellingStopsARunningComparisonAndLeavesAnIdleOneAlone) {
    SimilarHarness h;
    // Idle: only the job counter moves.
    h.model.setStatus(QStringLiteral("Compared 4 photos."));
    // The generation moves even when nothing runs, while the status of the last comparison is
    // kept.
    const auto before = h.model.generation();
    h.model.cancel();
    EXPECT_EQ(h.model.generation(), before + 1);
    EXPECT_EQ(h.model.status(), QStringLiteral("Compared 4 photos."));

    // A stopped scanner may throw Cancelled or return a report all the same; both must leave the
    // model as cancel() left it.
    for (bool throwsCancelled : {true, false}) {
        h.scripted.script.push_back([throwsCancelled](ScannerCall& call) -> SimilarPhotoReport {
            EXPECT_TRUE(call.stop.stop_requested());
            if (throwsCancelled)
                throw Cancelled();
            return reportOf({kPair}, 2);
        });
        h.start();
        h.model.cancel();
        // The model is idle as soon as cancel() returns, without waiting for the job to notice its
        // stop.
        EXPECT_FALSE(h.model.isScanning());
        EXPECT_EQ(h.model.status(),
                  QStringLiteral("Comparison stopped. Your files are unchanged."));
        h.runNext();
        EXPECT_FALSE(h.model.report());
        EXPECT_FALSE(h.model.isScanning());
        EXPECT_EQ(h.model.status(),
                  QStringLiteral("Comparison stopped. Your files are unchanged."));
    }
}

TEST(SimilarPhotosModelTest, AFailedComparisonLeavesNoReportAndSaysSo) {
    SimilarHarness h;
    h.scripted.script.push_back(
        [](ScannerCall&) -> SimilarPhotoReport { throw std::runtime_error("decoder broke"); });
    h.start();
    h.runNext();
    EXPECT_FALSE(h.model.isScanning());
    EXPECT_FALSE(h.model.report());
    EXPECT_EQ(
        h.model.status(),
        QStringLiteral("Couldn't compare these photos. Try again or choose a smaller folder."));
}

TEST(SimilarPhotosModelTest, TogglingAlwaysKeepsOnePhotoOfAGroupUnticked) {
    SimilarHarness h;
    const SimilarPhotoGroup triple{{photo("/p/x.jpg"), photo("/p/y.jpg"), photo("/p/z.jpg")}};
    // Without a report no group is known, so the tick is ignored.
    h.model.toggle("/p/a.jpg", kPair); // no report yet
    EXPECT_TRUE(h.model.selectedIDs().empty());
    h.model.setReport(reportOf({kPair, triple}, 5));

    // Each step holds the whole selection expected after it, and the steps build on one another,
    // so their order matters.
    struct Step {
        std::string path;
        const SimilarPhotoGroup* group;
        std::set<std::string> after;
    };
    // Shares a.jpg with the pair, but this combination of photos is not a group of the report.
    const SimilarPhotoGroup stranger{{photo("/p/a.jpg"), photo("/p/c.jpg")}};
    // In the pair, one tick is the most allowed: with a.jpg ticked, b.jpg would make 2 of 2 and is
    // refused. The triple takes x.jpg and y.jpg, then refuses z.jpg as the third of 3.
    const std::vector<Step> steps = {
        {"/p/a.jpg", &kPair, {"/p/a.jpg"}},
        {"/p/b.jpg", &kPair, {"/p/a.jpg"}}, // the last unticked photo of the pair stays
        {"/p/x.jpg", &triple, {"/p/a.jpg", "/p/x.jpg"}},
        {"/p/y.jpg", &triple, {"/p/a.jpg", "/p/x.jpg", "/p/y.jpg"}},
        {"/p/z.jpg", &triple, {"/p/a.jpg", "/p/x.jpg", "/p/y.jpg"}},
        {"/p/x.jpg", &kPair, {"/p/a.jpg", "/p/x.jpg", "/p/y.jpg"}},    // not in that group
        {"/p/c.jpg", &stranger, {"/p/a.jpg", "/p/x.jpg", "/p/y.jpg"}}, // not in the report
        {"/p/a.jpg", &kPair, {"/p/x.jpg", "/p/y.jpg"}},                // unticking always works
    };
    for (const auto& step : steps) {
        h.model.toggle(step.path, *step.group);
        EXPECT_EQ(h.model.selectedIDs(), step.after) << step.path;
    }
    // Only the ticked photos of the given group are returned, so x.jpg and y.jpg come back and
    // z.jpg does not.
    const auto selected = h.model.selected(triple);
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_EQ(selected[0].path, "/p/x.jpg");

    // A new comparison empties every tick.
    h.scripted.script.push_back([](ScannerCall&) { return reportOf({}, 0); });
    // The ticks and the old report go inside start() itself; the queued comparison has not run
    // yet.
    h.start();
    EXPECT_TRUE(h.model.selectedIDs().empty());
    EXPECT_FALSE(h.model.report());
}

TEST(SimilarPhotosModelTest, AModelThatGoesAwayStopsItsComparison) {
    // The executor and the script live outside the block below, because the queued job still needs
    // both after the model is gone.
    auto executor = std::make_shared<ManualExecutor>();
    ScriptedScanner scripted;
    scripted.script.push_back([](ScannerCall& call) {
        EXPECT_TRUE(call.stop.stop_requested());
        call.progress({1, 1, kReadingPhotosPhase});
        return reportOf({}, 1);
    });
    {
        SimilarPhotosModel model(executor, scripted.scanner());
        model.start(photoLibraryOf({photo("/p/a.jpg")}), {"/p"});
    }
    // The job outlives the model and still calls the scanner, which finds its stop already
    // requested. Its progress and report must then be dropped without touching the destroyed
    // model.
    ASSERT_TRUE(executor->runFirst());
    deliver(); // nothing is left to publish to
    EXPECT_EQ(scripted.calls.size(), 1u);
}

} // namespace
} // namespace tamrel
