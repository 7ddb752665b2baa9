#include "integration/FolderBrowser.h"
#include "integration/QuickFolderPicker.h"
#include "kit/DisplayFormat.h"
#include "kit/KitAccessibility.h"
#include "model/CleanupModel.h"
#include "model/TaskHandle.h"
#include "scaffold/AppContext.h"
#include "screens/cleanup/CleanupController.h"
#include "screens/cleanup/CleanupScreenTexts.h"
#include "support/DefaultLocale.h"
#include "support/ModelHarness.h"
#include "support/TrashHome.h"
#include "view_support/AccessibleTree.h"
#include "view_support/ScreenHost.h"

#include <QAccessible>
#include <QColor>
#include <QImage>
#include <QLocale>
#include <QPointer>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace tamrel::test {
namespace {

namespace screen = cleanup_screen_text;

constexpr std::int64_t kPageLarge = 300'000'000;

TEST(CleanupScreenTexts, CardsShowTheRuleUntilAReportThenSizeAndCount) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const auto& faces = cleanupCategoryFaces();
    EXPECT_EQ(cleanupCardFigures(faces[1], CleanupCategorySummary{12, 5'000'000}, false, english),
              (CleanupCardFigures{QStringLiteral("\u2014"), "Older than 90 days"}));
    EXPECT_EQ(cleanupCardFigures(faces[1], CleanupCategorySummary{12, 5'000'000}, true, english),
              (CleanupCardFigures{DisplayFormat::byteCount(5'000'000, english),
                                  "12 files \u00b7 Older than 90 days"}));
    EXPECT_EQ(cleanupCardFigures(faces[4], std::nullopt, true, english),
              (CleanupCardFigures{DisplayFormat::byteCount(0, english),
                                  "0 apps \u00b7 Not opened in 90 days"}));
    EXPECT_EQ(
        cleanupCardFigures(faces[0], CleanupCategorySummary{20'000, 1}, true, english).caption,
        "20,000 files \u00b7 At least 100 MB");
}

TEST(CleanupScreenTexts, ACountOfOneIsSingularInEveryLocale) {
    struct Case {
        std::size_t face;
        std::int64_t count;
        const char* caption;
    };
    const auto& faces = cleanupCategoryFaces();
    for (const QLocale& locale : {americanEnglish(), cUtf8()})
        for (const Case& c : {Case{0, 1, "1 file \u00b7 At least 100 MB"},
                              Case{0, 2, "2 files \u00b7 At least 100 MB"},
                              Case{4, 1, "1 app \u00b7 Not opened in 90 days"},
                              Case{4, 0, "0 apps \u00b7 Not opened in 90 days"},
                              Case{5, 1001, "1,001 files \u00b7 Older than 7 days"}})
            EXPECT_EQ(
                cleanupCardFigures(faces[c.face], CleanupCategorySummary{c.count, 1}, true, locale)
                    .caption.toStdString(),
                c.caption)
                << locale.name().toStdString();
}

TEST(CleanupScreenTexts, StorageBarNeverOverflows) {
    struct Case {
        CleanupVolume volume;
        CleanupStorageUse use;
    };
    const std::vector<Case> cases = {
        {{"D", 100, 150}, {0, 0}},
        {{"D", 0, 0}, {0, 0}},
        {{"D", 100, 0}, {100, 1}},
        {{"D", 200, 50}, {150, 0.75}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(cleanupStorageUse(test.volume), test.use) << test.volume.total;
}

TEST(CleanupScreenTexts, WordsFollowTheirCounts) {
    EXPECT_EQ(cleanupReceiptHeader(1), "1 item moved to Trash");
    EXPECT_EQ(cleanupReceiptHeader(0), "0 items moved to Trash");
    EXPECT_EQ(cleanupConfirmLabel(1), "Move 1 to Trash");
    EXPECT_EQ(cleanupFolderName("/home/a/Downloads/setup.deb"), "Downloads");
    EXPECT_EQ(cleanupFolderName("/top.bin"), "/");
    EXPECT_EQ(cleanupLastComponent("Finished"), "Finished");
    EXPECT_EQ(cleanupLastComponent("/home/a/b.txt"), "b.txt");
    EXPECT_EQ(cleanupSectionTitle(std::nullopt), "Items to review");
    EXPECT_EQ(cleanupSectionTitle(CleanupCategory::cachesAndLogs), "Caches & logs");
}

TEST(CleanupScreenTexts, ReviewWarnsAboutAppsBeforeCaches) {
    const auto planOf = [](std::vector<CleanupCategory> categories) {
        CleanupPlan plan;
        for (CleanupCategory category : categories)
            plan.items.push_back({"/p", "p", 1, category, {}});
        return plan;
    };
    EXPECT_EQ(
        cleanupReviewWarnings(planOf({CleanupCategory::largeFiles, CleanupCategory::oldDownloads})),
        "");
    EXPECT_EQ(cleanupReviewWarnings(
                  planOf({CleanupCategory::cachesAndLogs, CleanupCategory::unusedApps})),
              screen::kAppsWarning + "\n\n" + screen::kCachesWarning);
    EXPECT_EQ(cleanupReviewWarnings(planOf({CleanupCategory::cachesAndLogs})),
              screen::kCachesWarning);
}

// The cleanup page over a real workspace on a temporary home, with background work the test runs.
// Every control or container that took the keyboard in `window` while the watch lived, by object
// name and class, other than those `allowed` accepts.
class KeyboardElsewhere {
public:
    KeyboardElsewhere(QQuickWindow& window, std::function<bool(QQuickItem*)> allowed) {
        connection_ =
            QObject::connect(&window, &QQuickWindow::activeFocusItemChanged, [&window, allowed] {
                QQuickItem* holder = window.activeFocusItem();
                if (!allowed(holder))
                    current()->holders
                        << (holder ? holder->objectName() + u'/' + holder->metaObject()->className()
                                   : QStringLiteral("nothing"));
            });
        current() = this;
    }
    ~KeyboardElsewhere() {
        QObject::disconnect(connection_);
        current() = nullptr;
    }
    KeyboardElsewhere(const KeyboardElsewhere&) = delete;
    KeyboardElsewhere& operator=(const KeyboardElsewhere&) = delete;

    QStringList holders;

private:
    static KeyboardElsewhere*& current() {
        static KeyboardElsewhere* watch = nullptr;
        return watch;
    }
    QMetaObject::Connection connection_;
};

struct CleanupPageView {
    ModelHarness models;
    TrashHome trash{models.home / "xdg"};
    std::string folder;
    std::unique_ptr<CleanupModel> cleanup;
    ScreenHost host;
    // The real chooser, shown as a sheet in the page's window.
    std::shared_ptr<QuickFolderPicker> picker = std::make_shared<QuickFolderPicker>();
    std::vector<std::string> hooks;
    std::vector<QString> revealed;
    TaskHandle gate; // opens the maintenance window when finished
    CleanupController* controller = nullptr;
    // Called whenever the scan asks about an image (on the test's thread: its work runs there).
    std::function<void()> onImage;

    CleanupPageView() {
        std::filesystem::create_directories(models.home / "xdg");
        folder = models.home.createFolder("Big");
        for (int index = 0; index < 3; ++index) {
            const std::string path =
                models.home.createFile("Big/movie" + std::to_string(index) + ".mov");
            EXPECT_EQ(::truncate(path.c_str(), kPageLarge + index), 0);
        }
        models.open();
        models.settle();
        host.attach(*models.model);
        CleanupModel::Environment environment;
        environment.dataDirectory = models.home / "cleanup-data";
        environment.home = models.home.path();
        environment.metadata = [this](const std::string&) {
            if (onImage)
                onImage();
            return CleanupDiscoveryMetadata{};
        };
        environment.clock = models.clock;
        environment.executor = models.executor;
        environment.serviceExecutor = models.executor;
        environment.readVolume = [](const std::string&) -> std::optional<CleanupVolume> {
            return CleanupVolume{"Data", 1'000'000'000'000, 250'000'000'000};
        };
        environment.runningExclusions = [] { return std::vector<std::string>{}; };
        environment.folderPicker = picker;
        picker->attach(&host.qml.engine(),
                       QUrl(QStringLiteral("qrc:/Tamrel/views/FolderChooser.qml")),
                       [this]() -> QWindow* { return host.window.get(); });
        cleanup = std::make_unique<CleanupModel>(std::move(environment));
        cleanup->onBeforeTrash = [this]() -> QCoro::Task<> {
            hooks.push_back("before");
            auto waiting = gate.completion();
            co_await waiting;
        };
        cleanup->onAfterTrash = [this](std::vector<std::string> paths) -> QCoro::Task<> {
            hooks.push_back("after:" + std::to_string(paths.size()));
            co_return;
        };
        AppContext::attachCleanup(host.qml.engine(), cleanup.get());
    }
    ~CleanupPageView() {
        gate.finish();
        models.settle();
    }

    bool open(const QString& page = QStringLiteral("screens/cleanup/CleanupPage.qml"),
              bool activate = false, QSizeF size = QSizeF(1100, 1400)) {
        if (!host.load(page, size) || !host.show(activate))
            return false;
        controller = qobject_cast<CleanupController*>(host.find("cleanup-controller"));
        if (controller)
            controller->revealPath = [this](const QString& path) { revealed.push_back(path); };
        models.settle();
        return true;
    }
    void scan() {
        cleanup->load(); // the window's start-up does this; only the first call counts
        models.settle();
        cleanup->updateLibraryAccess({{folder, std::nullopt, true}});
        models.settle();
    }
    QString textIn(const char* name, const char* within) const {
        QObject* found = host.find(name, within);
        return found ? found->property("text").toString() : QStringLiteral("<missing>");
    }
    bool enabled(const char* name) const {
        QObject* found = host.find(name);
        return found && found->property("enabled").toBool();
    }
    // `count` more large files in the scanned folder, named big<N>.bin.
    void addLarge(int count) {
        for (int index = 0; index < count; ++index) {
            const std::string path =
                models.home.createFile("Big/big" + std::to_string(index) + ".bin");
            EXPECT_EQ(::truncate(path.c_str(), kPageLarge), 0);
        }
    }
    // How many pixels of the item named `name` differ clearly from the colour just left of it.
    int drawnPixels(const char* name) const {
        QQuickItem* target = host.item(name);
        if (!target || !target->isVisible() || target->width() <= 0)
            return -1;
        const QImage image = host.window->grabWindow();
        const qreal scale = image.devicePixelRatio();
        const QRectF box = target->mapRectToScene(QRectF(0, 0, target->width(), target->height()));
        const QColor around = image.pixelColor(QPoint(static_cast<int>((box.left() - 3) * scale),
                                                      static_cast<int>(box.center().y() * scale)));
        int drawn = 0;
        for (int y = static_cast<int>(box.top() * scale);
             y < static_cast<int>(box.bottom() * scale); ++y)
            for (int x = static_cast<int>(box.left() * scale);
                 x < static_cast<int>(box.right() * scale); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (std::abs(pixel.red() - around.red()) +
                        std::abs(pixel.green() - around.green()) +
                        std::abs(pixel.blue() - around.blue()) >
                    24)
                    ++drawn;
            }
        return drawn;
    }
};

TEST(CleanupPage, ShowsStorageCardsAndTheEmptyStateBeforeAScan) {
    CleanupPageView view;
    ASSERT_TRUE(view.open());
    EXPECT_EQ(view.host.text("cleanup-volume-name"), "Data");
    EXPECT_EQ(view.host.text("cleanup-volume-available"),
              DisplayFormat::byteCount(250'000'000'000) + " available");
    EXPECT_EQ(view.host.text("cleanup-volume-used"),
              DisplayFormat::byteCount(750'000'000'000) + " used");
    QQuickItem* fill = view.host.item("cleanup-usage-fill");
    QQuickItem* bar = view.host.item("cleanup-usage-bar");
    ASSERT_TRUE(fill && bar);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->width() > 0; }));
    EXPECT_NEAR(fill->width() / bar->width(), 0.75, 0.01);
    EXPECT_TRUE(view.host.shows("cleanup-empty"));
    EXPECT_FALSE(view.host.shows("cleanup-candidates"));
    EXPECT_FALSE(view.host.shows("cleanup-rescan")); // no scope yet: absent, not disabled
    EXPECT_EQ(view.host.text("cleanup-scan-mac"), "Connect your computer");
    EXPECT_EQ(view.textIn("cleanup-category-value", "cleanup-category-oldDownloads"), "\u2014");
    EXPECT_EQ(view.textIn("cleanup-category-caption", "cleanup-category-unusedApps"),
              "Not opened in 90 days");
}

TEST(CleanupPage, AFirstScanShowsWhatItFoundWhileItRuns) {
    CleanupPageView view;
    const std::string pictures = view.models.home.createFolder("Snapshots");
    view.models.home.createFile("Snapshots/beach.png", "png");
    ASSERT_TRUE(view.open());
    view.cleanup->load();
    view.models.settle();
    bool shownWhileScanning = false;
    QString cardWhileScanning;
    view.onImage = [&] {
        // The window catches up while the second folder is walked.
        deliver();
        shownWhileScanning = view.cleanup->scanning() && view.host.shows("cleanup-candidates") &&
                             !view.host.shows("cleanup-empty");
        cardWhileScanning = view.textIn("cleanup-category-value", "cleanup-category-largeFiles");
    };
    view.cleanup->updateLibraryAccess(
        {{view.folder, std::nullopt, true}, {pictures, std::nullopt, true}});
    view.models.settle();
    EXPECT_TRUE(shownWhileScanning);
    EXPECT_NE(cardWhileScanning, "\u2014");
    EXPECT_FALSE(view.cleanup->scanning());
    EXPECT_EQ(view.host.text("cleanup-filtered-count"), "3");
    EXPECT_EQ(view.textIn("cleanup-category-value", "cleanup-category-largeFiles"),
              DisplayFormat::byteCount(3 * kPageLarge + 3));
}

// A candidate's date is its abbreviated date without the time, in the user's locale.
TEST(CleanupPage, CandidateRowsShowTheAbbreviatedDate) {
    for (const QLocale& locale : {americanEnglish(), cUtf8()}) {
        DefaultLocale chosen(locale);
        CleanupPageView view;
        const timespec times[2] = {{1'741'953'600, 0}, {1'741'953'600, 0}}; // 2025-03-14 12:00 UTC
        for (int index = 0; index < 3; ++index) {
            const std::string path = view.folder + "/movie" + std::to_string(index) + ".mov";
            ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        }
        ASSERT_TRUE(view.open());
        view.scan();
        QAbstractItemModel* rows = view.controller->candidates();
        ASSERT_EQ(rows->rowCount(), 3);
        const int dateRole = rows->roleNames().key("dateText");
        for (int row = 0; row < 3; ++row)
            EXPECT_TRUE(rows->data(rows->index(row, 0), dateRole)
                            .toString()
                            .contains(QRegularExpression(QStringLiteral("^Mar 1[345], 2025$"))))
                << locale.name().toStdString() << ": "
                << rows->data(rows->index(row, 0), dateRole).toString().toStdString();
    }
}

TEST(CleanupPage, ReviewMovesTheSelectionToTheTrashAndShowsTheReceipt) {
    CleanupPageView view;
    ASSERT_TRUE(view.open());
    view.scan();
    ASSERT_TRUE(view.cleanup->hasReport());
    EXPECT_TRUE(view.host.shows("cleanup-candidates"));
    EXPECT_FALSE(view.host.shows("cleanup-empty"));
    EXPECT_EQ(view.host.text("cleanup-scan-mac"), "Refresh");
    EXPECT_EQ(view.host.text("cleanup-summary-title"), "Scan complete");
    EXPECT_EQ(view.textIn("cleanup-category-value", "cleanup-category-largeFiles"),
              DisplayFormat::byteCount(3 * kPageLarge + 3));
    EXPECT_EQ(view.textIn("cleanup-category-caption", "cleanup-category-largeFiles"),
              "3 files \u00b7 At least 100 MB");
    EXPECT_EQ(view.host.text("cleanup-filtered-count"), "3");
    EXPECT_FALSE(view.enabled("cleanup-review"));

    // Select one row by mouse and one by its check box's toggle, then review.
    const std::string first = view.folder + "/movie2.mov";
    const std::string second = view.folder + "/movie1.mov";
    const std::string firstBox = "cleanup-select-" + first;
    view.host.click(firstBox.c_str());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.cleanup->selectedIDs().size() == 1; }));
    view.controller->setSelected(QString::fromStdString(second), true);
    EXPECT_EQ(view.host.text("cleanup-selection"),
              "2 selected \u00b7 " + DisplayFormat::byteCount(2 * kPageLarge + 3));
    ASSERT_TRUE(view.enabled("cleanup-review"));
    view.host.press("cleanup-review");
    EXPECT_EQ(view.host.text("cleanup-selection"), "Checking your selection\u2026");
    view.models.settle();
    ASSERT_TRUE(view.cleanup->review());

    QObject* sheet = view.host.find("action-review-sheet");
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->property("opened").toBool(); }));
    EXPECT_EQ(view.host.text("review-heading"), "Review your cleanup");
    EXPECT_EQ(view.host.text("review-plan-title"), "Move 2 items to Trash");
    EXPECT_EQ(view.host.text("review-explanation"), screen::kReviewExplanation);
    EXPECT_FALSE(view.host.shows("review-warnings")); // large files need no caution
    EXPECT_EQ(view.host.text("cleanup-confirm-trash"), "Move 2 to Trash");

    // While the move waits for the maintenance window, the sheet cannot be cancelled.
    view.host.press("cleanup-confirm-trash");
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.hooks.size() == 1; }));
    EXPECT_FALSE(view.enabled("cancel-file-action"));
    EXPECT_FALSE(view.enabled("cleanup-confirm-trash"));
    EXPECT_TRUE(sheet->property("opened").toBool());
    EXPECT_EQ(view.host.text("cleanup-selection"), "Moving selected items to Trash\u2026");
    EXPECT_FALSE(view.enabled("cleanup-category-largeFiles"));
    view.gate.finish();
    view.models.settle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->property("opened").toBool(); }));

    EXPECT_EQ(view.hooks, (std::vector<std::string>{"before", "after:2"}));
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_TRUE(std::filesystem::exists(view.models.home / "xdg/Trash/files/movie2.mov"));
    EXPECT_EQ(view.host.text("cleanup-notice"),
              "2 items moved to Trash. Space stays occupied until Trash is emptied.");
    EXPECT_EQ(view.host.text("cleanup-filtered-count"), "1");
    EXPECT_TRUE(view.host.shows("cleanup-history"));
    view.host.press("cleanup-history-toggle");
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.host.shows("cleanup-show-in-trash-0"); }));
    view.host.press("cleanup-show-in-trash-0");
    ASSERT_EQ(view.revealed.size(), 1u);
    EXPECT_TRUE(view.revealed[0].endsWith("/Trash/files/movie1.mov") ||
                view.revealed[0].endsWith("/Trash/files/movie2.mov"));
}

// The page's main task without a mouse: Tab reaches a candidate's check box, Space ticks it, Tab
// and Return open the review, which takes the focus; Escape closes it and gives the focus back.
TEST(CleanupPage, ACandidateIsTickedAndReviewedByKeyboardAlone) {
    CleanupPageView view;
    ASSERT_TRUE(view.open(QStringLiteral("screens/cleanup/CleanupPage.qml"), true));
    view.scan();
    ASSERT_TRUE(view.cleanup->hasReport());
    const QString box = QString::fromStdString("cleanup-select-" + view.folder + "/movie1.mov");
    ASSERT_TRUE(view.host.tabTo(box));
    view.host.key(Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.cleanup->selectedIDs().size() == 1; }));
    EXPECT_EQ(*view.cleanup->selectedIDs().begin(), view.folder + "/movie1.mov");

    ASSERT_TRUE(view.host.tabTo(QStringLiteral("cleanup-review")));
    view.host.key(Qt::Key_Return);
    view.models.settle();
    ASSERT_TRUE(view.cleanup->review());
    QObject* sheet = view.host.find("action-review-sheet");
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->property("opened").toBool(); }));
    const auto insideSheet = [&] {
        QQuickItem* focused = view.host.window->activeFocusItem();
        auto* content = sheet->property("contentItem").value<QQuickItem*>();
        QQuickItem* frame = content ? content->parentItem() : nullptr; // the popup's own item
        return focused && frame && (focused == frame || frame->isAncestorOf(focused));
    };
    EXPECT_TRUE(QTest::qWaitFor(insideSheet)) << view.host.focusName().toStdString();
    // Tab stays inside the sheet and reaches its confirmation.
    ASSERT_TRUE(view.host.tabTo(QStringLiteral("cleanup-confirm-trash"), 10));

    view.host.key(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->property("visible").toBool(); }));
    EXPECT_TRUE(std::filesystem::exists(view.folder + "/movie1.mov"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.host.focusName() == "cleanup-review"; }))
        << view.host.focusName().toStdString();
}

// The refused tick's answer appears without moving what is under the pointer: no line comes in
// above the list, so a second click at the same place lands on the same box.
TEST(CleanupPage, ARefusedTickMovesNoRow) {
    CleanupPageView view;
    view.addLarge(198); // 201 candidates with the three films
    ASSERT_TRUE(view.open());
    view.scan();
    view.controller->showMore();
    view.controller->showMore();
    view.controller->selectShown();
    view.models.settle();
    ASSERT_EQ(view.cleanup->selectedIDs().size(), 200u);
    std::string left;
    for (const CleanupCandidate& candidate : view.cleanup->filteredCandidates())
        if (!view.cleanup->selectedIDs().contains(candidate.path))
            left = candidate.path;
    QQuickItem* box = view.host.item(("cleanup-select-" + left).c_str());
    ASSERT_TRUE(box);
    // Every change laid out: a picture of the window polishes its layouts first.
    const auto laidOut = [&] { return !view.host.window->grabWindow().isNull(); };
    ASSERT_TRUE(laidOut());
    const QPointF before = box->mapToScene(QPointF(0, 0));

    QMetaObject::invokeMethod(box, "toggle");
    QMetaObject::invokeMethod(box, "toggled");
    ASSERT_EQ(view.cleanup->selectedIDs().size(), 200u);
    QObject* refusal = view.host.find(("cleanup-refusal-" + left).c_str());
    ASSERT_TRUE(refusal);
    EXPECT_TRUE(QTest::qWaitFor([&] { return refusal->property("opened").toBool(); }));
    ASSERT_TRUE(laidOut());
    EXPECT_EQ(box->mapToScene(QPointF(0, 0)), before);
    EXPECT_FALSE(view.host.shows("cleanup-error")) << "said at the box only";
}

// "Review for Trash…" keeps the keyboard while the selection is checked, until the review takes
// it: a window that finds the keyboard nowhere hands it to another control, which the review would
// then give it back to. Escape from the review gives it back to the button, with the ring a Tab
// draws.
TEST(CleanupPage, EscapeFromTheReviewReturnsToItsButtonWithTheRing) {
    CleanupPageView view;
    ASSERT_TRUE(view.open(QStringLiteral("screens/cleanup/CleanupPage.qml"), true));
    view.scan();
    view.controller->setSelected(QString::fromStdString(view.folder + "/movie1.mov"), true);
    ASSERT_TRUE(view.host.tabTo(QStringLiteral("cleanup-review")));
    QObject* sheet = view.host.find("action-review-sheet");
    ASSERT_TRUE(sheet);
    QQuickItem* button = view.host.item("cleanup-review");
    const auto inSheet = [&](QQuickItem* holder) {
        auto* content = sheet->property("contentItem").value<QQuickItem*>();
        QQuickItem* frame = content ? content->parentItem() : nullptr;
        return holder && frame && (holder == frame || frame->isAncestorOf(holder));
    };
    KeyboardElsewhere watch(*view.host.window, [&](QQuickItem* holder) {
        return holder == button || inSheet(holder) || sheet->property("opened").toBool();
    });
    view.host.key(Qt::Key_Return);
    view.models.settle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->property("opened").toBool(); }));
    EXPECT_TRUE(watch.holders.isEmpty())
        << "the keyboard left the button before the review opened: "
        << watch.holders.join(u", ").toStdString();

    view.host.key(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->property("visible").toBool(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.host.focusName() == "cleanup-review"; }))
        << view.host.focusName().toStdString();
    EXPECT_TRUE(view.host.item("cleanup-review")->property("visualFocus").toBool())
        << "the keyboard came back without its ring";
}

// A scan started from the keyboard leaves the keyboard on the button that started it, with its
// ring, while the scan runs and after: the button does not drop it as the scan makes it
// unavailable.
TEST(CleanupPage, AScanStartedFromTheKeyboardKeepsItOnItsButton) {
    for (const char* name : {"cleanup-scan-mac", "cleanup-rescan"}) {
        SCOPED_TRACE(name);
        CleanupPageView view;
        ASSERT_TRUE(view.open(QStringLiteral("screens/cleanup/CleanupPage.qml"), true));
        view.scan();
        ASSERT_TRUE(view.host.tabTo(QString::fromLatin1(name)));
        QQuickItem* button = view.host.item(name);
        KeyboardElsewhere watch(*view.host.window,
                                [&](QQuickItem* holder) { return holder == button; });
        view.host.key(Qt::Key_Return);
        EXPECT_TRUE(view.cleanup->isBusy()) << "the press started no scan";
        view.host.key(Qt::Key_Return); // a second press while it runs changes nothing
        view.models.settle();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view.cleanup->isBusy(); }));
        EXPECT_TRUE(watch.holders.isEmpty())
            << "the keyboard left the button: " << watch.holders.join(u", ").toStdString();
        EXPECT_EQ(view.host.focusName().toStdString(), name);
        EXPECT_TRUE(button->property("visualFocus").toBool()) << "the ring went";
    }
}

// A tick the workspace refuses (the 201st item) leaves the box unticked, as the list says, and
// says why at the box.
TEST(CleanupPage, ARefusedTickShowsTheWorkspacesAnswer) {
    CleanupPageView view;
    view.addLarge(198); // 201 candidates with the three films
    ASSERT_TRUE(view.open());
    view.scan();
    ASSERT_EQ(view.cleanup->candidates().size(), 201u);
    view.controller->showMore();
    view.controller->showMore();
    view.controller->selectShown();
    view.models.settle();
    ASSERT_EQ(view.cleanup->selectedIDs().size(), 200u);
    std::string left;
    for (const CleanupCandidate& candidate : view.cleanup->filteredCandidates())
        if (!view.cleanup->selectedIDs().contains(candidate.path))
            left = candidate.path;
    ASSERT_FALSE(left.empty());
    const std::string name = "cleanup-select-" + left;
    QQuickItem* box = view.host.item(name.c_str());
    ASSERT_TRUE(box);
    EXPECT_FALSE(box->property("checked").toBool());

    // Ticked by the mouse's action on the box itself, and by the keyboard.
    QMetaObject::invokeMethod(box, "toggle");
    QMetaObject::invokeMethod(box, "toggled");
    EXPECT_EQ(view.cleanup->selectedIDs().size(), 200u);
    EXPECT_EQ(view.host.text("cleanup-error"), "Review up to 200 items at a time.");
    EXPECT_FALSE(box->property("checked").toBool());
    EXPECT_TRUE(view.host.text("cleanup-selection").startsWith("200 selected"));
    // The page's message line lies far above the 201st row: the answer also shows at the box.
    QObject* refusal = view.host.find(("cleanup-refusal-" + left).c_str());
    ASSERT_TRUE(refusal);
    EXPECT_TRUE(QTest::qWaitFor([&] { return refusal->property("opened").toBool(); }));
    EXPECT_EQ(refusal->property("text").toString(), "Review up to 200 items at a time.");

    box->forceActiveFocus();
    view.host.key(Qt::Key_Space);
    EXPECT_EQ(view.cleanup->selectedIDs().size(), 200u);
    EXPECT_FALSE(box->property("checked").toBool());

    // A tick the workspace takes stays, and an untick of a taken one goes.
    view.controller->clearSelection();
    QMetaObject::invokeMethod(box, "toggle");
    QMetaObject::invokeMethod(box, "toggled");
    EXPECT_EQ(view.cleanup->selectedIDs().size(), 1u);
    EXPECT_TRUE(box->property("checked").toBool());
    view.controller->clearSelection();
    EXPECT_FALSE(box->property("checked").toBool());
}

// The scan's and the review's spinners draw at their small sizes: a ring across the spinner, not
// the dot the style's padding leaves of it.
TEST(CleanupPage, SpinnersDrawWhileTheWorkspaceWorks) {
    CleanupPageView view;
    ASSERT_TRUE(view.open());
    view.scan();
    ASSERT_TRUE(view.cleanup->hasReport());

    // Scanning again right after a scan ends restarts the spinner while it still fades out.
    view.cleanup->startScan(); // runs once the test settles the background work
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.host.shows("cleanup-scan-spinner"); }));
    // The spinner fades in as it starts.
    int seen = -2;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return (seen = view.drawnPixels("cleanup-scan-spinner")) > 32;
    })) << seen;
    view.models.settle();
    EXPECT_FALSE(view.host.shows("cleanup-scan-progress"));

    view.controller->setSelected(QString::fromStdString(view.folder + "/movie1.mov"), true);
    view.controller->prepareReview();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.host.shows("cleanup-action-spinner"); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.drawnPixels("cleanup-action-spinner") > 32; }));
    view.models.settle();
}

// The location chooser's line names the folder it connects, also when it opens again in the
// folder chosen last and the user goes up from there through the path bar.
TEST(CleanupPage, TheLocationChooserConnectsTheFolderItsLineNames) {
    CleanupPageView view;
    const std::string music = view.models.home.createFolder("Music");
    ASSERT_TRUE(view.open());
    view.scan();
    const auto openChooser = [&]() -> FolderBrowser* {
        view.host.press("cleanup-choose-folder");
        QObject* chooser = nullptr;
        if (!QTest::qWaitFor([&] {
                chooser =
                    QmlHarness::find(view.host.window.get(), QStringLiteral("folder-chooser"));
                return chooser && chooser->property("opened").toBool();
            }))
            return nullptr;
        return qobject_cast<FolderBrowser*>(
            QmlHarness::find(view.host.window.get(), QStringLiteral("folder-chooser-browser")));
    };
    const auto line = [&] {
        QObject* chosen =
            QmlHarness::find(view.host.window.get(), QStringLiteral("folder-chooser-chosen"));
        return chosen ? chosen->property("text").toString().toStdString() : "<missing>";
    };
    const auto accept = [&] {
        QObject* button =
            QmlHarness::find(view.host.window.get(), QStringLiteral("folder-chooser-accept"));
        ASSERT_TRUE(button);
        QMetaObject::invokeMethod(button, "clicked");
        view.models.settle();
    };

    FolderBrowser* browser = openChooser();
    ASSERT_TRUE(browser);
    browser->setFolder(QString::fromStdString(view.models.home.path())); // from the scanned folder
    browser->setMarked(QStringLiteral("Music"));
    EXPECT_EQ(line(), music);
    accept();
    ASSERT_EQ(view.cleanup->rootPaths(), std::vector<std::string>{music});

    browser = openChooser();
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->folder().toStdString(), music) << "opens where the scope is";
    EXPECT_EQ(line(), music);
    browser->setFolder(QString::fromStdString(view.models.home.path())); // the path bar's parent
    EXPECT_EQ(line(), view.models.home.path());
    accept();
    EXPECT_EQ(view.cleanup->rootPaths(), std::vector<std::string>{view.models.home.path()});
}

// A location chooser left open when the scope changes under it closes: its question is gone.
TEST(CleanupPage, AScopeChangeClosesTheOpenLocationChooser) {
    CleanupPageView view;
    ASSERT_TRUE(view.open());
    view.scan();
    view.host.press("cleanup-choose-folder");
    QObject* chooser = QmlHarness::find(view.host.window.get(), QStringLiteral("folder-chooser"));
    ASSERT_TRUE(chooser);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chooser->property("opened").toBool(); }));
    const QPointer<QObject> sheet(chooser);

    const std::string other = view.models.home.createFolder("Other");
    view.cleanup->updateLibraryAccess({{other, std::nullopt, true}});
    view.models.settle();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet || !sheet->property("visible").toBool(); }));
    EXPECT_EQ(view.cleanup->rootPaths(), std::vector<std::string>{other});

    // The chooser can be opened again for the new scope.
    view.host.press("cleanup-choose-folder");
    EXPECT_TRUE(QTest::qWaitFor([&] {
        QObject* again = QmlHarness::find(view.host.window.get(), QStringLiteral("folder-chooser"));
        return again && again->property("opened").toBool();
    }));
}

// After a move the keyboard goes on from the item after those moved, in one step from the
// review, and the outcome shows beside the list, where the user is.
TEST(CleanupPage, AfterAMoveTheFocusGoesToTheNextItemAndTheOutcomeShows) {
    AccessibilityRecorder accessibility;
    CleanupPageView view;
    ASSERT_TRUE(view.open(QStringLiteral("screens/cleanup/CleanupPage.qml"), true));
    view.scan();
    ASSERT_EQ(view.cleanup->candidates().size(), 3u);
    // Largest first: movie2, movie1, movie0. The first two go.
    view.controller->setSelected(QString::fromStdString(view.folder + "/movie2.mov"), true);
    view.controller->setSelected(QString::fromStdString(view.folder + "/movie1.mov"), true);
    ASSERT_TRUE(view.host.tabTo(QStringLiteral("cleanup-review")));
    view.host.key(Qt::Key_Return);
    view.models.settle();
    QObject* sheet = view.host.find("action-review-sheet");
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->property("opened").toBool(); }));
    ASSERT_TRUE(view.host.tabTo(QStringLiteral("cleanup-confirm-trash")));
    accessibility.events.clear();
    view.host.press("cleanup-confirm-trash");
    view.gate.finish();
    view.models.settle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->property("visible").toBool(); }));
    ASSERT_EQ(view.cleanup->candidates().size(), 1u);

    const QString next = QString::fromStdString("cleanup-select-" + view.folder + "/movie0.mov");
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.host.focusName() == next; }))
        << view.host.focusName().toStdString();
    view.models.settle();
    const QStringList moves =
        accessibility.told().filter(QRegularExpression(QStringLiteral("^focus ")));
    EXPECT_EQ(moves.join(u" | ").toStdString(), "focus Select movie0.mov")
        << "the keyboard went through other controls on its way";
    EXPECT_TRUE(view.host.window->activeFocusItem()->property("visualFocus").toBool())
        << "the keyboard went on without its ring";

    const QString outcome =
        QStringLiteral("2 items moved to Trash. Space stays occupied until Trash is emptied.");
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.host.shows("cleanup-outcome"); }));
    EXPECT_EQ(view.host.text("cleanup-outcome"), outcome);
    QQuickItem* line = view.host.item("cleanup-outcome");
    QQuickItem* scroller = view.host.item("cleanup-scroller");
    ASSERT_TRUE(line && scroller);
    const QRectF shown = line->mapRectToItem(scroller, QRectF(0, 0, line->width(), line->height()));
    EXPECT_GE(shown.top(), 0);
    EXPECT_LE(shown.bottom(), scroller->height());
    EXPECT_GT(line->height(), 0);
    // Said once on the page: the notice line above gives way to it.
    EXPECT_FALSE(view.host.shows("cleanup-notice"));

    // The next change of the selection's messages takes the outcome away.
    view.controller->rescan();
    view.models.settle();
    EXPECT_FALSE(view.host.shows("cleanup-outcome"));
}

// A move made far down the page leaves the page where the user is: it does not jump to the top,
// and the outcome shows there, beside the list they go on reviewing.
TEST(CleanupPage, AMoveLeavesThePageWhereTheUserIs) {
    // One of the items, or all of them, when the keyboard goes to the list's search field above.
    for (const bool every : {false, true}) {
        SCOPED_TRACE(every ? "every item" : "one item");
        CleanupPageView view;
        ASSERT_TRUE(
            view.open(QStringLiteral("screens/cleanup/CleanupPage.qml"), true, QSizeF(1100, 520)));
        view.scan();
        ASSERT_EQ(view.cleanup->candidates().size(), 3u);
        for (const char* name : {"movie0.mov", "movie1.mov", "movie2.mov"})
            if (every || name == std::string_view("movie1.mov"))
                view.controller->setSelected(QString::fromStdString(view.folder + "/" + name),
                                             true);
        ASSERT_TRUE(view.host.tabTo(QStringLiteral("cleanup-review")));
        QQuickItem* scroller = view.host.item("cleanup-scroller");
        ASSERT_TRUE(scroller);
        const auto scrolled = [&] { return scroller->property("contentY").toDouble(); };
        ASSERT_GT(scrolled(), 0) << "the review lies below the fold";
        view.host.key(Qt::Key_Return);
        view.models.settle();
        QObject* sheet = view.host.find("action-review-sheet");
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->property("opened").toBool(); }));
        QStringList heard;
        QObject::connect(
            view.host.accessibility(), &KitAccessibility::alerted, scroller, [&](QQuickItem* item) {
                QAccessibleInterface* element = QAccessible::queryAccessibleInterface(item);
                heard << (element ? element->text(QAccessible::Name) : QString());
            });
        view.host.press("cleanup-confirm-trash");
        view.gate.finish();
        view.models.settle();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->property("visible").toBool(); }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.host.shows("cleanup-outcome"); }));
        // The library saw files go: the workspace refreshes itself, as the window has it do.
        view.models.clock->advance(120);
        view.cleanup->requestAutomaticRefresh();
        view.models.settle();
        QCoreApplication::processEvents();

        EXPECT_TRUE(view.host.shows("cleanup-outcome")) << "the outcome went with the refresh";
        EXPECT_GT(scrolled(), 0) << "the page jumped to the top";
        if (!every) {
            EXPECT_EQ(view.host.focusName().toStdString(),
                      "cleanup-select-" + view.folder + "/movie0.mov");
        }
        EXPECT_EQ(heard.join(u" | ").toStdString(),
                  every ? "3 items moved to Trash. Space stays occupied until Trash is emptied."
                        : "1 item moved to Trash. Space stays occupied until Trash is emptied.")
            << "the outcome is heard once";
        // Laid out as drawn: the polish that places what the move changed comes before drawing.
        ASSERT_TRUE(drawFrames(view.host.window.get()));
        for (QQuickItem* item :
             {view.host.item("cleanup-outcome"), view.host.window->activeFocusItem()}) {
            ASSERT_TRUE(item);
            const QRectF shown =
                item->mapRectToItem(scroller, QRectF(0, 0, item->width(), item->height()));
            EXPECT_GE(shown.top(), 0) << item->objectName().toStdString() << " lies above the view";
            EXPECT_LE(shown.bottom(), scroller->height())
                << item->objectName().toStdString() << " lies below the view";
        }
    }
}

// The first move after the page opened may end as a refresh the workspace was asked for falls
// due (the library changed while the review was open, and a minute passed since the last scan):
// the refresh starts before the review closes, clears the workspace's messages and makes the
// rows busy. The run's outcome shows all the same, the keyboard goes on to the next item, and
// the page stays where the user is.
TEST(CleanupPage, AMoveThatEndsAsARefreshStartsKeepsItsOutcomeAndPlace) {
    AccessibilityRecorder accessibility;
    CleanupPageView view;
    ASSERT_TRUE(
        view.open(QStringLiteral("screens/cleanup/CleanupPage.qml"), true, QSizeF(1100, 520)));
    view.scan();
    ASSERT_EQ(view.cleanup->candidates().size(), 3u);
    view.controller->setSelected(QString::fromStdString(view.folder + "/movie1.mov"), true);
    ASSERT_TRUE(view.host.tabTo(QStringLiteral("cleanup-review")));
    QQuickItem* scroller = view.host.item("cleanup-scroller");
    ASSERT_TRUE(scroller);
    const auto scrolled = [&] { return scroller->property("contentY").toDouble(); };
    ASSERT_GT(scrolled(), 0) << "the review lies below the fold";
    view.host.key(Qt::Key_Return);
    view.models.settle();
    QObject* sheet = view.host.find("action-review-sheet");
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->property("opened").toBool(); }));
    // Asked for while the review is open, held back until the move is over.
    view.models.clock->advance(120);
    view.cleanup->requestAutomaticRefresh();
    ASSERT_FALSE(view.cleanup->isScanning());
    bool refreshedAsTheMoveEnded = false;
    QObject::connect(view.cleanup.get(), &CleanupModel::activityChanged, scroller, [&] {
        if (view.cleanup->isScanning() && !refreshedAsTheMoveEnded)
            refreshedAsTheMoveEnded = sheet->property("visible").toBool();
    });
    accessibility.events.clear();
    view.host.press("cleanup-confirm-trash");
    view.gate.finish();
    view.models.settle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->property("visible").toBool(); }));
    ASSERT_TRUE(refreshedAsTheMoveEnded) << "the refresh did not start as the move ended";
    view.models.settle();
    QCoreApplication::processEvents();
    ASSERT_TRUE(drawFrames(view.host.window.get()));

    EXPECT_TRUE(view.host.shows("cleanup-outcome")) << "the move showed no outcome";
    EXPECT_EQ(
        view.host.text("cleanup-outcome"),
        QStringLiteral("1 item moved to Trash. Space stays occupied until Trash is emptied."));
    EXPECT_EQ(view.host.focusName().toStdString(), "cleanup-select-" + view.folder + "/movie0.mov");
    EXPECT_GT(scrolled(), 0) << "the page jumped to the top";
    EXPECT_EQ(accessibility.heardAlerts().join(u" | ").toStdString(),
              "1 item moved to Trash. Space stays occupied until Trash is emptied.");
    for (QQuickItem* item :
         {view.host.item("cleanup-outcome"), view.host.window->activeFocusItem()}) {
        ASSERT_TRUE(item);
        const QRectF shown =
            item->mapRectToItem(scroller, QRectF(0, 0, item->width(), item->height()));
        EXPECT_GE(shown.top(), 0) << item->objectName().toStdString() << " lies above the view";
        EXPECT_LE(shown.bottom(), scroller->height())
            << item->objectName().toStdString() << " lies below the view";
    }
}

// The outcome of a move shows with the row the keyboard goes on from, both in view, wherever in
// a long list the moved items were; and it shows too when the move emptied the category shown.
TEST(CleanupPage, AMovesOutcomeStaysInViewWithTheKeyboard) {
    const struct {
        const char* what;
        bool farDown;  // an item far below the review, in a list longer than the window
        bool category; // every item of the category shown
        bool alone;    // the category's one item
    } cases[] = {{"an item far down a long list", true, false, false},
                 {"a category's last items", false, true, false},
                 {"a category's only item", false, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AccessibilityRecorder accessibility;
        CleanupPageView view;
        if (c.farDown)
            view.addLarge(24);
        if (c.alone)
            for (const char* name : {"Big/movie0.mov", "Big/movie1.mov"})
                std::filesystem::remove(view.models.home / name);
        ASSERT_TRUE(
            view.open(QStringLiteral("screens/cleanup/CleanupPage.qml"), true, QSizeF(1100, 620)));
        view.scan();
        ASSERT_EQ(view.cleanup->candidates().size(), c.farDown ? 27u : c.alone ? 1u : 3u);
        if (c.category) {
            view.controller->toggleCategory(0); // large files: the three movies
            view.models.settle();
            view.controller->selectShown();
        } else {
            // The list is largest first: the movies, then the big files by name.
            view.controller->setSelected(QString::fromStdString(view.folder + "/big7.bin"), true);
        }
        view.models.settle();
        ASSERT_TRUE(view.host.tabTo(QStringLiteral("cleanup-review")));
        view.host.key(Qt::Key_Return);
        view.models.settle();
        QObject* sheet = view.host.find("action-review-sheet");
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->property("opened").toBool(); }));
        accessibility.events.clear();
        view.host.press("cleanup-confirm-trash");
        view.gate.finish();
        view.models.settle();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->property("visible").toBool(); }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.host.shows("cleanup-outcome"); }))
            << "the move showed no outcome";
        // The library saw files go: the workspace refreshes itself, as the window has it do.
        view.models.clock->advance(120);
        view.cleanup->requestAutomaticRefresh();
        view.models.settle();
        QCoreApplication::processEvents();
        ASSERT_TRUE(drawFrames(view.host.window.get()));
        EXPECT_TRUE(view.host.shows("cleanup-outcome")) << "the outcome went with the refresh";

        QQuickItem* scroller = view.host.item("cleanup-scroller");
        ASSERT_TRUE(scroller);
        for (QQuickItem* item :
             {view.host.item("cleanup-outcome"), view.host.window->activeFocusItem()}) {
            ASSERT_TRUE(item);
            const QRectF shown =
                item->mapRectToItem(scroller, QRectF(0, 0, item->width(), item->height()));
            EXPECT_GE(shown.top(), 0) << item->objectName().toStdString() << " lies above the view";
            EXPECT_LE(shown.bottom(), scroller->height())
                << item->objectName().toStdString() << " lies below the view";
        }
        EXPECT_EQ(accessibility.heardAlerts().size(), 1)
            << accessibility.heardAlerts().join(u" | ").toStdString();
    }
}

// A scan the user asks for is heard as it ends, by its summary: what it checked and what it
// skipped. One the workspace runs by itself is not.
TEST(CleanupPage, ARescanIsHeardAsItEnds) {
    AccessibilityRecorder accessibility;
    CleanupPageView view;
    ASSERT_TRUE(view.open(QStringLiteral("screens/cleanup/CleanupPage.qml"), true));
    view.scan();
    ASSERT_TRUE(view.cleanup->hasReport());
    ASSERT_TRUE(drawFrames(view.host.window.get()));
    EXPECT_EQ(accessibility.heardAlerts().join(u" | ").toStdString(), "")
        << "a scan the user did not ask for was heard";

    ASSERT_TRUE(view.host.tabTo(QStringLiteral("cleanup-rescan")));
    accessibility.events.clear();
    view.host.key(Qt::Key_Return);
    view.models.settle();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        view.models.settle();
        return !view.cleanup->isScanning() && view.host.shows("cleanup-scan-summary");
    }));
    ASSERT_TRUE(drawFrames(view.host.window.get()));
    const QString summary = view.host.text("cleanup-summary-title") + QStringLiteral(", ") +
                            view.host.text("cleanup-summary-figures");
    EXPECT_EQ(accessibility.heardAlerts().join(u" | ").toStdString(), summary.toStdString());
    EXPECT_EQ(view.host.focusName(), QStringLiteral("cleanup-rescan"));
}

TEST(CleanupPage, CategoryCardsFilterTheListAndShowAllClearsIt) {
    AccessibilityRecorder accessibility;
    CleanupPageView view;
    ASSERT_TRUE(view.open());
    view.scan();
    QQuickItem* card = view.host.item("cleanup-category-installers");
    ASSERT_NE(card, nullptr);
    // A screen reader hears the card that filters the list checked, and hears it change.
    const auto readerHearsChecked = [&](bool checked) {
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(card);
        const bool told = std::ranges::any_of(accessibility.events, [&](const auto& event) {
            return event.object == card && event.type == QAccessible::StateChanged &&
                   event.changed.checked;
        });
        accessibility.events.clear();
        return element && element->state().checkable && bool(element->state().checked) == checked &&
               told;
    };
    accessibility.events.clear();
    view.host.click("cleanup-category-installers");
    view.models.settle();
    EXPECT_TRUE(readerHearsChecked(true));
    EXPECT_EQ(view.cleanup->selectedCategory(), CleanupCategory::installers);
    EXPECT_EQ(view.host.text("cleanup-section-title"), "Installers");
    EXPECT_TRUE(view.host.shows("cleanup-nothing"));
    EXPECT_EQ(view.host.text("cleanup-nothing-message"), screen::kNothingCategory);
    EXPECT_TRUE(view.host.shows("cleanup-show-all"));
    view.host.click("cleanup-category-installers"); // the selected card clears the filter
    view.models.settle();
    EXPECT_TRUE(readerHearsChecked(false));
    EXPECT_FALSE(view.cleanup->selectedCategory());
    EXPECT_FALSE(view.host.shows("cleanup-nothing"));
    view.controller->setSearchText("nothing-like-this");
    view.models.settle();
    EXPECT_EQ(view.host.text("cleanup-nothing-message"), screen::kNothingSearch);
}

TEST(CleanupPage, HomeCardsReadTheWorkspace) {
    CleanupPageView view;
    ASSERT_TRUE(view.open(QStringLiteral("screens/home/HomePage.qml")));
    EXPECT_EQ(view.textIn("cleanup-card-value", "home-cleanup-1"), "Not connected");
    view.scan();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return view.textIn("cleanup-card-value", "home-cleanup-1") ==
               DisplayFormat::byteCount(3 * kPageLarge + 3);
    })) << view.textIn("cleanup-card-value", "home-cleanup-1").toStdString()
        << view.cleanup->hasReport();
}

} // namespace
} // namespace tamrel::test
