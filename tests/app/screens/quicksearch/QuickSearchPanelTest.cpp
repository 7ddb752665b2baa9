#include "index/IndexStore.h"
#include "kit/KitAccessibility.h"
#include "scaffold/AppContext.h"
#include "screens/quicksearch/QuickSearchPanelController.h"
#include "support/ModelHarness.h"
#include "view_support/AccessibleTree.h"
#include "view_support/QmlHarness.h"

#include <QAccessible>
#include <QDir>
#include <QKeySequence>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace tamrel::test {
namespace {

// What the panel asked the desktop and the shell to do.
struct ActionLog {
    std::vector<QString> opened;
    std::vector<QString> revealed;
    std::vector<std::pair<std::optional<std::string>, QString>> shown;
};

struct PanelHarness {
    ModelHarness models;
    std::string docs;
    QmlHarness qml;
    ActionLog log;
    std::unique_ptr<QuickSearchPanelController> controller;
    bool composited = true;

    PanelHarness() {
        docs = models.connect({"Docs"}).front();
        models.open();
        models.settle();
        AppContext::attach(qml.engine(), models.model.get());
        controller = std::make_unique<QuickSearchPanelController>(
            qml.engine(), *models.model, models.clock,
            QuickSearchPanelController::Actions{
                .open = [this](const QString& path) { log.opened.push_back(path); },
                .reveal = [this](const QString& path) { log.revealed.push_back(path); },
                .showInLibrary =
                    [this](const std::optional<LibraryRecord>& file, const QString& text) {
                        log.shown.emplace_back(file ? std::optional(file->path) : std::nullopt,
                                               text);
                    },
                .windowsComposited = [this] { return composited; },
            });
    }
    ~PanelHarness() {
        controller.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Indexes `names` under the connected folder, newest last, with the stored root spelled
    // `rootSpelling` (the folder's own path when empty).
    void index(const std::vector<std::string>& names, const std::string& rootSpelling = {}) {
        Date modified = 1000;
        for (const auto& name : names) {
            FileRecord made = record(docs, name, modified++);
            if (!rootSpelling.empty())
                made.rootPath = rootSpelling;
            models.store().upsert(made);
        }
        models.model->refresh();
        models.settle();
    }

    QQuickWindow* present() {
        controller->present();
        models.settle();
        return controller->panel();
    }

    QQuickItem* item(const char* name) const {
        return qobject_cast<QQuickItem*>(
            QmlHarness::find(controller->panel(), QString::fromUtf8(name)));
    }

    // Types `text` into the panel key by key, as a keyboard would.
    static void keys(QWindow* window, const QString& text) {
        for (const QChar ch : text)
            QTest::keyClick(window, ch.toLatin1());
    }

    void type(const QString& text) {
        keys(controller->panel(), text);
        models.clock->advance(QuickSearchState::kTypingPause);
        models.settle();
    }

    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(controller->panel(), key, modifiers);
        models.settle();
    }

    std::string path(const std::string& name) const { return docs + "/" + name; }
};

TEST(QuickSearchPanel, OpensAsAFramelessToolWindowWithRecentFiles) {
    PanelHarness h;
    h.index({"old.txt", "new.txt"});
    QQuickWindow* panel = h.present();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->objectName(), "tamrel-quick-search");
    EXPECT_EQ(panel->title(), "Tamrel Quick Search");
    EXPECT_EQ(panel->size(), QSize(660, 498));
    EXPECT_TRUE(panel->flags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(panel->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(panel->flags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(h.item("quick-search-heading")->property("text").toString(), "RECENT FILES");
    // The empty text searches at once: the newest file first, and selected.
    ASSERT_EQ(h.controller->state()->matchList().size(), 2u);
    EXPECT_EQ(h.controller->state()->selectedID(), h.path("new.txt"));
}

// Rounded corners need a compositing desktop; without one they would show black: square.
TEST(QuickSearchPanel, CornersAreRoundOnlyWhereTheDesktopComposites) {
    for (const bool composited : {true, false}) {
        PanelHarness h;
        h.composited = composited;
        QQuickWindow* panel = h.present();
        ASSERT_NE(panel, nullptr);
        QObject* view = QmlHarness::find(panel, QStringLiteral("quick-search-view"));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->property("radius").toDouble(), composited ? 18.0 : 0.0) << composited;
    }
}

TEST(QuickSearchPanel, TypedKeysReachTheFieldAndNarrowTheMatchesAfterThePause) {
    PanelHarness h;
    h.index({"invoice.txt", "letter.txt"});
    h.present();
    PanelHarness::keys(h.controller->panel(), "inv");
    EXPECT_EQ(h.item("quick-search-field")->property("text").toString(), "inv");
    EXPECT_EQ(h.controller->state()->query(), "inv");
    h.models.settle();
    EXPECT_TRUE(h.controller->state()->matchList().empty()); // still in the typing pause
    EXPECT_EQ(h.item("quick-search-empty-title")->property("text").toString(),
              "Finding your files…");
    h.models.clock->advance(QuickSearchState::kTypingPause);
    h.models.settle();
    ASSERT_EQ(h.controller->state()->matchList().size(), 1u);
    EXPECT_EQ(h.controller->state()->matchList()[0].name, "invoice.txt");
    EXPECT_EQ(h.item("quick-search-heading")->property("text").toString(), "MATCHING FILES");
}

TEST(QuickSearchPanel, TheFieldShowsTheStatesTextWhoeverSetsIt) {
    PanelHarness h;
    h.index({"invoice.txt"});
    h.present();
    h.controller->state()->setQuery(QStringLiteral("invoice"));
    h.models.settle();
    EXPECT_EQ(h.item("quick-search-field")->property("text").toString(), "invoice");
    EXPECT_EQ(h.item("quick-search-all-results")->property("text").toString(), "All results");
}

TEST(QuickSearchPanel, ReturnOpensAltReturnRevealsCtrlReturnShowsInTheLibrary) {
    struct Case {
        Qt::KeyboardModifiers modifiers;
        int opened, revealed, shown;
    };
    for (const auto& c : {Case{Qt::NoModifier, 1, 0, 0}, Case{Qt::AltModifier, 0, 1, 0},
                          Case{Qt::ControlModifier, 0, 0, 1},
                          Case{Qt::ControlModifier | Qt::AltModifier, 0, 0, 1}}) {
        PanelHarness h;
        h.index({"a.txt", "b.txt", "c.txt"});
        h.present();
        h.type("txt");
        h.key(Qt::Key_Down); // onto c (newest), which the search selected
        h.key(Qt::Key_Down); // on to b
        h.key(Qt::Key_Return, c.modifiers);
        EXPECT_EQ(h.controller->panel(), nullptr); // closed first
        ASSERT_EQ(int(h.log.opened.size()), c.opened);
        ASSERT_EQ(int(h.log.revealed.size()), c.revealed);
        ASSERT_EQ(int(h.log.shown.size()), c.shown);
        const QString expected = QString::fromStdString(h.path("b.txt"));
        if (c.opened) {
            EXPECT_EQ(h.log.opened[0], expected);
        }
        if (c.revealed) {
            EXPECT_EQ(h.log.revealed[0], expected);
        }
        if (c.shown) {
            EXPECT_EQ(h.log.shown[0].first, h.path("b.txt"));
            EXPECT_EQ(h.log.shown[0].second, "txt");
        }
    }
}

// A Return typed right after the text, before the typing pause ends, acts on the matches of the
// text as typed: the pending search runs at once and the key is carried out on its first match.
TEST(QuickSearchPanel, AReturnTypedBeforeThePauseEndsActsOnTheTextAsTyped) {
    struct Case {
        Qt::KeyboardModifiers modifiers;
        int opened, revealed, shown;
    };
    for (const auto& c : {Case{Qt::NoModifier, 1, 0, 0}, Case{Qt::AltModifier, 0, 1, 0},
                          Case{Qt::ControlModifier, 0, 0, 1}}) {
        PanelHarness h;
        h.index({"wifi-setup.txt", "letter.txt"});
        h.present();
        PanelHarness::keys(h.controller->panel(), "wifi");
        h.key(Qt::Key_Return, c.modifiers); // the clock never passes the typing pause
        const QString expected = QString::fromStdString(h.path("wifi-setup.txt"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return h.controller->panel() == nullptr; }))
            << "the panel closes once the key was carried out";
        ASSERT_EQ(int(h.log.opened.size()), c.opened);
        ASSERT_EQ(int(h.log.revealed.size()), c.revealed);
        ASSERT_EQ(int(h.log.shown.size()), c.shown);
        if (c.opened) {
            EXPECT_EQ(h.log.opened[0], expected);
        }
        if (c.revealed) {
            EXPECT_EQ(h.log.revealed[0], expected);
        }
        if (c.shown) {
            EXPECT_EQ(h.log.shown[0].first, h.path("wifi-setup.txt"));
            EXPECT_EQ(h.log.shown[0].second, "wifi");
        }
    }
}

// The search lists records by the standard form of their root; the actions must accept every
// record the search lists, not only those whose root is spelled exactly like the folder.
// The second click of a double-click comes down where the first did while another match lies
// there (the list scrolled between the clicks): the match the double-click began on opens.
TEST(QuickSearchPanel, ADoubleClickOpensTheMatchItBeganOn) {
    PanelHarness h;
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i)
        names.push_back("note-" + std::to_string(10 + i) + ".txt");
    h.index(names);
    QQuickWindow* panel = h.present();
    ASSERT_NE(panel, nullptr);
    QQuickItem* list = h.item("quick-search-list");
    ASSERT_NE(list, nullptr);
    const auto rowAt = [&](int index) {
        QQuickItem* row = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row),
                                  Q_ARG(int, index));
        return row;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowAt(2) != nullptr && rowAt(2)->height() > 0; }));
    QQuickItem* began = rowAt(1);
    const QString beganPath = began->property("path").toString();
    const QPoint point =
        began->mapToScene(QPointF(began->width() / 2, began->height() / 2)).toPoint();

    QTest::mouseClick(panel, Qt::LeftButton, {}, point);
    h.models.settle();
    ASSERT_EQ(h.controller->state()->selectedID(), beganPath.toStdString());
    list->setProperty("contentY", list->property("contentY").toReal() + began->height());
    QCoreApplication::processEvents();
    QQuickItem* under = rowAt(2);
    ASSERT_TRUE(under->mapRectToScene(under->boundingRect()).contains(point));

    QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;
    QTest::mouseClick(panel, Qt::LeftButton, {}, point);
    h.models.settle();
    ASSERT_EQ(h.log.opened.size(), 1u);
    EXPECT_EQ(h.log.opened.front().toStdString(), beganPath.toStdString());
}

// A match the list's edge cuts in half, clicked, is chosen where it stands: the list does not
// scroll it under the pointer, so a double-click at the same spot, or Return, opens that match.
TEST(QuickSearchPanel, AMatchClickedStaysUnderThePointer) {
    for (const bool byReturn : {false, true}) {
        SCOPED_TRACE(byReturn ? "Return" : "double-click");
        PanelHarness h;
        std::vector<std::string> names;
        for (int i = 0; i < 20; ++i)
            names.push_back("note-" + std::to_string(10 + i) + ".txt");
        h.index(names);
        QQuickWindow* panel = h.present();
        ASSERT_NE(panel, nullptr);
        QQuickItem* list = h.item("quick-search-list");
        ASSERT_NE(list, nullptr);
        const auto rowAt = [&](int index) {
            QQuickItem* row = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row),
                                      Q_ARG(int, index));
            return row;
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return rowAt(2) != nullptr && rowAt(2)->height() > 0; }));
        // The first match below the list's bottom edge, scrolled up to be cut in its middle.
        const QRectF shown = list->mapRectToScene(list->boundingRect());
        QQuickItem* row = nullptr;
        for (int index = 0; index < list->property("count").toInt() && !row; ++index) {
            QQuickItem* made = rowAt(index);
            if (made && made->mapRectToScene(made->boundingRect()).center().y() > shown.bottom())
                row = made;
        }
        ASSERT_NE(row, nullptr) << "every match shows whole";
        const QRectF before = row->mapRectToScene(row->boundingRect());
        list->setProperty("contentY", std::round(list->property("contentY").toReal() +
                                                 before.center().y() - shown.bottom()));
        QCoreApplication::processEvents();
        const QRectF place = row->mapRectToScene(row->boundingRect());
        const QString path = row->property("path").toString();
        const QPoint point(static_cast<int>(place.center().x()),
                           static_cast<int>((place.top() + shown.bottom()) / 2));

        QTest::mouseClick(panel, Qt::LeftButton, {}, point);
        h.models.settle();
        QCoreApplication::processEvents();
        EXPECT_EQ(h.controller->state()->selectedID(), path.toStdString());
        EXPECT_TRUE(row->mapRectToScene(row->boundingRect()) == place) << "the match moved";

        if (byReturn) {
            h.key(Qt::Key_Return);
        } else {
            QTest::mouseClick(panel, Qt::LeftButton, {}, point);
            QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;
            QTest::mouseClick(panel, Qt::LeftButton, {}, point);
            h.models.settle();
        }
        ASSERT_EQ(h.log.opened.size(), 1u);
        EXPECT_EQ(h.log.opened.front().toStdString(), path.toStdString());
    }
}

TEST(QuickSearchPanel, ARecordListedUnderAnotherSpellingOfItsRootStillOpens) {
    PanelHarness h;
    h.index({"spelled.txt"}, h.docs + "/");
    h.present();
    ASSERT_EQ(h.controller->state()->matchList().size(), 1u);
    h.key(Qt::Key_Return);
    ASSERT_EQ(h.log.opened.size(), 1u);
}

TEST(QuickSearchPanel, ReturnWithoutMatchesAndEscapeAndTheHotKeyAgain) {
    PanelHarness h;
    h.present();
    h.key(Qt::Key_Enter); // nothing to open: consumed, the panel stays
    EXPECT_NE(h.controller->panel(), nullptr);
    EXPECT_EQ(h.item("quick-search-field")->property("text").toString(), "");
    h.key(Qt::Key_Escape);
    EXPECT_EQ(h.controller->panel(), nullptr);

    QQuickWindow* again = h.present();
    ASSERT_NE(again, nullptr);
    h.type("x");
    h.controller->present(); // the hot key while it shows: closed
    EXPECT_EQ(h.controller->panel(), nullptr);
    h.present(); // and again: a fresh, empty panel
    EXPECT_EQ(h.controller->state()->query(), "");
    EXPECT_EQ(h.item("quick-search-field")->property("text").toString(), "");
}

TEST(QuickSearchPanel, AllResultsShowsTheTextInTheLibrary) {
    PanelHarness h;
    h.index({"a.txt"});
    h.present();
    h.type("report");
    h.controller->showAllResults();
    ASSERT_EQ(h.log.shown.size(), 1u);
    EXPECT_EQ(h.log.shown[0].first, std::nullopt);
    EXPECT_EQ(h.log.shown[0].second, "report");
}

// Tab leaves the field for the panel's buttons, and Return on one presses it rather than opening
// the selected file.
TEST(QuickSearchPanel, TabReachesTheButtonsAndReturnPressesThem) {
    PanelHarness h;
    h.index({"a.txt"});
    QQuickWindow* panel = h.present();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(h.controller->state()->selectedFile().has_value());
    const auto focusName = [&] {
        QQuickItem* focused = panel->activeFocusItem();
        return focused ? focused->objectName() : QString();
    };
    QStringList reached;
    for (int i = 0; i < 6; ++i) {
        h.key(Qt::Key_Tab);
        reached << focusName();
    }
    const std::string stops = reached.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(reached.contains(QStringLiteral("quick-search-close"))) << stops;
    EXPECT_TRUE(reached.contains(QStringLiteral("quick-search-all-results"))) << stops;
    EXPECT_TRUE(reached.contains(QStringLiteral("quick-search-field"))) << "Tab comes round";
    for (int i = 0; i < 6 && focusName() != QLatin1String("quick-search-all-results"); ++i)
        h.key(Qt::Key_Tab);
    ASSERT_EQ(focusName(), QStringLiteral("quick-search-all-results"));
    h.key(Qt::Key_Return);
    EXPECT_TRUE(h.log.opened.empty()) << "Return on the button opened the selected file";
    EXPECT_EQ(h.log.shown.size(), 1u) << "Return did not press All results";
}

// The panel's open file menu, or null.
QObject* openFileMenu(QQuickWindow* panel) {
    if (!panel)
        return nullptr;
    for (QObject* menu : panel->findChildren<QObject*>(QStringLiteral("file-context-menu")))
        if (menu->property("opened").toBool())
            return menu;
    return nullptr;
}

// The objectName of the menu's current entry, when it shows as current.
QString currentFileMenuEntry(QObject* menu) {
    QQuickItem* entry = nullptr;
    QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, entry),
                              Q_ARG(int, menu->property("currentIndex").toInt()));
    return entry && entry->property("highlighted").toBool() ? entry->objectName() : QString();
}

// The Menu key and Shift+F10 open the selected match's file menu on its first entry. The open
// menu has the arrows and Escape to itself: they move in the menu and close it, not the panel.
TEST(QuickSearchPanel, TheMenuKeyOpensTheSelectedMatchsFileMenu) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    for (const Case& c :
         {Case{Qt::Key_Menu, Qt::NoModifier}, Case{Qt::Key_F10, Qt::ShiftModifier}}) {
        SCOPED_TRACE(QKeySequence(int(c.modifiers) | c.key).toString().toStdString());
        PanelHarness h;
        h.index({"a.txt", "b.txt", "c.txt"});
        h.present();
        h.key(Qt::Key_Down); // onto c (newest), which the search selected
        h.key(Qt::Key_Down); // on to b
        const QString b = QString::fromStdString(h.path("b.txt"));
        ASSERT_EQ(h.controller->state()->selectedID(), h.path("b.txt"));
        h.key(c.key, c.modifiers);
        QObject* menu = openFileMenu(h.controller->panel());
        ASSERT_NE(menu, nullptr) << "no file menu opened";
        EXPECT_EQ(menu->property("path").toString(), b);
        EXPECT_EQ(currentFileMenuEntry(menu), QStringLiteral("file-menu-open"));
        h.key(Qt::Key_Down);
        EXPECT_EQ(currentFileMenuEntry(menu), QStringLiteral("file-menu-reveal"));
        EXPECT_EQ(h.controller->state()->selectedID(), h.path("b.txt")) << "the arrow moved";
        h.key(Qt::Key_Escape);
        ASSERT_NE(h.controller->panel(), nullptr) << "Escape closed the panel with the menu";
        EXPECT_TRUE(QTest::qWaitFor([&] { return !openFileMenu(h.controller->panel()); }));
        EXPECT_EQ(h.controller->panel()->activeFocusItem(), h.item("quick-search-field"));
    }
}

// What the menu shows in the main window, a Trash review, shows there with the match in the
// library, as Ctrl+Return shows it.
TEST(QuickSearchPanel, TheMenusTrashReviewShowsTheMatchInTheLibrary) {
    PanelHarness h;
    h.index({"a.txt", "b.txt"});
    h.present();
    h.key(Qt::Key_Menu);
    QObject* menu = openFileMenu(h.controller->panel());
    ASSERT_NE(menu, nullptr);
    QObject* trash = menu->findChild<QObject*>(QStringLiteral("file-menu-reviewTrash"));
    ASSERT_NE(trash, nullptr);
    QMetaObject::invokeMethod(trash, "triggered");
    h.models.settle();
    ASSERT_EQ(h.log.shown.size(), 1u);
    EXPECT_EQ(h.log.shown[0].first, h.path("b.txt"));
    EXPECT_EQ(h.controller->panel(), nullptr);
}

// A folder among the matches has no Trash review in its menu: Tamrel moves files only, and the
// review would end in a refusal in the main window. A file beside it keeps its entry.
TEST(QuickSearchPanel, AFoldersMenuOffersNoTrash) {
    PanelHarness h;
    h.index({"notes.txt"});
    FileRecord folder = record(h.docs, "Reports", 2000);
    folder.kind = FileKind::folder;
    folder.size = 0;
    h.models.store().upsert(folder);
    h.models.model->refresh();
    h.models.settle();
    h.present();
    ASSERT_EQ(h.controller->state()->selectedID(), h.path("Reports")) << "the folder is newest";

    struct Match {
        const char* name;
        bool trashOffered;
    };
    for (const Match& match : {Match{"Reports", false}, Match{"notes.txt", true}}) {
        SCOPED_TRACE(match.name);
        h.controller->state()->choose(QString::fromStdString(h.path(match.name)));
        h.models.settle();
        h.key(Qt::Key_Menu);
        QObject* menu = openFileMenu(h.controller->panel());
        ASSERT_NE(menu, nullptr);
        for (const char* name : {"file-menu-reviewTrash", "file-menu-divider"}) {
            auto* entry = menu->findChild<QQuickItem*>(QString::fromLatin1(name));
            ASSERT_NE(entry, nullptr) << name;
            EXPECT_EQ(entry->isVisible(), match.trashOffered) << name;
        }
        EXPECT_TRUE(menu->findChild<QQuickItem*>(QStringLiteral("file-menu-open"))->isVisible());
        h.key(Qt::Key_Up); // the last entry the keyboard reaches
        EXPECT_EQ(currentFileMenuEntry(menu).toStdString(),
                  match.trashOffered ? "file-menu-reviewTrash" : "file-menu-copyPath");
        h.key(Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !openFileMenu(h.controller->panel()); }));
    }
}

TEST(QuickSearchPanel, ClosesOnFocusLossOnlyAfterItHadTheFocus) {
    PanelHarness h;
    QQuickWindow* panel = h.present();
    QWindow elsewhere;
    elsewhere.resize(100, 100);
    elsewhere.show();
    if (!QTest::qWaitForWindowActive(panel, 2000))
        GTEST_SKIP() << "the window system in use does not activate windows";
    elsewhere.requestActivate();
    EXPECT_TRUE(QTest::qWaitFor([&] { return h.controller->panel() == nullptr; }, 2000));
}

TEST(QuickSearchPanel, RendersMatchesAndAnError) {
    const QString out = qEnvironmentVariable("TAMREL_RENDER_DIR");
    PanelHarness h;
    h.index({"Quarterly report.pdf", "Report draft.docx", "report-notes.txt"});
    QQuickWindow* panel = h.present();
    h.type("report");
    QImage image = panel->grabWindow();
    ASSERT_FALSE(image.isNull());
    if (!out.isEmpty())
        image.save(QDir(out).filePath("quick-search-results.png"));

    breakIndex(h.models.dataDirectory);
    h.type("s");
    ASSERT_TRUE(h.controller->state()->hasError());
    EXPECT_TRUE(h.item("quick-search-error")->isVisible());
    image = h.controller->panel()->grabWindow();
    if (!out.isEmpty())
        image.save(QDir(out).filePath("quick-search-error.png"));
}

TEST(QuickSearchPanel, AScreenReaderHearsTheSelectedRowAndEveryState) {
    AccessibilityRecorder accessibility;
    PanelHarness h;
    h.index({"budget.txt", "letter.txt"});
    QQuickWindow* panel = h.present();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(h.controller->state()->selectedID(), h.path("letter.txt"));

    // The first Down goes onto the match the search selected, the second moves the selection;
    // each row the user lands on tells the screen reader, by its name, its folder and its kind.
    auto* kit = h.qml.engine().singletonInstance<KitAccessibility*>(
        qmlTypeId("Tamrel", 1, 0, "KitAccessibility"));
    ASSERT_NE(kit, nullptr);
    QObject* announced = nullptr;
    QObject::connect(kit, &KitAccessibility::announced,
                     [&](QQuickItem* item) { announced = item; });
    h.key(Qt::Key_Down);
    ASSERT_EQ(h.controller->state()->selectedID(), h.path("letter.txt"));
    ASSERT_NE(announced, nullptr) << "the first Down was not announced";
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(announced)
                    ->text(QAccessible::Name)
                    .startsWith(QStringLiteral("letter.txt, Docs, ")));
    h.key(Qt::Key_Down);
    ASSERT_EQ(h.controller->state()->selectedID(), h.path("budget.txt"));
    auto tree = accessibleTree(panel);
    const AccessibleNode* selected = nullptr;
    for (const AccessibleNode& node : tree)
        if (node.role == QAccessible::ListItem && node.state.selected)
            selected = &node;
    ASSERT_NE(selected, nullptr) << "no row reads as selected";
    EXPECT_TRUE(selected->name.startsWith(QStringLiteral("budget.txt, Docs, ")))
        << selected->name.toStdString();
    EXPECT_EQ(announced, selected->object) << "moving the selection was not announced";
    EXPECT_TRUE(unnamedControls(tree).empty()) << ::testing::PrintToString(unnamedControls(tree));

    h.type("zzzz");
    tree = accessibleTree(panel);
    EXPECT_NE(nodeNamed(tree, QAccessible::AlertMessage, QStringLiteral("No matching files")),
              nullptr);

    breakIndex(h.models.dataDirectory);
    h.type("s");
    ASSERT_TRUE(h.controller->state()->hasError());
    tree = accessibleTree(panel);
    EXPECT_NE(nodeNamed(tree, QAccessible::AlertMessage, QStringLiteral("Search couldn’t finish")),
              nullptr);
    const AccessibleNode* message = nodeOf(tree, h.item("quick-search-error-message"));
    ASSERT_NE(message, nullptr);
    EXPECT_FALSE(message->name.isEmpty());
}

// What a search found is heard once, for the text the user settled on: typing through answers on
// the way tells nothing, the settled answer tells its count, or that nothing matched.
TEST(QuickSearchPanel, ASettledSearchIsHeardOnce) {
    AccessibilityRecorder accessibility;
    PanelHarness h;
    h.index({"report.txt", "receipt.txt", "notes.txt"});
    QQuickWindow* panel = h.present();
    ASSERT_NE(panel, nullptr);
    auto* kit = h.qml.engine().singletonInstance<KitAccessibility*>(
        qmlTypeId("Tamrel", 1, 0, "KitAccessibility"));
    ASSERT_NE(kit, nullptr);
    QStringList heard;
    QObject::connect(kit, &KitAccessibility::alerted, panel, [&](QQuickItem* item) {
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(item);
        heard << (element ? element->text(QAccessible::Name) : QString());
    });
    const struct {
        const char* typed;
        QString told;
    } searches[] = {{"rep", QStringLiteral("1 matching file")},
                    {"zzz", QStringLiteral("No matching files")}};
    for (const auto& search : searches) {
        heard.clear();
        h.controller->state()->setQuery(QString());
        h.models.settle();
        // Each key's answer arrives before the next key: none of them is heard.
        for (const char key : std::string(search.typed)) {
            h.type(QString(QChar::fromLatin1(key)));
            EXPECT_TRUE(heard.isEmpty()) << search.typed << ": " << heard.join(u", ").toStdString();
        }
        h.models.clock->advance(QuickSearchState::kSettlePause);
        h.models.settle();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !heard.isEmpty(); })) << search.typed;
        QCoreApplication::processEvents();
        EXPECT_EQ(heard.join(u", ").toStdString(), search.told.toStdString()) << search.typed;
    }
}

// Only a settled search's outcome is heard: the empty text and the error title, alerts, also show
// as a new search clears the matches and as the panel closes, where no outcome is to be told.
TEST(QuickSearchPanel, NothingButTheSettledOutcomeIsHeard) {
    const struct {
        const char* typed;
        QString told;
    } searches[] = {{"rep", QStringLiteral("1 matching file")},
                    {"zzz", QStringLiteral("No matching files")}};
    for (const auto& search : searches) {
        AccessibilityRecorder accessibility;
        PanelHarness h;
        h.index({"report.txt", "receipt.txt", "notes.txt"});
        QQuickWindow* panel = h.present();
        ASSERT_NE(panel, nullptr);
        // In order: the alerts Qt's bridge tells as showing, as they came into view or as the kit
        // showed them again.
        const auto heard = [&] { return accessibility.heardAlerts().join(u", ").toStdString(); };

        // A screen reader learns an element's role as it first meets it, when the panel opens,
        // and keeps it: the outcome is heard as an alert only if it was one from the start.
        std::map<QObject*, QAccessible::Role> learned;
        for (const AccessibleNode& node : accessibleTree(panel))
            learned[node.object] = node.role;

        h.type(QString::fromLatin1(search.typed));
        h.models.clock->advance(QuickSearchState::kSettlePause);
        h.models.settle();
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return accessibility.heardAlerts().contains(search.told);
        })) << search.typed
            << ": " << heard();
        QCoreApplication::processEvents();
        EXPECT_EQ(heard(), search.told.toStdString()) << search.typed;
        for (const auto& event : accessibility.events) {
            if (event.type == QAccessible::ObjectShow && event.name == search.told &&
                learned.contains(event.object)) {
                EXPECT_EQ(learned[event.object], QAccessible::AlertMessage)
                    << search.typed << ": a reader took the outcome's line for another role";
            }
        }

        accessibility.events.clear();
        h.key(Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_EQ(heard(), "") << "closing: " << search.typed;
    }
}

// The caret stays in the field, and so does a screen reader until the user moves to the matches:
// a search that selects its first match moves the reader nowhere; the arrows take it to the
// match they select, and the next key typed brings it back to the field before the key is told.
TEST(QuickSearchPanel, TheReaderStaysWithTheCaretUntilTheArrowsMoveIt) {
    AccessibilityRecorder accessibility;
    PanelHarness h;
    h.index({"report.txt", "receipt.txt", "notes.txt"});
    QQuickWindow* panel = h.present();
    ASSERT_NE(panel, nullptr);
    QQuickItem* field = h.item("quick-search-field");
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->hasActiveFocus());
    const auto moves = [&] {
        return accessibility.told().filter(QStringLiteral("focus ")).join(u" | ").toStdString();
    };

    accessibility.events.clear();
    h.type(QStringLiteral("re"));
    h.models.clock->advance(QuickSearchState::kSettlePause);
    h.models.settle();
    ASSERT_EQ(h.controller->state()->matchList().size(), 2u);
    ASSERT_TRUE(h.controller->state()->selectedID().has_value());
    EXPECT_EQ(moves(), "") << "a search's own selection moved the reader off the field";

    h.key(Qt::Key_Down);
    const std::string second = "focus " + h.controller->state()->selectedFile()->name + ", Docs, ";
    EXPECT_EQ(moves().substr(0, second.size()), second);
    EXPECT_EQ(moves().find('|'), std::string::npos) << moves();
    EXPECT_TRUE(field->hasActiveFocus());

    // Typing again: the reader is back in the field as the key is told there.
    accessibility.events.clear();
    QTest::keyClick(panel, 'c');
    EXPECT_EQ(moves(), "focus Search files");
    bool toldInField = false;
    for (const auto& event : accessibility.events)
        if (event.object == field && event.type == QAccessible::TextInserted)
            toldInField = true;
    EXPECT_TRUE(toldInField) << "the key typed was not told in the field";
    h.models.clock->advance(QuickSearchState::kTypingPause + QuickSearchState::kSettlePause);
    h.models.settle();
    EXPECT_EQ(moves(), "focus Search files") << "the new search's selection moved the reader";
}

} // namespace
} // namespace tamrel::test
