#include "index/IndexStore.h"
#include "screens/downloads/DownloadsController.h"
#include "support/ModelHarness.h"
#include "view_support/AccessibleTree.h"
#include "view_support/ScreenHost.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

FileRecord pageDownload(const std::string& root, const std::string& name, Date created,
                        std::optional<std::string> url, FileKind kind = FileKind::document) {
    FileRecord made = record(root, name, created);
    made.createdAt = created;
    made.kind = kind;
    made.sourceURL = std::move(url);
    return made;
}

// Types `text` into the window's focused item, key by key.
void typeInto(QQuickWindow& window, const char* text) {
    for (const char* at = text; *at; ++at)
        QTest::keyClick(&window, *at);
}

// The Downloads page in a window of its own, over a model with a temporary library.
struct DownloadsView {
    ModelHarness models;
    std::string root;
    ScreenHost host;
    QQuickWindow& window = *host.window;
    QQuickItem* page = nullptr;

    DownloadsView() {
        root = models.connect({"Downloads"}).front();
        models.open();
        models.settle();
        host.attach(*models.model);
        const std::vector<FileRecord> records{
            pageDownload(root, "Invoice.pdf", 100, "https://mail.google.com/x", FileKind::pdf),
            pageDownload(root, "Notes.docx", 200, "https://chatgpt.com/c/1"),
            pageDownload(root, "Album.zip", 300, "https://github.com/a/b", FileKind::archive),
            pageDownload(root, "Poster.png", 400, "https://www.canva.com/d", FileKind::image),
            pageDownload(root, "Song.mp3", 500, std::nullopt, FileKind::audio),
            pageDownload(root, "Résumé.pdf", 600, "https://mail.google.com/y", FileKind::pdf),
        };
        for (const auto& made : records)
            models.store().upsert(made);
        models.model->refresh();
        models.settle();
    }

    DownloadsController* controller() const {
        return qobject_cast<DownloadsController*>(host.find("downloads-controller"));
    }

    // Runs the model's queued work and the screen's filter until the files shown are current.
    bool current() {
        return QTest::qWaitFor([&] {
            models.settle();
            DownloadsController* screen = controller();
            return screen && screen->state() != DownloadsController::State::Loading &&
                   screen->hasCurrentFilter();
        });
    }

    void show(int width = 1300, int height = 900) {
        page = host.load(QStringLiteral("screens/downloads/DownloadsPage.qml"),
                         QSizeF(width, height), true);
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(host.show(true));
        ASSERT_TRUE(current());
    }

    std::vector<QString> names() const {
        std::vector<QString> found;
        DownloadFileRows* files = controller()->files();
        for (int row = 0; row < files->rowCount(); ++row)
            found.push_back(files->data(files->index(row, 0), Qt::DisplayRole).toString());
        return found;
    }
};

TEST(DownloadsPage, CardsSearchKindAndLayoutNarrowTheFiles) {
    DownloadsView view;
    view.show();
    AppModel& model = *view.models.model;
    EXPECT_EQ(view.host.text("downloads-total"), "6");
    EXPECT_EQ(view.host.text("downloads-sources-count"), "downloads · 4 sources");
    EXPECT_TRUE(view.host.shows("downloads-grid"));
    EXPECT_EQ(view.host.text("downloads-page-count"), "Showing 6 of 6 downloads");

    // A card chooses its source; the title follows.
    view.host.click("download-source-gmail");
    ASSERT_TRUE(view.current());
    EXPECT_EQ(model.downloadSourceSelection(), "gmail");
    EXPECT_EQ(view.host.text("downloads-title"), "Gmail");
    EXPECT_EQ(view.names(), (std::vector<QString>{"Résumé.pdf", "Invoice.pdf"}));

    // Typed words, accents folded.
    view.host.click("downloads-search");
    typeInto(view.window, "resume");
    EXPECT_EQ(view.controller()->search(), "resume");
    ASSERT_TRUE(view.current());
    EXPECT_EQ(view.names(), (std::vector<QString>{"Résumé.pdf"}));
    view.host.press("downloads-clear-search");
    ASSERT_TRUE(view.current());
    EXPECT_EQ(view.names().size(), 2u);

    // Back to everything, then a kind and the list layout.
    view.host.click("download-source-all");
    view.controller()->setProperty("kind", 0); // Image
    ASSERT_TRUE(view.current());
    EXPECT_EQ(view.host.text("downloads-title"), "All downloads");
    EXPECT_EQ(view.names(), (std::vector<QString>{"Poster.png"}));
    view.host.click("downloads-layout-list");
    EXPECT_TRUE(view.host.shows("downloads-list"));
    EXPECT_FALSE(view.host.shows("downloads-grid"));
    EXPECT_TRUE(view.host.shows("download-row-source"));

    // A search without matches.
    view.controller()->setSearch("nothing here");
    ASSERT_TRUE(view.current());
    EXPECT_TRUE(view.host.shows("downloads-no-match"));
    EXPECT_EQ(view.host.text("downloads-page-count"), "Showing 0 of 0 downloads");
    EXPECT_FALSE(view.host.shows("downloads-load-more"));
}

// The page as a 1366 by 768 screen leaves it beside the sidebar and under the header: the page
// scrolls as a whole, and a whole tile (picture and name together) can be brought into view.
TEST(DownloadsPage, AShortWindowStillShowsAWholeRowOfFiles) {
    DownloadsView view;
    view.show(1146, 620);
    auto* grid = qobject_cast<QQuickItem*>(view.host.find("downloads-grid"));
    ASSERT_NE(grid, nullptr);
    QQuickItem* tile = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, tile),
                                  Q_ARG(int, 0));
        return tile != nullptr && tile->height() > 0;
    }));
    if (QObject* scroller = view.host.find("downloads-scroller")) {
        const double end = scroller->property("contentHeight").toDouble() -
                           scroller->property("height").toDouble();
        scroller->setProperty("contentY", std::max(0.0, end));
        QCoreApplication::processEvents();
    }
    const QRectF inGrid = tile->mapRectToItem(grid, tile->boundingRect());
    EXPECT_GE(inGrid.top(), -0.5);
    EXPECT_LE(inGrid.bottom(), grid->height() + 0.5)
        << "the file list is " << grid->height() << " high for a tile of " << tile->height();
    const QRectF inWindow = tile->mapRectToScene(tile->boundingRect());
    EXPECT_GE(inWindow.top(), -0.5);
    EXPECT_LE(inWindow.bottom(), view.window.height() + 0.5);
}

TEST(DownloadsPage, FilesAreChosenByKeyboardAndShownInTheInspector) {
    AccessibilityRecorder accessibility;
    DownloadsView view;
    view.show();
    AppModel& model = *view.models.model;

    const auto tree = accessibleTree(&view.window);
    EXPECT_TRUE(unnamedControls(tree).empty()) << ::testing::PrintToString(unnamedControls(tree));

    QQuickItem* grid = view.host.item("downloads-grid");
    ASSERT_NE(grid, nullptr);
    bool reached = false;
    for (int i = 0; i < 60 && !reached; ++i) {
        QTest::keyClick(&view.window, Qt::Key_Tab);
        reached = view.window.activeFocusItem() == grid;
    }
    ASSERT_TRUE(reached) << "Tab never reaches the files";
    QTest::keyClick(&view.window, Qt::Key_Right);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.selectedFile().has_value(); }));
    EXPECT_EQ(model.selectedFile()->name, "Song.mp3");
    EXPECT_TRUE(view.host.shows("downloads-inspector"));

    // A new word that hides the file closes the inspector.
    view.controller()->setSearch("poster");
    ASSERT_TRUE(view.current());
    EXPECT_FALSE(model.selectedFile());
    EXPECT_FALSE(view.host.shows("downloads-inspector"));
}

TEST(DownloadsPage, PickerFindsAndChoosesASource) {
    DownloadsView view;
    view.show();
    view.host.click("downloads-all-sources");
    QObject* picker = view.host.find("download-source-picker");
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker->property("opened").toBool(); }));
    // The close button sits at the sheet's right edge, across from the title.
    QQuickItem* close = view.host.item("download-source-close");
    ASSERT_NE(close, nullptr);
    auto* sheet = picker->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(sheet, nullptr);
    const QRectF closeBox = close->mapRectToItem(sheet, close->boundingRect());
    EXPECT_NEAR(closeBox.right(), sheet->width(), 1.0);
    // A query that matches nothing says so under the search field.
    typeInto(view.window, "zzz");
    ASSERT_TRUE(view.host.shows("download-source-empty"));
    EXPECT_EQ(view.host.text("download-source-empty"), "No sources match \u201Czzz\u201D");
    EXPECT_FALSE(view.host.shows("download-source-load-more"));
    for (int key = 0; key < 3; ++key)
        QTest::keyClick(&view.window, Qt::Key_Backspace);
    EXPECT_FALSE(view.host.shows("download-source-empty"));
    typeInto(view.window, "UNKNOWN");
    EXPECT_EQ(view.controller()->pickerQuery(), "UNKNOWN");
    EXPECT_EQ(view.controller()->pickerRows()->rowCount(), 1);
    QTest::keyClick(&view.window, Qt::Key_Down);
    QTest::keyClick(&view.window, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !picker->property("visible").toBool(); }));
    EXPECT_EQ(view.models.model->downloadSourceSelection(), "unknown");
    ASSERT_TRUE(view.current());
    EXPECT_EQ(view.host.text("downloads-note"),
              "These files have no saved website. Your files are still here.");

    // Escape closes a fresh picker without choosing anything.
    view.host.click("downloads-all-sources");
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker->property("opened").toBool(); }));
    EXPECT_TRUE(view.controller()->pickerQuery().isEmpty());
    QTest::keyClick(&view.window, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !picker->property("visible").toBool(); }));
    EXPECT_EQ(view.models.model->downloadSourceSelection(), "unknown");
}

// Renders the page wide and narrow in every theme, light and dark; with TAMREL_RENDER_DIR set,
// the pictures are kept there for a person to look at.
TEST(DownloadsPage, RendersWideAndNarrowInEveryTheme) {
    const QString out = qEnvironmentVariable("TAMREL_RENDER_DIR");
    for (const char* theme : {"minimal", "lilac", "midnight"}) {
        for (const char* appearance : {"light", "dark"}) {
            const int width = std::string(appearance) == "light" ? 1300 : 860;
            DownloadsView view;
            view.models.model->settings()->setThemeChoice(QString::fromUtf8(theme));
            view.models.model->settings()->setAppearance(QString::fromUtf8(appearance));
            view.show(width);
            QQuickItem* strip = view.host.item("downloads-source-strip");
            ASSERT_NE(strip, nullptr);
            EXPECT_EQ(strip->height(), 134);
            const QImage image = view.window.grabWindow();
            ASSERT_FALSE(image.isNull());
            if (!out.isEmpty())
                image.save(QDir(out).filePath(
                    QStringLiteral("downloads-%1-%2-%3.png")
                        .arg(QString::fromUtf8(theme), QString::fromUtf8(appearance))
                        .arg(width)));
        }
    }
}

} // namespace
} // namespace tamrel::test
