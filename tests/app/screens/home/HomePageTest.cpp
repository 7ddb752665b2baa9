/*
 * Loads the Home page's QML into a window and checks what a person meets there: which parts are
 * visible, where clicks and keys lead, how the parts are placed at each width, and whether the
 * drawing can be read. Each test builds a HomeView, prepares the model through fill(), settings or
 * AppModelTestAccess as needed, and calls show(). Only after that can item() and click() find
 * parts by object name. Results are then read from the items, from the grabbed picture, or from
 * the model that the page acts on.
 */
#include "index/IndexStore.h"
#include "scaffold/AppContext.h"
#include "support/AppModelTestAccess.h"
#include "support/ModelHarness.h"
#include "view_support/AccessibleTree.h"
#include "view_support/Contrast.h"
#include "view_support/ScreenHost.h"

#include <QDir>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace tamrel::test {
namespace {

// The optional source address decides whether a file also counts as a download with a source;
// without it the file appears only under its kind and among the recent files.
FileRecord pageFile(const std::string& root, const std::string& name, FileKind kind,
                    std::int64_t size, Date indexedAt,
                    std::optional<std::string> sourceURL = std::nullopt) {
    FileRecord made = record(root, name, indexedAt);
    made.kind = kind;
    made.size = size;
    made.indexedAt = indexedAt;
    made.sourceURL = std::move(sourceURL);
    return made;
}

// The Home page in a window of its own, over a model with a temporary library.
struct HomeView {
    // Declared before host, so it is destroyed after it: the page and its window are gone before
    // the model they are attached to.
    ModelHarness models;
    std::string docs;
    ScreenHost host;
    // Bound to the host's window during initialisation, so it has to stay below host.
    QQuickWindow& window = *host.window;
    // Null until show() has loaded the page.
    QQuickItem* page = nullptr;

    // Attaches the model but loads no page yet, which leaves a test room to add files or choose a
    // theme before the first drawing. Without a connected folder docs is empty, so fill() belongs
    // only to a connected view.
    explicit HomeView(bool connected = true) {
        if (connected)
            docs = models.connect({"Docs"}).front();
        models.open();
        models.settle();
        host.attach(*models.model);
    }

    void fill() {
        // The indexedAt values rise from 500 to 580, which makes Song.mp3 the newest file and so
        // the first recent row. GitHub is the only source with two files, which puts it first
        // among the sources. Tests below rely on both, so a new record must not change either
        // order unnoticed.
        std::vector<FileRecord> records{
            pageFile(docs, "Holiday.jpg", FileKind::image, 3'400'000, 500),
            pageFile(docs, "Screenshot 2026-03-01.png", FileKind::image, 900'000, 510),
            pageFile(docs, "Trailer.mp4", FileKind::video, 240'000'000, 520),
            pageFile(docs, "Invoice.pdf", FileKind::pdf, 120'000, 530, "https://mail.google.com/x"),
            pageFile(docs, "Notes.docx", FileKind::document, 40'000, 540,
                     "https://chatgpt.com/c/1"),
            pageFile(docs, "Album.zip", FileKind::archive, 52'000'000, 550,
                     "https://github.com/a/b"),
            pageFile(docs, "Tool.AppImage", FileKind::application, 88'000'000, 560,
                     "https://github.com/t/u"),
            pageFile(docs, "Poster.png", FileKind::image, 2'000'000, 570,
                     "https://www.canva.com/d"),
            pageFile(docs, "Song.mp3", FileKind::audio, 6'000'000, 580, "ftp://old.example/song"),
        };
        // The store is written directly, so the model has to be refreshed and settled before the
        // page can show the files.
        for (const auto& made : records)
            models.store().upsert(made);
        models.model->refresh();
        models.settle();
    }

    // Shows the page over the window's background, as the main window paints it.
    void show(int width, int height = 1100) {
        // The last argument asks for the background behind the page; the contrast test reads
        // colours from the grabbed picture and needs the ground as it is really painted.
        page = host.load(QStringLiteral("screens/home/HomePage.qml"), QSizeF(width, height), true);
        // A failed ASSERT leaves only show(), not the test that called it. It also needs a
        // function returning void, so show() cannot return the page.
        ASSERT_NE(page, nullptr);
        host.show();
    }

    QQuickItem* item(const char* name) const { return host.item(name); }
    void click(const char* name) { host.click(name); }
};

TEST(HomePage, WithoutFoldersOffersToConnectOne) {
    HomeView view(false);
    view.show(1000);
    // Checked for null first because the next line dereferences it. The parts expected to be
    // hidden exist as items too; they are only invisible.
    ASSERT_NE(view.item("home-connection-card"), nullptr);
    EXPECT_TRUE(view.item("home-connection-card")->isVisible());
    EXPECT_FALSE(view.item("home-item-count")->isVisible());
    EXPECT_FALSE(view.item("home-refresh")->isVisible());
    EXPECT_EQ(view.item("home-subtitle")->property("text").toString(),
              "Your files, with a little more clarity.");
    view.click("choose-first-folder");
    EXPECT_EQ(view.models.picker->requests.size(), 1u);
}

// The page reads indexing from the model's folders object: the subtitle gives way to the
// scanning line while a scan runs, and comes back when it ends.
TEST(HomePage, IndexingLineFollowsTheFolders) {
    HomeView view;
    view.show(1000);
    ASSERT_NE(view.item("home-indexing-status"), nullptr);
    // The second true checks that the line comes back after it has been hidden once, which a
    // single on and off would not show.
    for (bool indexing : {true, false, true}) {
        AppModelTestAccess::setIsIndexing(*view.models.model, indexing);
        EXPECT_EQ(view.item("home-indexing-status")->isVisible(), indexing);
        EXPECT_EQ(view.item("home-subtitle")->isVisible(), !indexing);
        EXPECT_EQ(view.item("home-indexing-spinner")->property("running").toBool(), indexing);
    }
    // The loop ends on true, so the flag is cleared before the model is torn down.
    AppModelTestAccess::setIsIndexing(*view.models.model, false);
}

TEST(HomePage, CardsAndRowsLeadToTheirScreens) {
    HomeView view;
    view.fill();
    view.show(1200);
    EXPECT_FALSE(view.item("home-connection-card")->isVisible());
    EXPECT_EQ(view.item("home-subtitle")->property("text").toString(),
              "Files from your connected folders, all in one place.");

    view.click("home-category-1"); // Videos
    AppModel& model = *view.models.model;
    EXPECT_EQ(model.section(), AppSection::files);
    EXPECT_EQ(model.libraryKind(), FileKind::video);

    // Opening a category has already moved the model to files, so the section is put back before
    // the recent row is clicked.
    model.setSection(AppSection::overview);
    view.click("home-recent-0");
    ASSERT_TRUE(model.selectedFile());
    EXPECT_EQ(model.selectedFile()->name, "Song.mp3");

    // The page has a window of its own and stays there whatever section the model is in. The next
    // clicks therefore need no return to the overview, and each expects a section different from
    // the last.
    view.click("home-cleanup-2");
    EXPECT_EQ(model.section(), AppSection::storage);

    view.click("home-source-0");
    EXPECT_EQ(model.section(), AppSection::downloads);
    EXPECT_EQ(model.downloadSourceSelection(), "github"); // the source with the most downloads
}

// Every card, link and row is reached with Tab, reads as a named button or link, and Return
// does what a click does.
TEST(HomePage, CardsLinksAndRowsWorkByKeyboard) {
    // Declared before the view, so it is in place while the page is being built and lasts until
    // the page is gone.
    AccessibilityRecorder accessibility;
    HomeView view;
    view.fill();
    view.show(1200);
    // requestActivate() only asks the platform and returns at once. The test waits for the window
    // to become active, because the focus checks below depend on it.
    view.window.requestActivate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.window.isActive(); }));
    AppModel& model = *view.models.model;

    const auto tree = accessibleTree(&view.window);
    EXPECT_TRUE(unnamedControls(tree).empty()) << ::testing::PrintToString(unnamedControls(tree));
    EXPECT_NE(nodeNamed(tree, QAccessible::Heading, QStringLiteral("Your library")), nullptr);
    const QString greeting = view.item("home-greeting")->property("text").toString();
    EXPECT_NE(nodeNamed(tree, QAccessible::StaticText, greeting), nullptr)
        << "the greeting is not read";

    struct Stop {
        const char* name;
        AppSection section;
    };
    for (const Stop& stop :
         {Stop{"home-category-1", AppSection::files}, Stop{"home-all-files", AppSection::files},
          Stop{"home-cleanup-2", AppSection::storage},
          Stop{"home-source-0", AppSection::downloads}}) {
        // Back to the overview before each stop, so the section checked at the end can only come
        // from pressing Return on this item.
        model.setSection(AppSection::overview);
        QQuickItem* target = view.item(stop.name);
        ASSERT_NE(target, nullptr) << stop.name;
        bool reached = false;
        // Focus carries on from the previous stop and may have to wrap round the page. The limit
        // of 80 presses turns an item that Tab cannot reach into a failure instead of an endless
        // loop.
        for (int i = 0; i < 80 && !reached; ++i) {
            QTest::keyClick(&view.window, Qt::Key_Tab);
            reached = view.window.activeFocusItem() == target;
        }
        ASSERT_TRUE(reached) << "Tab never reaches " << stop.name;
        // Read again after the Tab presses, because the tree taken at the start does not show
        // where the focus is now.
        const auto focusedTree = accessibleTree(&view.window);
        const AccessibleNode* node = nodeOf(focusedTree, target);
        ASSERT_NE(node, nullptr) << stop.name;
        EXPECT_TRUE(node->role == QAccessible::Button || node->role == QAccessible::Link)
            << stop.name;
        EXPECT_TRUE(node->state.focused) << stop.name;
        QTest::keyClick(&view.window, Qt::Key_Return);
        view.models.settle();
        EXPECT_EQ(model.section(), stop.section) << stop.name;
    }
}

TEST(HomePage, FollowsTheWidthsBreakpoints) {
    HomeView view;
    view.fill();
    view.show(800);
    QQuickItem* recent = view.item("home-recent");
    QQuickItem* sources = view.item("home-sources");
    EXPECT_GT(sources->y(), recent->y()); // stacked
    // At a width of 800 there are three columns, so card 3 starts the second row: one card height
    // plus the gap of 14 below card 0.
    EXPECT_EQ(view.item("home-category-3")->y(),
              view.item("home-category-0")->y() + view.item("home-category-0")->height() + 14);
    // The page and the window are resized separately, and the events are then processed so that
    // the layout has caught up before positions are read. At 1000 all six cards share one row.
    view.page->setWidth(1000);
    view.window.resize(1000, 1100);
    QCoreApplication::processEvents();
    EXPECT_EQ(sources->y(), recent->y()); // side by side
    EXPECT_DOUBLE_EQ(sources->width(), 320);
    EXPECT_EQ(view.item("home-category-5")->y(), view.item("home-category-0")->y());
}

// Renders the page at the widths and in the themes that matter; with TAMREL_RENDER_DIR set, the
// pictures are kept there for a person to look at.
TEST(HomePage, RendersInEveryThemeAndWidth) {
    const QString out = qEnvironmentVariable("TAMREL_RENDER_DIR");
    for (const char* theme : {"minimal", "lilac", "midnight"}) {
        for (const char* state : {"empty", "indexing", "populated"}) {
            for (int width : {780, 900, 1200}) {
                // Every combination gets a fresh view, 3 themes by 3 states by 3 widths, 27 in
                // all. Only the "empty" state goes without a connected folder.
                HomeView view(std::string(state) != "empty");
                if (std::string(state) == "populated")
                    view.fill();
                // No settle() follows, unlike in fill(), since waiting for the scan to finish
                // would defeat the purpose of this state.
                if (std::string(state) == "indexing")
                    view.models.model->folders()->rescan();
                view.models.model->settings()->setThemeChoice(QString::fromUtf8(theme));
                view.show(width);
                const QImage image = view.window.grabWindow();
                // Without an output folder this is the only check: the page loads and gives a
                // picture. How it looks is left to the person who opens the files.
                ASSERT_FALSE(image.isNull());
                if (!out.isEmpty())
                    image.save(QDir(out).filePath(
                        QStringLiteral("home-%1-%2-%3.png")
                            .arg(QString::fromUtf8(theme), QString::fromUtf8(state))
                            .arg(width)));
            }
        }
    }
}

// A category without files shows "—" as its size. The dash as drawn (a thin stroke, softened at
// its edges) reads at 4.5:1 on its card in every theme and scheme, as its colour does.
TEST(HomePage, AnEmptySizesDashReadsOnItsCard) {
    for (const char* theme : {"minimal", "lilac", "midnight"}) {
        for (const char* appearance : {"light", "dark"}) {
            SCOPED_TRACE(std::string(theme) + " " + appearance);
            HomeView view; // a folder, no files yet
            view.models.model->settings()->setThemeChoice(QString::fromUtf8(theme));
            view.models.model->settings()->setAppearance(QString::fromUtf8(appearance));
            view.models.settle();
            view.show(1200);
            QQuickItem* size = view.item("folder-card-size");
            ASSERT_NE(size, nullptr);
            // Makes sure that the dash is what gets measured; any other text would make the
            // contrast below say nothing about it.
            ASSERT_EQ(size->property("text").toString(), QStringLiteral("—"));
            const QImage image = view.window.grabWindow();
            ASSERT_FALSE(image.isNull());
            // Items are placed in logical units, while the grabbed image has physical pixels. At a
            // ratio of 2 the point (10, 20) is read from pixel (20, 40).
            const qreal scale = image.devicePixelRatio();
            const QRect drawn =
                size->mapRectToScene(QRectF(0, 0, size->width(), size->height())).toAlignedRect();
            // The card's ground: the top left of the size's line, which the right-aligned dash
            // leaves empty.
            const QColor ground = image.pixelColor(QPointF(drawn.topLeft() * scale).toPoint());
            // 1 is the lowest contrast two colours can have. The loops keep the highest value
            // found, because softened edge pixels are weaker than the middle of the stroke and an
            // average would count the empty ground as well. QRect's bottom() and right() are still
            // inside the rectangle, hence the <= in both loops.
            double strongest = 1;
            for (int y = drawn.top(); y <= drawn.bottom(); ++y)
                for (int x = drawn.left(); x <= drawn.right(); ++x)
                    strongest =
                        std::max(strongest,
                                 contrast(image.pixelColor(QPointF(QPoint(x, y) * scale).toPoint()),
                                          ground));
            EXPECT_GE(strongest, 4.5) << "on " << ground.name().toStdString();
        }
    }
}

} // namespace
} // namespace tamrel::test
