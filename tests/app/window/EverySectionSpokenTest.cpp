/*
 * Opens the main window over a scanned library and reads its accessibility tree as a screen reader
 * would, first section by section, then dialog by dialog. SpokenWindow builds the files, the index
 * and the runtime, and both tests drive it from tables: a row sets the model's section, waits for
 * the page of the expected object name, brings it to the wanted state and compares a fresh
 * snapshot of the tree with what the row expects. The rows of a table share one window, so what
 * one row leaves behind is there for the next. Changes go through settle() before the tree is
 * read.
 */
#include "support/AppModelTestAccess.h"
#include "support/ModelHarness.h"
#include "view_support/AccessibleTree.h"
#include "view_support/MainWindowFixture.h"
#include "view_support/QmlHarness.h"
#include "view_support/RuntimeOptions.h"
#include "window/SectionPages.h"
#include "window/TamrelRuntime.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QPointer>
#include <QQuickItem>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

// The whole window as the user meets it: one connected folder, scanned, with copies, downloads
// from known sites and a few kinds of files, so every screen shows its lists rather than its
// empty state.
struct SpokenWindow {
    // Declared before the runtime, which is built from options taken from it, so that it is
    // destroyed after the runtime.
    ModelHarness h;
    std::string docs;
    std::unique_ptr<TamrelRuntime> runtime;
    // Stays null when the runtime opens no window; each test asserts it before use. It is not
    // deleted here.
    QQuickWindow* window = nullptr;

    SpokenWindow() {
        QGuiApplication::setWindowIcon(QIcon());
        docs = h.connect({"Docs"}).front();
        // Three files of the same words, so that the duplicates section has exact copies to list.
        for (const char* name : {"Report.txt", "Report copy.txt", "Report (2).txt"})
            h.home.createFile(std::string("Docs/") + name, "quarterly report, the same words");
        h.home.createFile("Docs/Garden notes.md", "meeting notes about the garden project");
        h.home.createFile("Docs/Invoice 2291.txt", "Invoice 2291 from Northwind, total 340 EUR");

        TamrelRuntime::Options options = runtimeOptions(h);
        runtime = std::make_unique<TamrelRuntime>(std::move(options));
        AppModel& model = runtime->model();
        // The files must be on disk before this scan, and the scan is settled before the store is
        // written to directly below.
        model.folders()->rescan();
        h.settle();
        IndexStore& store = *AppModelTestAccess::store(model);
        // The two downloads go straight into the index as records, with no file created for them
        // here: the source address and the download time are set by hand.
        for (const auto& [name, url] : std::vector<std::pair<const char*, const char*>>{
                 {"Statement.pdf", "https://mail.google.com/mail/u/0"},
                 {"Tool.AppImage", "https://github.com/tool/releases"}}) {
            FileRecord download = record(docs, name, 2000);
            download.sourceURL = url;
            download.downloadedAt = 2000;
            store.upsert(download);
        }
        // The records above went past the model, so it is refreshed before the window is built on
        // it.
        model.refresh();
        h.settle();
        // A constructor cannot use the ASSERT macros, which return a value-less result from the
        // function; a failure is recorded here, and the test's own check of the window ends it.
        if (runtime->openMainWindow())
            window = runtime->mainWindow();
        EXPECT_TRUE(waitForFirstPage(window));
    }
    // The runtime goes first, while the harness still lives to settle the work it leaves. The icon
    // and the quit setting belong to the whole application, so they are put back (quitting on the
    // last window closed is Qt's default) and do not carry over into the next test.
    ~SpokenWindow() {
        runtime.reset();
        h.settle();
        QGuiApplication::setQuitOnLastWindowClosed(true);
        QGuiApplication::setWindowIcon(QIcon());
    }

    // Gives null when the window holds no such object, so callers check the result or wait for it.
    QObject* find(const QString& name) const { return QmlHarness::find(window, name); }

    // The page is the `item` of the loader named "section-page". The result is null while there is
    // no loader or it has loaded nothing, which lets callers poll it while sections change.
    QObject* page() const {
        QObject* loader = find(QStringLiteral("section-page"));
        return loader ? loader->property("item").value<QObject*>() : nullptr;
    }

    // Runs the background work the page asked for until the window stops changing.
    void settle() {
        // Work finished in one round can post events that start more work, hence several rounds;
        // the number is fixed, with no test for quiet. Deferred deletions are sent by hand because
        // processEvents() called outside an event loop leaves them queued, and items already given
        // up would still be found in the window.
        for (int round = 0; round < 4; ++round) {
            h.settle();
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
};

// What an item says of itself that its element does not say to a screen reader: disabled,
// checked, expanded; and elements that take the focus without a role.
std::vector<std::string> stateFaults(const std::vector<AccessibleNode>& tree) {
    // One line for each fault, so a node can add several; an empty list means that the tree
    // passed.
    std::vector<std::string> faults;
    for (const AccessibleNode& node : tree) {
        auto* item = qobject_cast<QQuickItem*>(node.object);
        if (!item || !(isInteractive(node.role) || node.state.focusable))
            continue;
        // Checked one way: an enabled item that reads as disabled is not reported here.
        if (!item->isEnabled() && !node.state.disabled)
            faults.push_back(node.path + ": reads as enabled while it is disabled");
        // property() gives an invalid value for an item without the property, so plain items and
        // controls that are not checkable pass by.
        const QVariant checkable = item->property("checkable");
        if (checkable.isValid() && checkable.toBool()) {
            const bool checked = item->property("checked").toBool();
            if (!node.state.checkable || node.state.checked != checked)
                faults.push_back(node.path + ": its checked state is not said");
        }
        // Counts only when it holds a bool, so an item that lacks the property or leaves it
        // undefined is not judged. With false, the node must still be checkable and read as
        // unchecked.
        const QVariant chosen = item->property("accessibleChecked");
        if (chosen.metaType().id() == QMetaType::Bool &&
            (!node.state.checkable || node.state.checked != chosen.toBool()))
            faults.push_back(node.path + ": whether it is chosen is not said");
        // Expanded and collapsed are separate flags and must be opposites: for true, the node
        // needs expandable and expanded set and collapsed clear. A node with both flags set is a
        // fault whichever value the item holds.
        const QVariant expanded = item->property("accessibleExpanded");
        if (expanded.metaType().id() == QMetaType::Bool &&
            (!node.state.expandable || node.state.expanded != expanded.toBool() ||
             node.state.collapsed == expanded.toBool()))
            faults.push_back(node.path + ": whether it is expanded is not said");
        if (node.role == QAccessible::NoRole || node.role == QAccessible::Client)
            faults.push_back(node.path + ": takes the focus without a role");
    }
    return faults;
}

// One row of the sections' table. The last three lists default to empty, so a row names only the
// controls that need an exact check; to reach a later list, the ones before it are written as {}.
struct SectionCase {
    AppSection section;
    // The object name the loaded page must have before anything is read from it.
    const char* page;
    // Brings the page to the state where it shows the most controls.
    std::function<void(SpokenWindow&)> prepare;
    // Controls whose class would say another role than the one they are read as.
    std::vector<std::pair<const char*, QAccessible::Role>> roles = {};
    // Controls whose class would say other states: "checked", "unchecked", "expanded" or
    // "collapsed".
    std::vector<std::pair<const char*, const char*>> states = {};
    // Controls whose class would keep their name from a screen reader.
    std::vector<std::pair<const char*, const char*>> names = {};
};

// What a screen reader hears of a control's states, in the words of `SectionCase::states`.
std::string spokenStates(const QAccessible::State& state) {
    // Each word ends in a space, which the caller adds to its expected word: an unchecked control
    // gives "unchecked ", compared with "unchecked" + " ". The comparison is of the whole string,
    // so a control that is both checkable and expandable gives two words and does not match a
    // single one.
    std::string words;
    if (state.checkable)
        words += state.checked ? "checked " : "unchecked ";
    if (state.expandable)
        words += state.expanded ? "expanded " : "collapsed ";
    return words;
}

// Every section's screen, over a library with files: each element a user acts on has a role and a
// name, says when it is disabled, checked or expanded, and the sidebar says which section is
// current.
TEST(EverySectionSpokenTest, EveryScreenNamesItsControlsAndSaysTheirStates) {
    // Made before the window, so it also outlives it.
    AccessibilityRecorder accessibility;
    SpokenWindow ui;
    ASSERT_NE(ui.window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ui.window));

    // More first, so that the walk meets every entry of the sidebar; it says whether it is open.
    // Tall enough that the sidebar's list makes every row.
    ui.window->setMinimumSize(QSize(1000, 1600));
    ui.window->resize(1200, 1600);
    QObject* more = nullptr;
    // The assignment inside the condition is meant: the search is repeated until the button
    // exists, and `more` then holds it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (more = ui.find(QStringLiteral("toggle-more"))); }));
    // A tree is a snapshot, so each call takes a new one and returns a copy of the state, because
    // the node lives in the local tree. A button that is not found gives a state with no flags
    // set, which fails both expectations below.
    const auto moreState = [&] {
        const auto tree = accessibleTree(ui.window);
        const AccessibleNode* node = nodeOf(tree, more);
        return node ? node->state : QAccessible::State();
    };
    EXPECT_TRUE(moreState().expandable && moreState().collapsed && !moreState().expanded);
    // Becomes null if the button is destroyed. The state is read through the raw pointer
    // afterwards, so the same button must survive the opening of the list.
    QPointer<QObject> moreBefore = more;
    QMetaObject::invokeMethod(more, "clicked");
    ui.settle();
    EXPECT_FALSE(moreBefore.isNull()) << "More was made anew";
    EXPECT_TRUE(moreState().expanded && !moreState().collapsed);

    // Makes a `prepare` step that emits the button's clicked signal, with no pointer position
    // involved. A failed ASSERT inside it leaves that step and not the test.
    const auto press = [](const char* name) {
        return [name](SpokenWindow& w) {
            QObject* button = w.find(QString::fromLatin1(name));
            ASSERT_NE(button, nullptr) << name;
            QMetaObject::invokeMethod(button, "clicked");
            w.settle();
        };
    };
    const std::vector<SectionCase> cases = {
        {AppSection::overview,
         "home-page",
         {},
         {{"menu-bar-file-menu", QAccessible::MenuItem},
          {"menu-bar-navigate-menu", QAccessible::MenuItem}}},
        {AppSection::files, "library-page", {}},
        {AppSection::search, "evidence-page", {}},
        {AppSection::spaces, "projects-page", {}},
        {AppSection::timeline, "timeline-page", {}},
        {AppSection::graph, "connections-page", {}},
        {AppSection::downloads,
         "downloads-page",
         {},
         {},
         {{"downloads-layout-grid", "checked"}, {"downloads-layout-list", "unchecked"}}},
        {AppSection::duplicates,
         "duplicates-page",
         press("duplicates-find"),
         {{"duplicate-comparison-exact", QAccessible::PageTab},
          {"duplicate-comparison-similar", QAccessible::PageTab}},
         {{"duplicate-comparison-exact", "checked"},
          {"duplicate-comparison-similar", "unchecked"}}},
        {AppSection::storage, "cleanup-page", {}},
        {AppSection::activity, "activity-page", {}},
        {AppSection::settings,
         "settings-page",
         {},
         {{"settings-appearance-light", QAccessible::RadioButton},
          {"settings-appearance-dark", QAccessible::RadioButton}},
         {{"theme-minimal", "checked"},
          {"theme-lilac", "unchecked"},
          {"settings-appearance-dark", "unchecked"},
          {"settings-advanced-options", "collapsed"}}},
        {AppSection::models, "local-processing-page", {}},
        {AppSection::privacy, "privacy-page", {}},
        {AppSection::vault,
         "vault-page",
         {},
         {},
         {},
         {{"vault-password", "Create a vault password"}, {"vault-confirm", "Confirm password"}}},
    };
    // A row added or removed has to change this number as well.
    ASSERT_EQ(cases.size(), 14u);
    for (const SectionCase& c : cases) {
        SCOPED_TRACE(c.page);
        ui.runtime->model().setSection(c.section);
        // The name is compared, not just the presence of a page, so that the previous section's
        // page does not pass for the new one.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            QObject* page = ui.page();
            return page && page->objectName() == QLatin1String(c.page);
        }));
        ui.settle();
        // Most rows give no step, and calling an empty std::function would throw.
        if (c.prepare)
            c.prepare(ui);
        // A screen reader's bridge turns accessibility on while the window lives; each control
        // then sets its class's role, states and texts over what the page asked for.
        QAccessible::setActive(true);
        // Taken after the page is prepared; the checks below all read this one snapshot. A failed
        // ASSERT among them ends the test, so later sections are not read, while a failed EXPECT
        // lets the walk go on.
        const auto tree = accessibleTree(ui.window);
        printWhenAsked(c.page, tree);
        EXPECT_TRUE(unnamedControls(tree).empty())
            << ::testing::PrintToString(unnamedControls(tree));
        EXPECT_TRUE(stateFaults(tree).empty()) << ::testing::PrintToString(stateFaults(tree));
        for (const auto& [name, role] : c.roles) {
            const AccessibleNode* node = nodeOf(tree, ui.find(QString::fromLatin1(name)));
            ASSERT_NE(node, nullptr) << name;
            // Compared by name so that a failure prints the roles in words.
            EXPECT_EQ(roleName(node->role), roleName(role)) << name;
        }
        for (const auto& [name, words] : c.states) {
            const AccessibleNode* node = nodeOf(tree, ui.find(QString::fromLatin1(name)));
            ASSERT_NE(node, nullptr) << name;
            EXPECT_EQ(spokenStates(node->state), std::string(words) + " ") << name;
        }
        for (const auto& [object, name] : c.names) {
            const AccessibleNode* node = nodeOf(tree, ui.find(QString::fromLatin1(object)));
            ASSERT_NE(node, nullptr) << object;
            EXPECT_EQ(node->name.toStdString(), name) << object;
        }

        // The sidebar's entry of the section, where the sidebar shows one, reads as selected,
        // and no other entry does.
        const QString entryName = QStringLiteral("navigation-") + sectionRawValue(c.section);
        // When no entry bears the section's name, the comparison is false for each entry, so all
        // of them must read as not selected.
        for (const AccessibleNode& node : tree) {
            if (!node.object || !node.object->objectName().startsWith(QLatin1String("navigation-")))
                continue;
            EXPECT_EQ(node.state.selected, node.object->objectName() == entryName)
                << node.path << " in " << c.page;
        }
    }
}

// One row of the dialogs' table. `open` must leave the dialog opening and `close` must dismiss it,
// since the next row uses the same window. `name` must match exactly, while `description` need
// only be contained in what is read.
struct DialogCase {
    const char* dialog;
    AppSection section;
    const char* page;
    std::function<void(SpokenWindow&)> open;
    std::function<void(SpokenWindow&)> close;
    QString name;
    QString description;
};

// Looked up again at each use and not kept, since the rows move between pages.
QObject* projectsController(SpokenWindow& w) {
    return w.find(QStringLiteral("projects-controller"));
}

// Calls a method without arguments by its name. The result of the invocation is not looked at, so
// a misspelt name shows only later, when the dialog does not open. A failed ASSERT returns from
// this helper alone.
void callProjects(SpokenWindow& w, const char* method) {
    QObject* controller = projectsController(w);
    ASSERT_NE(controller, nullptr);
    QMetaObject::invokeMethod(controller, method);
    w.settle();
}

// Every dialog the user meets is modal and says its name as it opens, and what it is about.
TEST(EverySectionSpokenTest, EveryDialogIsModalAndNamed) {
    AccessibilityRecorder accessibility;
    SpokenWindow ui;
    ASSERT_NE(ui.window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ui.window));

    const auto projectsCall = [](const char* method) {
        return [method](SpokenWindow& w) { callProjects(w, method); };
    };
    // The order matters: the rename row creates the project "Garden", and the delete row then
    // expects that project's name in its alert. Its `close` cancels, so the project stays.
    const std::vector<DialogCase> cases = {
        {"project-name-sheet", AppSection::spaces, "projects-page", projectsCall("newProject"),
         projectsCall("closeSheet"), "Create a project",
         "Give it a name you\u2019ll recognize, like \u201cGoa trip\u201d or "},
        {"project-name-sheet", AppSection::spaces, "projects-page",
         [](SpokenWindow& w) {
             // A project must exist before it can be renamed, so one is made through the same
             // sheet: the name is set on the sheet's object and committed. `made` starts as false,
             // so a call that does not go through counts as a failure too.
             callProjects(w, "newProject");
             QObject* sheets = projectsController(w)->property("sheets").value<QObject*>();
             ASSERT_NE(sheets, nullptr);
             sheets->setProperty("name", QStringLiteral("Garden"));
             bool made = false;
             QMetaObject::invokeMethod(projectsController(w), "commitName",
                                       Q_RETURN_ARG(bool, made));
             ASSERT_TRUE(made);
             w.settle();
             callProjects(w, "renameShown");
         },
         projectsCall("closeSheet"), "Rename project", "Garden"},
        {"project-delete-alert", AppSection::spaces, "projects-page", projectsCall("deleteShown"),
         projectsCall("cancelDelete"), "Delete project?", "Garden"},
        {"download-source-picker", AppSection::downloads, "downloads-page",
         [](SpokenWindow& w) {
             QObject* picker = w.find(QStringLiteral("download-source-picker"));
             ASSERT_NE(picker, nullptr);
             QMetaObject::invokeMethod(picker, "open");
             w.settle();
         },
         [](SpokenWindow& w) {
             QMetaObject::invokeMethod(w.find(QStringLiteral("download-source-picker")), "close");
             w.settle();
         },
         "All sources", "Choose where to look."},
        {"error-alert", AppSection::overview, "home-page",
         [](SpokenWindow& w) {
             AppModelTestAccess::setErrorMessage(w.runtime->model(),
                                                 QStringLiteral("The disk is full."));
             w.settle();
         },
         [](SpokenWindow& w) {
             // Taking the message away from the model is what closes the alert here, without its
             // OK button.
             AppModelTestAccess::setErrorMessage(w.runtime->model(), std::nullopt);
             w.settle();
         },
         "Tamrel needs your attention", "The disk is full."},
    };
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        ui.runtime->model().setSection(c.section);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            QObject* page = ui.page();
            return page && page->objectName() == QLatin1String(c.page);
        }));
        ui.settle();
        c.open(ui);
        QObject* popup = ui.find(QString::fromLatin1(c.dialog));
        ASSERT_NE(popup, nullptr);
        // A Qt Quick popup reports `opened` once its enter transition is over, so the tree is not
        // read halfway through the opening.
        ASSERT_TRUE(QTest::qWaitFor([&] { return popup->property("opened").toBool(); }));
        EXPECT_TRUE(popup->property("modal").toBool());
        auto* content = popup->property("contentItem").value<QQuickItem*>();
        ASSERT_NE(content, nullptr);

        QAccessible::setActive(true);
        const auto tree = accessibleTree(ui.window);
        // A popup is not itself an item in the scene: the item that stands for it is the parent of
        // its content item, and that is where the role, name and description are looked for.
        const AccessibleNode* node = nodeOf(tree, content->parentItem());
        ASSERT_NE(node, nullptr) << "the dialog is not reached";
        EXPECT_EQ(roleName(node->role), roleName(QAccessible::Dialog));
        EXPECT_EQ(node->name, c.name);
        EXPECT_TRUE(node->description.contains(c.description)) << node->description.toStdString();
        EXPECT_TRUE(unnamedControls(tree).empty())
            << ::testing::PrintToString(unnamedControls(tree));

        c.close(ui);
        // `visible` turns false only after the exit transition. Waiting for it matters for the
        // first two rows, which use the same sheet: the second must not find it still open from
        // the first.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !popup->property("visible").toBool(); }));
    }
}

} // namespace
} // namespace tamrel::test
