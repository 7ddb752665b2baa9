#include "index/IndexStore.h"
#include "kit/KitAccessibility.h"
#include "model/AppProjects.h"
#include "support/ModelHarness.h"
#include "view_support/AccessibleTree.h"
#include "view_support/Eventually.h"
#include "view_support/ScreenHost.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string_view>
#include <utility>
#include <vector>

namespace tamrel::test {
namespace {

// The projects page in a window of its own, over a model with a small library.
struct ProjectsView {
    ModelHarness models;
    std::string docs;
    ScreenHost host;

    ProjectsView() {
        docs = models.connect({"Docs"}).front();
        models.open();
        models.settle();
        host.attach(*models.model);
    }

    AppProjects& projects() { return *models.model->projects(); }

    void index(const std::vector<std::string>& names) {
        Date modified = 5000;
        for (const auto& name : names)
            models.store().upsert(record(docs, name, modified--));
        models.model->refresh();
        models.settle();
    }

    void show() {
        ASSERT_NE(
            host.load(QStringLiteral("screens/projects/ProjectsPage.qml"), QSizeF(1000, 700), true),
            nullptr);
        ASSERT_TRUE(host.show(true));
    }

    // Sheets are popups, not items.
    bool opened(const char* sheet) const {
        QObject* found = host.find(sheet);
        return found && found->property("opened").toBool();
    }
    QObject* controller() const { return host.find("projects-controller"); }
    QObject* sheets() const { return controller()->property("sheets").value<QObject*>(); }
    void key(Qt::Key key) { QTest::keyClick(host.window.get(), key); }
    void type(const char* text) {
        for (const char* at = text; *at; ++at)
            QTest::keyClick(host.window.get(), *at);
    }
};

TEST(ProjectsPage, TheNameSheetTrimsRefusesBlankNamesAndSavesOnce) {
    ProjectsView view;
    view.show();
    ASSERT_TRUE(view.host.shows("project-empty"));
    view.host.click("project-create-first");
    QQuickItem* field = view.host.item("project-name");
    ASSERT_NE(field, nullptr);
    ASSERT_EVENTUALLY(field->hasActiveFocus());
    QQuickItem* save = view.host.item("project-save-name");
    EXPECT_FALSE(save->isEnabled());

    // Blank in every way: Save stays disabled and Return keeps the sheet open.
    view.sheets()->setProperty("name", QStringLiteral("  \t\n"));
    EXPECT_FALSE(save->isEnabled());
    view.key(Qt::Key_Return);
    EXPECT_TRUE(view.opened("project-name-sheet"));
    EXPECT_TRUE(view.projects().spaces().empty());

    // Typed with spaces around and inside: saved trimmed, once.
    view.sheets()->setProperty("name", QString());
    view.type(" a  b ");
    EXPECT_TRUE(save->isEnabled());
    view.key(Qt::Key_Return);
    view.key(Qt::Key_Return);
    ASSERT_EQ(view.projects().spaces().size(), 1u);
    EXPECT_EQ(view.projects().spaces().front().name, "a  b");
    ASSERT_EVENTUALLY(!view.opened("project-name-sheet"));
    EXPECT_TRUE(view.host.shows("project-list"));

    // Escape never saves, whatever the field holds.
    view.host.press("project-new");
    ASSERT_EVENTUALLY(field->hasActiveFocus());
    view.type("Trip");
    view.key(Qt::Key_Escape);
    ASSERT_EVENTUALLY(!view.opened("project-name-sheet"));
    EXPECT_EQ(view.projects().spaces().size(), 1u);

    // Renaming starts from the current name.
    view.host.press("project-rename");
    ASSERT_EVENTUALLY(field->hasActiveFocus());
    EXPECT_EQ(field->property("text").toString(), "a  b");
    EXPECT_TRUE(save->isEnabled());
}

TEST(ProjectsPage, ThePickersCheckboxesCountTheChoiceAndAddLinksThem) {
    ProjectsView view;
    view.index({"beach.jpg", "report.pdf"});
    const std::string id = *view.projects().createSpace("Trip");
    view.show();
    view.host.press("project-add-files");
    ASSERT_EVENTUALLY(view.host.shows("project-file-list"));
    EXPECT_EQ(view.host.text("project-files-selected"), "0 selected");
    QQuickItem* add = view.host.item("project-confirm-add-files");
    EXPECT_FALSE(add->isEnabled());

    ASSERT_EVENTUALLY(view.host.item("project-file-check") != nullptr);
    view.host.click("project-file-check");
    ASSERT_EVENTUALLY_EQ(view.host.text("project-files-selected"), QStringLiteral("1 selected"));
    EXPECT_EQ(add->property("text").toString(), "Add 1 file");
    EXPECT_TRUE(add->isEnabled());

    view.host.click("project-confirm-add-files");
    ASSERT_EVENTUALLY(!view.opened("project-files-sheet"));
    ASSERT_EQ(view.projects().spaces().front().paths.size(), 1u);
    EXPECT_EQ(view.projects().spaces().front().paths.front(), view.docs + "/beach.jpg");
    // The detail lists the new link.
    ASSERT_EVENTUALLY(view.host.shows("project-files"));
    (void)id;
}

// The picker reads as a dialog named by its heading, its files are one stop of Tab and the arrows,
// Home and End move between their ticks; Space ticks the file the keyboard is on.
TEST(ProjectsPage, ThePickersFilesAreOneTabStopWalkedByTheArrows) {
    AccessibilityRecorder accessibility;
    ProjectsView view;
    view.index({"a.txt", "b.txt", "c.txt", "d.txt"});
    view.projects().createSpace("Trip");
    view.show();
    view.host.press("project-add-files");
    ASSERT_EVENTUALLY(view.host.shows("project-file-list"));
    QObject* sheet = view.host.find("project-files-sheet");
    ASSERT_NE(sheet, nullptr);
    ASSERT_EVENTUALLY(sheet->property("opened").toBool());
    auto* content = sheet->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(content, nullptr);
    QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(content->parentItem());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->role(), QAccessible::Dialog);
    EXPECT_EQ(dialog->text(QAccessible::Name), view.host.text("project-files-heading"));

    QList<QQuickItem*> ticks;
    const std::function<void(QQuickItem*)> gather = [&](QQuickItem* item) {
        if (item->objectName() == u"project-file-check" && item->isVisible())
            ticks << item;
        for (QQuickItem* child : item->childItems())
            gather(child);
    };
    ASSERT_EVENTUALLY((ticks.clear(), gather(view.host.window->contentItem()), ticks.size() == 4));
    std::sort(ticks.begin(), ticks.end(), [](QQuickItem* a, QQuickItem* b) {
        return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y();
    });
    int stops = 0;
    for (QQuickItem* tick : ticks)
        stops += tick->activeFocusOnTab() ? 1 : 0;
    EXPECT_EQ(stops, 1);
    for (int tab = 0; tab < 10 && !ticks[0]->hasActiveFocus(); ++tab)
        view.key(Qt::Key_Tab);
    ASSERT_TRUE(ticks[0]->hasActiveFocus()) << "Tab never reaches the files";
    const struct {
        Qt::Key key;
        int row;
    } moves[] = {
        {Qt::Key_Down, 1}, {Qt::Key_End, 3}, {Qt::Key_Down, 3}, {Qt::Key_Up, 2}, {Qt::Key_Home, 0}};
    for (const auto& move : moves) {
        view.key(move.key);
        EXPECT_TRUE(ticks[move.row]->hasActiveFocus())
            << QKeySequence(move.key).toString().toStdString() << " to row " << move.row;
    }
    view.key(Qt::Key_Space);
    ASSERT_EVENTUALLY_EQ(view.host.text("project-files-selected"), QStringLiteral("1 selected"));
    view.key(Qt::Key_Escape);
}

TEST(ProjectsPage, DeletingAsksThenOffersUndo) {
    ProjectsView view;
    view.projects().createSpace("Trip");
    view.show();
    view.host.press("project-delete");
    ASSERT_EVENTUALLY(view.opened("project-delete-alert"));
    EXPECT_EQ(view.host.text("project-delete-message"),
              QStringLiteral("\u201cTrip\u201d and its 0 file links will be removed. Your original "
                             "files will stay untouched."));
    view.host.press("project-confirm-delete");
    ASSERT_EVENTUALLY(view.host.shows("project-deleted-notice"));
    EXPECT_TRUE(view.host.shows("project-empty"));
    EXPECT_TRUE(view.host.shows("project-options"));
    view.host.click("project-undo-delete");
    ASSERT_EVENTUALLY(view.host.shows("project-list"));
    EXPECT_FALSE(view.host.shows("project-deleted-notice"));
    EXPECT_FALSE(view.host.shows("project-options"));
}

// Creating and renaming a project without a mouse: Tab reaches the button, Return opens the name
// sheet with the focus in its field, Return saves, Escape closes, and the focus comes back to the
// page each time.
TEST(ProjectsPage, AProjectIsCreatedAndRenamedByKeyboardAlone) {
    ProjectsView view;
    view.show();
    ASSERT_TRUE(view.host.tabTo(QStringLiteral("project-create-first")));
    view.key(Qt::Key_Return);
    QQuickItem* field = view.host.item("project-name");
    ASSERT_NE(field, nullptr);
    ASSERT_EVENTUALLY(field->hasActiveFocus());
    view.type("Trip");
    view.key(Qt::Key_Return);
    ASSERT_EVENTUALLY(!view.opened("project-name-sheet"));
    ASSERT_EQ(view.projects().spaces().size(), 1u);
    EXPECT_EQ(view.projects().spaces().front().name, "Trip");
    const auto focusOnPage = [&] {
        QQuickItem* focused = view.host.window->activeFocusItem();
        return focused && view.host.page->isAncestorOf(focused);
    };
    EXPECT_TRUE(QTest::qWaitFor(focusOnPage)) << view.host.focusName().toStdString();

    ASSERT_TRUE(view.host.tabTo(QStringLiteral("project-rename")));
    view.key(Qt::Key_Return);
    ASSERT_EVENTUALLY(field->hasActiveFocus());
    EXPECT_EQ(field->property("text").toString(), "Trip");
    view.key(Qt::Key_Escape);
    ASSERT_EVENTUALLY(!view.opened("project-name-sheet"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.host.focusName() == "project-rename"; }))
        << view.host.focusName().toStdString();
}

// A project created is heard once, by its name, where the keyboard goes on: its row in the list,
// straight from the sheet, not by way of the button that opened the sheet.
TEST(ProjectsPage, ACreatedProjectIsHeardOnce) {
    for (const char* opener : {"project-create-first", "project-new"}) {
        SCOPED_TRACE(opener);
        AccessibilityRecorder accessibility;
        ProjectsView view;
        if (opener == std::string_view("project-new"))
            view.projects().createSpace("Trip");
        view.show();
        ASSERT_TRUE(view.host.tabTo(QString::fromLatin1(opener)));
        view.key(Qt::Key_Return);
        QQuickItem* field = view.host.item("project-name");
        ASSERT_NE(field, nullptr);
        ASSERT_EVENTUALLY(field->hasActiveFocus());
        view.type("Porto trip");
        accessibility.events.clear();
        view.key(Qt::Key_Return);
        ASSERT_EVENTUALLY(!view.opened("project-name-sheet"));
        // The focus goes on from the sheet once the page's timers have run.
        QQuickItem* list = view.host.item("project-list");
        ASSERT_NE(list, nullptr);
        const auto inList = [&] {
            QQuickItem* focused = view.host.window->activeFocusItem();
            return focused == list || list->isAncestorOf(focused);
        };
        EXPECT_TRUE(QTest::qWaitFor(inList))
            << "the keyboard is not in the list but on " << view.host.focusName().toStdString();
        QCoreApplication::processEvents();
        const QString moves =
            accessibility.told().filter(QRegularExpression(QStringLiteral("^focus "))).join(u" | ");
        EXPECT_EQ(moves.toStdString(), "focus Porto trip, 0 linked files");
    }
}

// What a rename or files added did to the project is shown above its files and heard once, as
// the sheet closes and hands the keyboard back, in one step, to the button that opened it.
TEST(ProjectsPage, ARenameAndFilesAddedAreShownAndHeardOnce) {
    const struct {
        const char* opener;
        std::function<void(ProjectsView&)> answer; // what the user does in the sheet
        const char* told;
    } cases[] = {
        {"project-rename",
         [](ProjectsView& view) {
             QQuickItem* field = view.host.item("project-name");
             ASSERT_NE(field, nullptr);
             ASSERT_EVENTUALLY(field->hasActiveFocus());
             QTest::keyClick(view.host.window.get(), Qt::Key_A, Qt::ControlModifier);
             view.type("Porto trip");
             view.key(Qt::Key_Return);
             ASSERT_EVENTUALLY(!view.opened("project-name-sheet"));
         },
         "Renamed to \u201cPorto trip\u201d"},
        {"project-add-files",
         [](ProjectsView& view) {
             ASSERT_EVENTUALLY(view.host.shows("project-file-list"));
             ASSERT_TRUE(view.host.tabTo(QStringLiteral("project-select-shown")));
             view.key(Qt::Key_Return);
             ASSERT_EVENTUALLY_EQ(view.host.text("project-files-selected"),
                                  QStringLiteral("2 selected"));
             view.host.press("project-confirm-add-files");
             ASSERT_EVENTUALLY(!view.opened("project-files-sheet"));
         },
         "Added 2 files"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opener);
        AccessibilityRecorder accessibility;
        ProjectsView view;
        view.index({"beach.jpg", "report.pdf"});
        view.projects().createSpace("Trip");
        view.show();
        ASSERT_TRUE(view.host.tabTo(QString::fromLatin1(c.opener)));
        view.key(Qt::Key_Return);
        c.answer(view);
        ASSERT_EVENTUALLY(view.host.shows("project-action-outcome"));
        view.models.settle();
        ASSERT_TRUE(drawFrames(view.host.window.get()));
        EXPECT_EQ(view.host.text("project-action-outcome"), QString::fromUtf8(c.told));
        EXPECT_EQ(accessibility.heardAlerts().join(u" | "), QString::fromUtf8(c.told));
        EXPECT_EQ(view.host.focusName(), QString::fromLatin1(c.opener));
    }
}

TEST(ProjectsPage, TheListChoosesProjectsByKeyboardAndMouse) {
    ProjectsView view;
    view.projects().createSpace("Trip");
    view.projects().createSpace("Work");
    view.show();
    const auto shownName = [&] { return view.controller()->property("shownName").toString(); };
    EXPECT_EQ(shownName(), "Trip");
    QQuickItem* list = view.host.item("project-list");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->property("currentIndex").toInt(), 0);
    list->forceActiveFocus();
    view.key(Qt::Key_Down);
    EXPECT_EQ(shownName(), "Work");
    EXPECT_EQ(list->property("currentIndex").toInt(), 1);
    view.key(Qt::Key_Up);
    EXPECT_EQ(shownName(), "Trip");
    EXPECT_EQ(view.host.text("project-detail-name"), "Trip");
}

// The ring round the list of projects shows whole while the list has the keyboard: no view that
// clips its content cuts it to its corners.
TEST(ProjectsPage, TheListsRingIsNotCutByAnyClip) {
    ProjectsView view;
    view.projects().createSpace("Trip");
    view.show();
    QQuickItem* list = view.host.item("project-list");
    ASSERT_NE(list, nullptr);
    list->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_TRUE(list->hasActiveFocus());
    std::vector<QQuickItem*> rings;
    std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
        if (item->objectName().endsWith(QStringLiteral("ring")) && item->isVisible())
            rings.push_back(item);
        for (QQuickItem* child : item->childItems())
            collect(child);
    };
    collect(view.host.window->contentItem());
    ASSERT_EQ(rings.size(), 1u);
    QQuickItem* ring = rings.front();
    const QRectF whole(0, 0, ring->width(), ring->height());
    for (QQuickItem* up = ring->parentItem(); up; up = up->parentItem()) {
        if (!up->clip())
            continue;
        const QRectF kept = ring->mapRectToItem(up, whole);
        EXPECT_TRUE(QRectF(0, 0, up->width(), up->height()).contains(kept))
            << up->objectName().toStdString() << " (" << up->metaObject()->className()
            << ") cuts the ring";
    }
}

// Names that look like markup, a very long one and one over two lines: each is created, deleted
// and brought back by the notice's Undo, and the header's restore entry names it as written.
TEST(ProjectsPage, NamesThatLookLikeMarkupAreDeletedAndRestoredAsWritten) {
    const std::vector<std::pair<const char*, QString>> names{
        {"an image tag", QStringLiteral("<img src=x>")},
        {"bold markup", QStringLiteral("<b>b</b>")},
        {"ten thousand characters", QString(10000, QLatin1Char('w'))},
        {"a line break", QStringLiteral("first\nsecond")},
    };
    for (const auto& [what, name] : names) {
        SCOPED_TRACE(what);
        ProjectsView view;
        view.projects().createSpace(name);
        ASSERT_EQ(view.projects().spaces().size(), 1u);
        view.show();
        EXPECT_EQ(view.host.text("project-row-name"), name);

        view.host.press("project-delete");
        ASSERT_EVENTUALLY(view.opened("project-delete-alert"));
        view.host.press("project-confirm-delete");
        ASSERT_EVENTUALLY(view.host.shows("project-deleted-notice"));
        EXPECT_TRUE(view.projects().spaces().empty());
        EXPECT_EQ(view.host.text("project-deleted-text"),
                  QStringLiteral("Deleted \u201c") + name + QStringLiteral("\u201d"));

        // The header's menu lays its entry out: as plain text, never as markup.
        view.host.press("project-options");
        ASSERT_EVENTUALLY(view.opened("project-options-menu"));
        QObject* restore = view.host.find("project-restore-deleted");
        ASSERT_NE(restore, nullptr);
        EXPECT_EQ(restore->property("text").toString(),
                  QStringLiteral("Restore \u201c") + name + QStringLiteral("\u201d"));
        auto* shown = restore->property("contentItem").value<QQuickItem*>();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->property("textFormat").toInt(), 0) << "Text.PlainText";
        QMetaObject::invokeMethod(view.host.find("project-options-menu"), "close");
        ASSERT_EVENTUALLY(!view.opened("project-options-menu"));

        view.host.click("project-undo-delete");
        ASSERT_EVENTUALLY(view.host.shows("project-list"));
        ASSERT_EQ(view.projects().spaces().size(), 1u);
        EXPECT_EQ(view.projects().spaces().front().name, name.toStdString());
        EXPECT_EQ(view.host.text("project-row-name"), name);
    }
}

// After a deletion the notice is an alert: a screen reader hears it, its Undo has the keyboard
// focus at once, and it stays past its wait while it holds the focus, so that the deletion is
// undone from the keyboard. Undo comes back to the list at the restored project.
// However long a project's name, the detail pane shows it on one line, cut short with its whole
// text in a tooltip, and its Rename and Delete stay where the mouse reaches them.
TEST(ProjectsPage, AVeryLongNameElidesAndLeavesTheActionsInView) {
    for (const int length : {40, 400, 10000}) {
        SCOPED_TRACE(length);
        const QString name(length, QLatin1Char('w'));
        ProjectsView view;
        view.projects().createSpace(name);
        view.show();
        QQuickItem* title = view.host.item("project-detail-name");
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(view.host.text("project-detail-name"), name);
        EXPECT_EQ(title->property("lineCount").toInt(), 1);
        QObject* tip = view.host.find("project-detail-name-tip");
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(tip->property("text").toString(), name);
        const QRectF window(QPointF(0, 0), view.host.window->size());
        for (const char* action : {"project-rename", "project-delete"}) {
            QQuickItem* button = view.host.item(action);
            ASSERT_NE(button, nullptr) << action;
            const QRectF box =
                button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
            EXPECT_TRUE(button->isVisible() && window.contains(box))
                << action << " at " << box.x() << "," << box.y();
        }
        view.host.click("project-rename");
        ASSERT_EVENTUALLY(view.opened("project-name-sheet"));
        view.key(Qt::Key_Escape);
        ASSERT_EVENTUALLY(!view.opened("project-name-sheet"));
        view.host.click("project-delete");
        ASSERT_EVENTUALLY(view.opened("project-delete-alert"));
        // The confirmation names the project in a few lines at most, then says the files stay:
        // it stays inside the window with Cancel and Delete in reach.
        QQuickItem* message = view.host.item("project-delete-message");
        ASSERT_NE(message, nullptr);
        const QString said = message->property("text").toString();
        EXPECT_EQ(said.contains(name), length < 120);
        EXPECT_TRUE(said.endsWith("Your original files will stay untouched.")) << said.size();
        EXPECT_LE(message->property("lineCount").toInt(), 6);
        for (const char* action : {"project-cancel-delete", "project-confirm-delete"}) {
            QQuickItem* button = view.host.item(action);
            ASSERT_NE(button, nullptr) << action;
            // The sheet lays out as it opens: its buttons reach their place once it has.
            const auto box = [button] {
                return button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
            };
            (void)QTest::qWaitFor([&] {
                return button->width() > 0 && button->isVisible() && window.contains(box());
            });
            EXPECT_TRUE(button->isVisible() && window.contains(box()))
                << action << " at " << box().x() << "," << box().y() << ", " << box().width()
                << " wide";
        }
    }
}

// The notice of a deleted project is heard once, as it comes into view.
TEST(ProjectsPage, ADeletedProjectIsHeardOnce) {
    AccessibilityRecorder accessibility;
    ProjectsView view;
    const std::string trip = *view.projects().createSpace("Porto trip");
    view.show();
    QMetaObject::invokeMethod(view.controller(), "select",
                              Q_ARG(QString, QString::fromStdString(trip)));
    view.host.click("project-delete");
    ASSERT_EVENTUALLY(view.opened("project-delete-alert"));
    view.host.click("project-confirm-delete");
    QQuickItem* notice = view.host.item("project-deleted-notice");
    ASSERT_NE(notice, nullptr);
    ASSERT_EVENTUALLY(notice->isVisible());
    ASSERT_TRUE(drawFrames(view.host.window.get()));
    EXPECT_EQ(accessibility.timesShown(notice), 1);
}

TEST(ProjectsPage, TheDeletedNoticeTakesTheFocusSoUndoWorksFromTheKeyboard) {
    AccessibilityRecorder accessibility;
    ProjectsView view;
    view.projects().createSpace("A");
    const std::string b = *view.projects().createSpace("B");
    view.projects().createSpace("C");
    view.show();
    QMetaObject::invokeMethod(view.controller(), "select",
                              Q_ARG(QString, QString::fromStdString(b)));
    auto* kit = view.host.qml.engine().singletonInstance<KitAccessibility*>(
        qmlTypeId("Tamrel", 1, 0, "KitAccessibility"));
    ASSERT_NE(kit, nullptr);
    QSignalSpy alerts(kit, &KitAccessibility::alerted);
    ASSERT_TRUE(view.host.tabTo(QStringLiteral("project-delete")));
    view.key(Qt::Key_Return);
    ASSERT_EVENTUALLY(view.opened("project-delete-alert"));
    ASSERT_TRUE(view.host.tabTo(QStringLiteral("project-confirm-delete")));
    view.key(Qt::Key_Return);
    ASSERT_EVENTUALLY(!view.opened("project-delete-alert"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.host.focusName() == "project-undo-delete"; }))
        << view.host.focusName().toStdString();
    QQuickItem* notice = view.host.item("project-deleted-notice");
    ASSERT_NE(notice, nullptr);
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.front().front().value<QQuickItem*>(), notice);
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(notice);
    ASSERT_NE(spoken, nullptr);
    EXPECT_EQ(spoken->role(), QAccessible::AlertMessage);
    EXPECT_EQ(spoken->text(QAccessible::Name), QStringLiteral("Deleted \u201cB\u201d"));

    // The wait ends: the model hides its notice, the page keeps it while it has the focus.
    view.models.clock->advance(7);
    view.models.settle();
    EXPECT_FALSE(view.projects().showsDeletedSpaceNotice());
    EXPECT_TRUE(view.host.shows("project-deleted-notice"));
    // Moving between its two buttons keeps it.
    view.key(Qt::Key_Tab);
    EXPECT_EQ(view.host.focusName(), "project-dismiss-delete");
    EXPECT_TRUE(view.host.shows("project-deleted-notice"));
    view.host.key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(view.host.focusName(), "project-undo-delete");

    view.key(Qt::Key_Return);
    ASSERT_EVENTUALLY_EQ(view.projects().spaces().size(), 3u);
    EXPECT_EQ(view.projects().spaces().back().id, b);
    QQuickItem* list = view.host.item("project-list");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->hasActiveFocus(); }))
        << view.host.focusName().toStdString();
    EXPECT_EQ(view.controller()->property("shownName").toString(), "B");
    EXPECT_FALSE(view.host.shows("project-deleted-notice"));
}

// Leaving the notice (Escape, or its close button) puts the focus on the list at the project
// after the deleted one (the one before it when it was the last), or on "Create your first
// project" when none is left.
TEST(ProjectsPage, AfterADeletionTheFocusGoesToTheNextProject) {
    const struct {
        const char* deleted;
        std::vector<const char*> names;
        const char* focused;
        const char* shown; // empty: no project left
    } cases[] = {
        {"B", {"A", "B", "C"}, "project-list", "C"},
        {"C", {"A", "B", "C"}, "project-list", "B"},
        {"A", {"A"}, "project-create-first", ""},
    };
    for (const auto& deletion : cases) {
        SCOPED_TRACE(deletion.deleted);
        ProjectsView view;
        std::string deleted;
        for (const char* name : deletion.names) {
            const std::string id = *view.projects().createSpace(QString::fromUtf8(name));
            if (std::string(name) == deletion.deleted)
                deleted = id;
        }
        view.show();
        QMetaObject::invokeMethod(view.controller(), "select",
                                  Q_ARG(QString, QString::fromStdString(deleted)));
        view.host.press("project-delete");
        ASSERT_EVENTUALLY(view.opened("project-delete-alert"));
        view.host.press("project-confirm-delete");
        EXPECT_TRUE(QTest::qWaitFor([&] { return view.host.focusName() == "project-undo-delete"; }))
            << view.host.focusName().toStdString();
        view.key(Qt::Key_Escape);
        QQuickItem* focused = view.host.item(deletion.focused);
        ASSERT_NE(focused, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return focused->hasActiveFocus(); }))
            << view.host.focusName().toStdString();
        EXPECT_FALSE(view.host.shows("project-deleted-notice"));
        EXPECT_EQ(view.controller()->property("shownName").toString(),
                  QString::fromUtf8(deletion.shown));
    }
}

} // namespace
} // namespace tamrel::test
