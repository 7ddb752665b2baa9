#include "index/IndexStore.h"
#include "model/AppPlans.h"
#include "screens/downloads/DownloadsController.h"
#include "support/ModelHarness.h"
#include "support/TaskProbe.h"
#include "view_support/AccessibleTree.h"
#include "view_support/AnnouncedNames.h"
#include "view_support/Eventually.h"
#include "view_support/ScreenHost.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <string_view>

namespace tamrel::test {
namespace {

// Receives the addresses the desktop is asked to open.
class DownloadsOpenedUrls : public QObject {
    Q_OBJECT
public:
    DownloadsOpenedUrls() {
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "opened");
    }
    ~DownloadsOpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList paths;
public slots:
    void opened(const QUrl& url) { paths << url.toLocalFile(); }
};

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

    // Opens the source picker from "All sources": the picker once open, else null.
    QObject* openSourcePicker() {
        host.click("downloads-all-sources");
        QObject* picker = host.find("download-source-picker");
        if (!picker || !QTest::qWaitFor([&] { return picker->property("opened").toBool(); }))
            return nullptr;
        return picker;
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

// With an index that is not a database the library stays closed: the page says the library is
// unavailable, not "Connect your Downloads folder", and counts nothing.
TEST(DownloadsPage, AnUnavailableLibraryIsNotAnEmptyOne) {
    ModelHarness models;
    models.connect({"Downloads"});
    models.home.createFile("data/index.sqlite", std::string(4096, 'j'));
    models.open();
    models.settle();
    ScreenHost host;
    host.attach(*models.model);
    ASSERT_NE(
        host.load(QStringLiteral("screens/downloads/DownloadsPage.qml"), QSizeF(1300, 900), true),
        nullptr);
    ASSERT_TRUE(host.show(true));
    models.settle();
    EXPECT_TRUE(host.shows("downloads-unavailable"));
    EXPECT_FALSE(host.shows("downloads-empty"));
    EXPECT_FALSE(host.shows("downloads-total"));
}

// The page as a 1366 by 768 screen leaves it beside the sidebar and under the header, at 100 %
// and at 150 % (a 910 by 512 window), with and without the details of a file open: the page
// scrolls as a whole, and a whole tile (picture, name, size and source) can be brought into view.
TEST(DownloadsPage, AShortWindowStillShowsAWholeRowOfFiles) {
    const struct {
        int width;
        int height;
        bool details;
    } sizes[] = {{1146, 620, false}, {1146, 620, true}, {690, 380, false}, {690, 380, true}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message()
                     << size.width << "x" << size.height << (size.details ? " with details" : ""));
        DownloadsView view;
        view.show(size.width, size.height);
        auto* grid = qobject_cast<QQuickItem*>(view.host.find("downloads-grid"));
        ASSERT_NE(grid, nullptr);
        QQuickItem* tile = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, tile),
                                      Q_ARG(int, 0));
            return tile != nullptr && tile->height() > 0;
        }));
        if (size.details) {
            view.controller()->selectFile(tile->property("path").toString());
            ASSERT_TRUE(QTest::qWaitFor([&] { return view.host.shows("downloads-inspector"); }));
        }
        QCoreApplication::processEvents();
        // The page is scrolled as a person would, to the tile.
        if (auto* scroller = qobject_cast<QQuickItem*>(view.host.find("downloads-scroller"))) {
            auto* content = scroller->property("contentItem").value<QQuickItem*>();
            const double end = scroller->property("contentHeight").toDouble() - scroller->height();
            const double top = tile->mapRectToItem(content, tile->boundingRect()).top();
            scroller->setProperty("contentY", std::clamp(top - 8, 0.0, std::max(0.0, end)));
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
}

// Too short a window for the browser's one row of files scrolls as one page: never a page that
// scrolls with a list scrolling inside it. The keys take the page to the file they reach, and the
// details of a file stay in view beside the files shown.
TEST(DownloadsPage, AShortWindowScrollsAsOnePage) {
    const struct {
        int width;
        int height;
    } sizes[] = {{1146, 620}, {910, 512}, {690, 380}, {1300, 900}};
    for (const auto& size : sizes) {
        for (const char* layout : {"Grid", "List"}) {
            SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " " << layout);
            DownloadsView view;
            for (int i = 0; i < 30; ++i)
                view.models.store().upsert(
                    pageDownload(view.root, "Scan " + std::to_string(i) + ".pdf", 1000 + i,
                                 "https://example.com/s", FileKind::pdf));
            view.models.model->refresh();
            view.show(size.width, size.height);
            if (std::string_view(layout) == "List")
                view.controller()->setLayout(DownloadsController::List);
            auto* files = qobject_cast<QQuickItem*>(view.host.find(
                std::string_view(layout) == "Grid" ? "downloads-grid" : "downloads-list"));
            auto* scroller = qobject_cast<QQuickItem*>(view.host.find("downloads-scroller"));
            ASSERT_TRUE(files && scroller);
            ASSERT_TRUE(QTest::qWaitFor([&] { return files->isVisible() && files->height() > 0; }));
            // The page takes the files' full height on the window's next layouts, which a busy
            // machine draws late: the heights are read once they are drawn.
            ASSERT_TRUE(drawFrames(&view.window));
            const auto scrolls = [](QQuickItem* area) {
                return area->property("interactive").toBool() &&
                       area->property("contentHeight").toDouble() > area->height() + 0.5;
            };
            const bool pageScrolls =
                scroller->property("contentHeight").toDouble() > scroller->height() + 0.5;
            EXPECT_FALSE(pageScrolls && scrolls(files)) << "two scrolling areas, one in the other";

            // With a file's details open (the files then take less width), End goes to the last
            // file, and the page shows it whole.
            files->forceActiveFocus(Qt::TabFocusReason);
            QTest::keyClick(&view.window, Qt::Key_Home);
            ASSERT_TRUE(QTest::qWaitFor([&] { return view.controller()->hasSelection(); }));
            auto* details = qobject_cast<QQuickItem*>(view.host.find("downloads-inspector"));
            // The details show with the selection, and the files make room for them on the
            // window's next layout: End goes to the files as they are laid out then, not to rows
            // that move as the files narrow.
            const auto besideTheFiles = [&] {
                if (!details || !details->isVisible() || details->width() <= 0)
                    return false;
                const QRectF panel = details->mapRectToScene(details->boundingRect());
                const QRectF shown = files->mapRectToScene(files->boundingRect());
                return shown.right() <= panel.left() + 0.5;
            };
            ASSERT_TRUE(QTest::qWaitFor(besideTheFiles)) << "the details are not beside the files";
            // The narrower files take more rows, and the page their height, in the same frames:
            // End reveals the last file in the page as it is then.
            ASSERT_TRUE(drawFrames(&view.window));
            QTest::keyClick(&view.window, Qt::Key_End);
            const int lastRow = files->property("count").toInt() - 1;
            const auto lastShownWhole = [&] {
                auto* last = files->property("currentItem").value<QQuickItem*>();
                if (!last || files->property("currentIndex").toInt() != lastRow)
                    return false;
                const QRectF shown = last->mapRectToScene(last->boundingRect());
                return shown.top() >= -0.5 && shown.bottom() <= view.window.height() + 0.5;
            };
            EXPECT_TRUE(QTest::qWaitFor(lastShownWhole))
                << "the last file is not in view: row " << files->property("currentIndex").toInt()
                << " of " << files->property("count").toInt() << " (last " << lastRow << "), at " <<
                [&] {
                    auto* current = files->property("currentItem").value<QQuickItem*>();
                    if (!current)
                        return std::string("nowhere");
                    const QRectF r = current->mapRectToScene(current->boundingRect());
                    return std::to_string(r.top()) + ".." + std::to_string(r.bottom());
                }()
                << " in a window " << view.window.height() << " high, page at "
                << scroller->property("contentY").toDouble() << ", list at "
                << files->property("contentY").toDouble();
            QCoreApplication::processEvents();
            const QRectF panel = details->mapRectToScene(details->boundingRect());
            EXPECT_LT(panel.top(), view.window.height() - 40) << "the details are beside the file";
            EXPECT_GT(panel.bottom(), 40);
        }
    }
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
        reached = grid->hasActiveFocus();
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

// The grid and the list of downloads, each with the key that moves to the next file.
struct DownloadsLayoutCase {
    DownloadsController::Layout layout;
    const char* list;
    Qt::Key next;
};

class DownloadsLayoutKeys : public ::testing::TestWithParam<DownloadsLayoutCase> {
protected:
    AccessibilityRecorder accessibility;
    DownloadsOpenedUrls opened;
    DownloadsView view;
    QQuickItem* list = nullptr;

    void SetUp() override {
        // The files are on disk: the desktop is never asked to open a file that is not there.
        for (const char* name :
             {"Invoice.pdf", "Notes.docx", "Album.zip", "Poster.png", "Song.mp3", "Résumé.pdf"})
            view.models.home.createFile(std::string("Downloads/") + name, "saved");
        view.show();
        view.controller()->setLayout(GetParam().layout);
        list = view.host.item(GetParam().list);
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->property("count").toInt() == 6; }));
    }
    void key(int key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(&view.window, Qt::Key(key), modifiers);
        view.models.settle();
    }
    bool tabToList() {
        for (int i = 0; i < 60; ++i) {
            if (list->hasActiveFocus())
                return true;
            key(Qt::Key_Tab);
        }
        return false;
    }
    QString selectedPath() const {
        const auto& selected = view.models.model->selectedFile();
        return selected ? QString::fromStdString(selected->path) : QString();
    }
    QQuickItem* fileAt(int index) const {
        QQuickItem* file = nullptr;
        (void)QTest::qWaitFor([&] {
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, file),
                                      Q_ARG(int, index));
            return file != nullptr && file->width() > 0;
        });
        return file;
    }
};

// Each move is heard once, on the file reached, with its source, size and date; Home, End and
// the page keys move too, and every file the keyboard reaches is the selected one.
TEST_P(DownloadsLayoutKeys, EachMoveIsHeardOnceOnTheFileWithItsSourceSizeAndDate) {
    ASSERT_TRUE(tabToList());
    const struct {
        Qt::Key key;
        int index;
    } moves[] = {{GetParam().next, 1}, {GetParam().next, 2},  {Qt::Key_End, 5},
                 {Qt::Key_Home, 0},    {Qt::Key_PageDown, 5}, {Qt::Key_PageUp, 0}};
    for (const auto& move : moves) {
        SCOPED_TRACE(QKeySequence(move.key).toString().toStdString());
        accessibility.events.clear();
        key(move.key);
        QCoreApplication::processEvents();
        EXPECT_EQ(list->property("currentIndex").toInt(), move.index);
        auto* current = list->property("currentItem").value<QQuickItem*>();
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(selectedPath(), current->property("path").toString());
        const QStringList told = accessibility.told();
        const QStringList focus = told.filter(QRegularExpression(QStringLiteral("^focus ")));
        ASSERT_EQ(focus.size(), 1) << told.join(QStringLiteral(" | ")).toStdString();
        const QString name = current->property("name").toString();
        EXPECT_TRUE(focus.front().startsWith(QStringLiteral("focus ") + name))
            << focus.front().toStdString();
        // Name, source (when the file has one), size and a date with its year.
        EXPECT_TRUE(focus.front().contains(
            QRegularExpression(QStringLiteral(", [^,]+, \\w{3} \\d+, 19[67]\\d$"))))
            << focus.front().toStdString();
    }
}

// A download opens as a file of the library does: Return and a double-click open it (the file the
// first click landed on), Escape lets go of it and closes its details.
TEST_P(DownloadsLayoutKeys, ReturnAndADoubleClickOpenAndEscapeClosesTheDetails) {
    ASSERT_TRUE(tabToList());
    key(GetParam().next);
    const QString reached = selectedPath();
    ASSERT_FALSE(reached.isEmpty());
    key(Qt::Key_Return);
    EXPECT_EQ(opened.paths, QStringList{reached});

    ASSERT_TRUE(QTest::qWaitFor([&] { return view.host.shows("downloads-inspector"); }));
    key(Qt::Key_Escape);
    EXPECT_TRUE(selectedPath().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view.host.shows("downloads-inspector"); }));

    opened.paths.clear();
    QQuickItem* third = fileAt(3);
    ASSERT_NE(third, nullptr);
    const QString path = third->property("path").toString();
    const QPoint point =
        third->mapToScene(QPointF(third->width() / 2, third->height() / 2)).toPoint();
    QTest::mouseClick(&view.window, Qt::LeftButton, {}, point);
    view.models.settle();
    // The second click of the pair, within the double-click interval of the first.
    QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;
    QTest::mouseClick(&view.window, Qt::LeftButton, {}, point);
    view.models.settle();
    EXPECT_EQ(opened.paths, QStringList{path});
    // The click took the keyboard: Return opens the clicked file too.
    EXPECT_TRUE(list->hasActiveFocus());
    opened.paths.clear();
    key(Qt::Key_Return);
    EXPECT_EQ(opened.paths, QStringList{path});
}

// A file selected while the keyboard was elsewhere (in the other layout, before it changed): the
// keyboard enters the files on it, the file the details name.
TEST_P(DownloadsLayoutKeys, TheKeyboardEntersOnTheSelectedFile) {
    QQuickItem* fourth = fileAt(4);
    ASSERT_NE(fourth, nullptr);
    const QString path = fourth->property("path").toString();
    view.controller()->selectFile(path);
    view.models.settle();
    ASSERT_EQ(selectedPath().toStdString(), path.toStdString());
    ASSERT_TRUE(tabToList());
    auto* current = list->property("currentItem").value<QQuickItem*>();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->property("path").toString().toStdString(), path.toStdString());
    key(Qt::Key_Menu);
    QObject* menu = view.host.find("file-context-menu");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->property("path").toString().toStdString(), path.toStdString());
    key(Qt::Key_Escape);
}

// A file selected far down the files in one layout: after a change of layout the keyboard enters
// the other on it, and it shows at once as a reader is told of it, not after the rows glide from
// their top.
TEST(DownloadsPage, TheKeyboardEntersAnotherLayoutOnTheSelectedFileInView) {
    const struct {
        DownloadsController::Layout from, to;
        const char* list;
    } switches[] = {
        {DownloadsController::Grid, DownloadsController::List, "downloads-list"},
        {DownloadsController::List, DownloadsController::Grid, "downloads-grid"},
    };
    for (const auto& change : switches) {
        SCOPED_TRACE(change.list);
        DownloadsView view;
        for (int number = 0; number < 60; ++number)
            view.models.store().upsert(
                pageDownload(view.root, "Report-" + std::to_string(100 + number) + ".pdf",
                             1000 + number, "https://example.org/r"));
        view.models.model->refresh();
        view.models.settle();
        view.show();
        view.controller()->setLayout(change.from);
        ASSERT_TRUE(view.current());
        DownloadFileRows* files = view.controller()->files();
        ASSERT_TRUE(QTest::qWaitFor([&] { return files->rowCount() > 50; }));
        const QString path = files->faces()[50].path;
        ASSERT_FALSE(path.isEmpty());
        view.controller()->selectFile(path);
        view.models.settle();
        view.controller()->setLayout(change.to);
        QQuickItem* list = view.host.item(change.list);
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return list->isVisible() && list->property("count").toInt() > 50; }));
        ASSERT_TRUE(list->property("interactive").toBool()) << "the page scrolls as one";

        AccessibilityRecorder reader;
        for (int press = 0; press < 60 && !list->hasActiveFocus(); ++press) {
            QTest::keyClick(&view.window, Qt::Key_Tab);
            view.models.settle();
        }
        ASSERT_TRUE(list->hasActiveFocus()) << "Tab never reached the files";
        auto* current = list->property("currentItem").value<QQuickItem*>();
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->property("path").toString().toStdString(), path.toStdString());
        const auto inView = [&] {
            const QRectF shown = current->mapRectToItem(list, current->boundingRect());
            return shown.top() >= -0.5 && shown.bottom() <= list->height() + 0.5;
        };
        EXPECT_TRUE(inView()) << "the file the keyboard entered on is out of view";
        ASSERT_TRUE(drawFrames(&view.window));
        EXPECT_TRUE(inView()) << "the files moved the keyboard's out of view";
    }
}

// A file cut by the top edge of the files, in either layout, is chosen by a click on the part
// of it still shown, however little of it that is.
TEST(DownloadsPage, AClickJustBelowTheTopEdgeChoosesTheFileItCuts) {
    const struct {
        DownloadsController::Layout layout;
        const char* name;
    } layouts[] = {
        {DownloadsController::List, "downloads-list"},
        {DownloadsController::Grid, "downloads-grid"},
    };
    for (const auto& shown : layouts) {
        SCOPED_TRACE(shown.name);
        DownloadsView view;
        for (int number = 0; number < 60; ++number)
            view.models.store().upsert(
                pageDownload(view.root, "Report-" + std::to_string(100 + number) + ".pdf",
                             1000 + number, "https://example.org/r"));
        view.models.model->refresh();
        view.models.settle();
        view.show();
        view.controller()->setLayout(shown.layout);
        ASSERT_TRUE(view.current());
        QQuickItem* files = view.host.item(shown.name);
        ASSERT_NE(files, nullptr);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return files->isVisible() && files->property("count").toInt() > 50; }));
        ASSERT_TRUE(files->property("interactive").toBool()) << "the page scrolls as one";
        // The third row of files is cut by the top edge, 20 pixels of it hidden above.
        const qreal step =
            shown.layout == DownloadsController::List ? 60 : files->property("cellHeight").toReal();
        files->setProperty("contentY", files->property("originY").toReal() + 2 * step + 20);
        ASSERT_TRUE(drawFrames(&view.window));
        const QPointF inFiles(files->width() / 4, 5);
        const QPointF inContent(inFiles.x() + files->property("contentX").toReal(),
                                inFiles.y() + files->property("contentY").toReal());
        QQuickItem* cut = nullptr;
        QMetaObject::invokeMethod(files, "itemAt", Q_RETURN_ARG(QQuickItem*, cut),
                                  Q_ARG(qreal, inContent.x()), Q_ARG(qreal, inContent.y()));
        ASSERT_NE(cut, nullptr) << "no file under the point";
        const QRectF cutShown = cut->mapRectToItem(files, cut->boundingRect());
        ASSERT_LT(cutShown.top(), 0) << "the file is not cut by the edge";
        const QString path = cut->property("path").toString();
        ASSERT_FALSE(path.isEmpty());

        QTest::mouseClick(&view.window, Qt::LeftButton, {}, files->mapToScene(inFiles).toPoint());
        view.models.settle();
        const auto& selected = view.models.model->selectedFile();
        EXPECT_EQ(selected ? selected->path : std::string(), path.toStdString())
            << "the click did not choose the file it landed on";
    }
}

// F2 renames the file the keyboard is on, as the details panel's Rename does.
TEST_P(DownloadsLayoutKeys, F2RenamesTheSelectedFile) {
    ASSERT_TRUE(tabToList());
    key(GetParam().next);
    ASSERT_FALSE(selectedPath().isEmpty());
    QObject* rename = view.host.find("rename-sheet");
    ASSERT_NE(rename, nullptr);
    key(Qt::Key_F2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return rename->property("opened").toBool(); }))
        << "F2 opened no rename sheet";
}

INSTANTIATE_TEST_SUITE_P(Layouts, DownloadsLayoutKeys,
                         ::testing::Values(DownloadsLayoutCase{DownloadsController::Grid,
                                                               "downloads-grid", Qt::Key_Right},
                                           DownloadsLayoutCase{DownloadsController::List,
                                                               "downloads-list", Qt::Key_Down}),
                         [](const auto& test) { return std::string(test.param.list).substr(10); });

// A file renamed from the details beside the downloads says so under the files, shown and heard
// once, as a rename from the library's details does; the next search takes the line away.
TEST(DownloadsPage, ARenameFromTheDetailsIsShownAndHeardOnce) {
    DownloadsView view;
    for (const char* name :
         {"Invoice.pdf", "Notes.docx", "Album.zip", "Poster.png", "Song.mp3", "Résumé.pdf"})
        view.models.home.createFile(std::string("Downloads/") + name, "saved");
    view.show();
    AppModel& model = *view.models.model;
    for (const LibraryRecord& file : *model.files())
        if (file.name == "Notes.docx")
            model.setSelectedFile(file);
    QQuickItem* rename = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        rename = view.host.item("inspector-rename");
        return rename && rename->isVisible();
    }));
    AlertedNames alerts(view.host.qml.engine());
    ASSERT_TRUE(alerts.listening());
    QMetaObject::invokeMethod(rename, "clicked");
    QQuickItem* field = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        field = view.host.item("rename-field");
        return field && field->isVisible() && field->hasActiveFocus();
    }));
    QTest::keyClick(&view.window, Qt::Key_A, Qt::ControlModifier);
    typeInto(view.window, "Plans <i>.docx");
    QTest::keyClick(&view.window, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        view.models.settle();
        return model.plans()->proposedPlan().has_value();
    })) << model.errorMessage().value_or(QString()).toStdString();
    probe(model.plans()->confirmPlan(model.plans()->proposedPlan()->id));
    view.models.settle();
    ASSERT_TRUE(QDir(QString::fromStdString(view.root)).exists(QStringLiteral("Plans <i>.docx")));

    const QString renamed = QStringLiteral("Renamed to \u201cPlans <i>.docx\u201d");
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.host.shows("downloads-action-outcome"); }));
    EXPECT_EQ(view.host.text("downloads-action-outcome"), renamed);
    QCoreApplication::processEvents();
    EXPECT_EQ(alerts.names, QStringList{renamed});

    view.controller()->setSearch(QStringLiteral("invoice"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view.host.shows("downloads-action-outcome"); }));
}

// A file sent to the Trash from its menu in the downloads says so, shown and heard once, as the
// library's Trash does: under the files, or over the empty page when it was the last download.
TEST(DownloadsPage, ATrashFromAFilesMenuIsShownAndHeardOnce) {
    for (const bool last : {false, true}) {
        SCOPED_TRACE(last ? "the last download" : "one of several");
        AccessibilityRecorder accessibility;
        DownloadsView view;
        for (const char* name :
             {"Invoice.pdf", "Notes.docx", "Album.zip", "Poster.png", "Song.mp3", "Résumé.pdf"})
            if (!last || name == std::string_view("Invoice.pdf"))
                view.models.home.createFile(std::string("Downloads/") + name, "saved");
        view.show();
        AppModel& model = *view.models.model;
        QString path;
        for (const LibraryRecord& file : *model.files())
            if (file.name == "Invoice.pdf")
                path = QString::fromStdString(file.path);
        ASSERT_FALSE(path.isEmpty());
        QMetaObject::invokeMethod(view.host.page, "showMenu", Q_ARG(QString, path),
                                  Q_ARG(QQuickItem*, view.host.page), Q_ARG(double, 10.0),
                                  Q_ARG(double, 10.0));
        QObject* trash = nullptr;
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return (trash = view.host.find("file-menu-reviewTrash")); }));
        QMetaObject::invokeMethod(trash, "triggered");
        ASSERT_TRUE(QTest::qWaitFor([&] {
            view.models.settle();
            return model.plans()->proposedPlan().has_value();
        })) << model.errorMessage().value_or(QString()).toStdString();
        ASSERT_TRUE(drawFrames(view.host.window.get()));
        accessibility.events.clear();
        probe(model.plans()->confirmPlan(model.plans()->proposedPlan()->id));
        ASSERT_TRUE(QTest::qWaitFor([&] {
            view.models.settle();
            return !QFile::exists(path) && view.current();
        }));

        const QString moved = QStringLiteral("Moved 1 file to the Trash");
        const char* line = last ? "downloads-empty-outcome" : "downloads-action-outcome";
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.host.shows(line); }));
        EXPECT_EQ(view.host.text(line), moved);
        EXPECT_EQ(view.host.shows("downloads-empty"), last);
        ASSERT_TRUE(drawFrames(view.host.window.get()));
        EXPECT_EQ(accessibility.heardAlerts().join(u" | "), moved);
    }
}

// The layout switch is the library's: two radio buttons, the arrows move between them.
TEST(DownloadsPage, TheLayoutSwitchIsARadioGroup) {
    AccessibilityRecorder accessibility;
    DownloadsView view;
    view.show();
    QQuickItem* grid = view.host.item("downloads-layout-grid");
    QQuickItem* list = view.host.item("downloads-layout-list");
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(list, nullptr);
    for (QQuickItem* segment : {grid, list}) {
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(segment);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->role(), QAccessible::RadioButton);
        EXPECT_EQ(element->state().checked, segment == grid);
    }
    grid->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(&view.window, Qt::Key_Right);
    EXPECT_EQ(view.controller()->layout(), DownloadsController::List);
    EXPECT_TRUE(list->hasActiveFocus());
    QTest::keyClick(&view.window, Qt::Key_Left);
    EXPECT_EQ(view.controller()->layout(), DownloadsController::Grid);
}

TEST(DownloadsPage, PickerFindsAndChoosesASource) {
    DownloadsView view;
    view.show();
    QObject* picker = view.openSourcePicker();
    ASSERT_NE(picker, nullptr);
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
    // The list lays its rows out on the next frame.
    ASSERT_EVENTUALLY(view.host.shows("download-source-row-unknown"));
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

// Keys come faster than the list redraws: Down and Return choose the source the filter left,
// never a row it has just removed that the list still shows until its next frame.
TEST(DownloadsPage, KeysChooseTheSourceTheFilterLeftBeforeTheListRedraws) {
    DownloadsView view;
    view.show();
    QObject* picker = view.openSourcePicker();
    ASSERT_NE(picker, nullptr);
    ASSERT_EVENTUALLY(view.host.shows("download-source-row-github"));
    typeInto(view.window, "UNKNOWN");
    QTest::keyClick(&view.window, Qt::Key_Down);
    QTest::keyClick(&view.window, Qt::Key_Return);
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

#include "DownloadsPageTest.moc"
