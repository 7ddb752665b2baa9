// Every page that lists files, in the main window, answers its main action twice in a row (a
// second search, then the same one again) and then loses its last row to the Trash: the page
// lives on and shows each answer. The rows a Repeater makes must never stand straight inside a
// layout, where they are destroyed as the answer changes: Qt 6.4's layouts keep a destroyed row in
// their arrangement until they are next invalidated, and an arrangement made before (a resize, a
// pane beside the list shown or hidden with the answer) reads the freed item and crashes. The
// window is resized after every change and before its next frame, where that arrangement comes.

#include "platform/ExtendedAttributes.h"
#include "scaffold/TaskServices.h"
#include "screens/connections/ConnectionsController.h"
#include "screens/downloads/DownloadsController.h"
#include "screens/duplicates/DuplicatesController.h"
#include "screens/library/LibraryController.h"
#include "screens/projects/ProjectsController.h"
#include "screens/timeline/TimelineController.h"
#include "support/ModelHarness.h"
#include "support/TaskProbe.h"
#include "support/TrashHome.h"
#include "view_support/AccessibleTree.h"
#include "view_support/MainWindowFixture.h"
#include "view_support/QmlHarness.h"
#include "views/FileListsFixture.h"
#include "window/AppShell.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace tamrel::test {
namespace {

// How long a step may take: a Trash rescans the folder, which a sanitizer build on two busy cores
// takes tens of seconds for.
constexpr int kReplacedRowsLimitMs = 90'000;

// Records each row a Repeater standing straight in a layout destroys while the layout stays: a row
// that goes with its layout (a whole group of copies leaving) is no fault.
class RowsDestroyedInALayout : public QObject {
    Q_OBJECT
public:
    QStringList destroyed;

    // Watches the Repeaters under `root` that stand in a layout and are not watched yet.
    void watchUnder(QQuickItem* root) {
        if (!root)
            return;
        for (QQuickItem* child : root->childItems()) {
            if (child->inherits("QQuickRepeater") && root->inherits("QQuickLayout") &&
                !layoutOf_.contains(child)) {
                layoutOf_.insert(child, placeOf(root));
                connect(child, SIGNAL(itemRemoved(int, QQuickItem*)), this,
                        SLOT(rowRemoved(int, QQuickItem*)));
                connect(child, &QObject::destroyed, this,
                        [this](QObject* gone) { layoutOf_.remove(gone); });
            }
            watchUnder(child);
        }
    }
    void stop() {
        for (auto watched = layoutOf_.keyBegin(); watched != layoutOf_.keyEnd(); ++watched)
            disconnect(*watched, nullptr, this, nullptr);
        layoutOf_.clear();
    }

public slots:
    void rowRemoved(int, QQuickItem*) {
        auto* repeater = qobject_cast<QQuickItem*>(sender());
        if (repeater && repeater->parentItem())
            destroyed << layoutOf_.value(repeater);
    }

private:
    // The names of `item` and the items around it, outermost first.
    static QString placeOf(QQuickItem* item) {
        QStringList names;
        for (QQuickItem* up = item; up; up = up->parentItem())
            if (!up->objectName().isEmpty())
                names.prepend(up->objectName());
        return names.join(u'/');
    }

    QHash<QObject*, QString> layoutOf_;
};

// Six notes in a connected folder, downloaded from two sites: three alike about a crane's rental,
// three alike about hedgehogs, indexed by the real indexer, with a Trash of the test's own; the
// main window over them, on one section.
struct ReplacedRowsWindow {
    ModelHarness models;
    TrashHome trashHome{models.home / "xdg"};
    AppModel* model = nullptr;
    std::unique_ptr<AppShell> shell;
    QmlHarness harness;
    QQuickWindow* window = nullptr;
    RowsDestroyedInALayout watch;

    explicit ReplacedRowsWindow(AppSection section,
                                const std::function<void(ReplacedRowsWindow&)>& prepare) {
        models.home.createFolder("xdg");
        models.connect({"Docs"});
        for (int n = 1; n <= 3; ++n) {
            addNote("crane-" + std::to_string(n) + ".txt", "crane rental at the harbour",
                    "https://github.com/cranes/rental");
            addNote("hedgehog-" + std::to_string(n) + ".txt", "hedgehogs at the harbour",
                    "https://gitlab.com/hedgehogs/notes");
        }
        model = &models.open();
        model->folders()->rescan();
        models.settle();
        if (prepare)
            prepare(*this);
        model->setSection(section);
        shell = std::make_unique<AppShell>(*model, AppShell::Hooks{});
        TaskServices::attach(harness.engine(), {models.clock, models.executor});
        window = showMainWindow(harness, model, shell.get());
        if (window) {
            window->resize(1366, 720);
            settle();
        }
    }
    ~ReplacedRowsWindow() { watch.stop(); }

    std::string addNote(const std::string& name, const std::string& words,
                        const std::string& origin) {
        const std::string path = models.home.createFile("Docs/" + name, words);
        xattr::write(path, xattr::kOriginUrl, origin);
        return path;
    }

    QObject* find(const char* name) const {
        return QmlHarness::find(window, QString::fromLatin1(name));
    }
    QQuickItem* item(const char* name) const { return qobject_cast<QQuickItem*>(find(name)); }
    template <class Controller> Controller* controller(const char* name) const {
        return qobject_cast<Controller*>(find(name));
    }

    // The window resized and back, as a person does at any time: every layout that is not waiting
    // for its next frame arranges its items at once.
    void resizeAndBack() {
        watch.watchUnder(window->contentItem());
        const QSize size = window->size();
        window->resize(size + QSize(7, 3));
        window->resize(size);
    }

    // Runs the model's work and delivers its answers without a frame between them, resizing the
    // window after each, until nothing is left to do.
    void deliverBeforeTheNextFrame() {
        for (int idle = 0; idle < 3;) {
            runMainThreadWork();
            QCoreApplication::sendPostedEvents();
            resizeAndBack();
            if (models.executor->runFirst())
                idle = 0;
            else
                ++idle;
        }
    }

    // Delivers what is under way as above, then lets the window draw and its debounces (on the
    // test's clock) run.
    void settle() {
        deliverBeforeTheNextFrame();
        models.clock->advance(1);
        deliverBeforeTheNextFrame();
        MainWindowFixture::settleEvents();
        drawFrames(window, 1);
        watch.watchUnder(window->contentItem());
    }

    bool waitFor(const std::function<bool()>& condition, int limitMs = kReplacedRowsLimitMs) {
        const QDeadlineTimer deadline(limitMs);
        for (;;) {
            settle();
            if (condition())
                return true;
            if (deadline.hasExpired())
                return false;
            QTest::qWait(5);
        }
    }

    // The names of the files `list` shows, in view or scrolled away, top to bottom.
    QStringList shownNames(const char* list) const {
        QStringList names;
        for (const ShownRow& row : rowsUnder(item(list), QRectF(-1e6, -1e6, 2e6, 2e6)))
            names << row.path.section(u'/', -1);
        return names;
    }

    // Sends the file named `name` to the Trash through a confirmed plan, as its menu does.
    bool trash(const QString& name) {
        std::vector<LibraryRecord> chosen;
        for (const LibraryRecord& record : *model->files())
            if (QString::fromStdString(record.path).endsWith(u'/' + name))
                chosen.push_back(record);
        if (chosen.empty())
            return false;
        model->plans()->proposeTrash(chosen);
        settle();
        if (!model->plans()->proposedPlan())
            return false;
        auto confirming = probe(model->plans()->confirmPlan(model->plans()->proposedPlan()->id));
        return waitFor([&] { return confirming->done; });
    }

    // Types `text` into the field named `name`, in place of what it held.
    void typeInto(const char* name, const char* text) {
        QQuickItem* field = item(name);
        ASSERT_NE(field, nullptr) << name;
        field->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window, Qt::Key_Backspace);
        for (const char* c = text; *c; ++c)
            QTest::keyClick(window, *c);
    }
};

// One page's list and its main action: `act(w, step)` runs it for step 0 and 1, and again as
// step 1 did for step 2, and says the files the list then shows, in any order.
struct ReplacedRowsCase {
    const char* name;
    AppSection section;
    const char* list;
    std::function<QStringList(ReplacedRowsWindow&, int step)> act;
    std::function<void(ReplacedRowsWindow&)> prepare = {};
};

void PrintTo(const ReplacedRowsCase& page, std::ostream* out) {
    *out << page.name;
}

const QStringList kCranes{"crane-1.txt", "crane-2.txt", "crane-3.txt"};
const QStringList kHedgehogs{"hedgehog-1.txt", "hedgehog-2.txt", "hedgehog-3.txt"};

// The files of the crane's notes at step 0, the hedgehogs' after.
QStringList answerOfStep(int step) {
    return step == 0 ? kCranes : kHedgehogs;
}
const char* wordsOfStep(int step) {
    return step == 0 ? "crane rental" : "hedgehogs";
}

// The library in `layout`, searched from the header.
std::function<QStringList(ReplacedRowsWindow&, int)>
librarySearch(LibraryController::Layout layout) {
    return [layout](ReplacedRowsWindow& w, int step) {
        if (step == 0) {
            auto* library = w.controller<LibraryController>("library-controller");
            EXPECT_NE(library, nullptr);
            if (library)
                library->setLayout(layout);
        }
        w.model->setQuery(QString::fromLatin1(wordsOfStep(step)));
        w.resizeAndBack();
        return answerOfStep(step);
    };
}

QStringList askForEvidenceAgain(ReplacedRowsWindow& w, int step) {
    w.typeInto("brain-question", wordsOfStep(step));
    w.resizeAndBack();
    // The last time by the button, as a person asks again.
    if (step == 2)
        QMetaObject::invokeMethod(w.find("brain-find"), "clicked");
    else
        QTest::keyClick(w.window, Qt::Key_Return);
    w.resizeAndBack();
    return answerOfStep(step);
}

QStringList searchDownloads(ReplacedRowsWindow& w, int step) {
    auto* downloads = w.controller<DownloadsController>("downloads-controller");
    EXPECT_NE(downloads, nullptr);
    if (downloads)
        downloads->setSearch(QString::fromLatin1(step == 0 ? "crane" : "hedgehog"));
    w.resizeAndBack();
    return answerOfStep(step);
}

// The focus file of Connections: its links are the other notes of its folder.
QStringList chooseConnectionsFocus(ReplacedRowsWindow& w, int step) {
    auto* connections = w.controller<ConnectionsController>("connections-controller");
    EXPECT_NE(connections, nullptr);
    if (!connections)
        return {};
    const QStringList choices = connections->choiceNames();
    const QString focus = answerOfStep(step).front();
    const int index = static_cast<int>(choices.indexOf(focus));
    EXPECT_GT(index, 0) << focus.toStdString();
    connections->chooseFocus(index);
    w.resizeAndBack();
    QStringList others = kCranes + kHedgehogs;
    others.removeAll(focus);
    return others;
}

QStringList chooseTimelineEvent(ReplacedRowsWindow& w, int step) {
    auto* timeline = w.controller<TimelineController>("timeline-controller");
    EXPECT_NE(timeline, nullptr);
    if (timeline)
        timeline->setEvent(step == 0 ? TimelineController::Created : TimelineController::Indexed);
    w.resizeAndBack();
    return kCranes + kHedgehogs;
}

// Two projects, one of each kind of note.
void makeTwoProjects(ReplacedRowsWindow& w) {
    AppProjects& projects = *w.model->projects();
    for (const char* name : {"Cranes", "Hedgehogs"}) {
        ASSERT_TRUE(projects.createSpace(QString::fromLatin1(name)));
        const QString kind = QString::fromLatin1(name).toLower().chopped(1);
        std::vector<LibraryRecord> files;
        for (const LibraryRecord& record : *w.model->files())
            if (QString::fromStdString(record.path).section(u'/', -1).startsWith(kind))
                files.push_back(record);
        for (const ProjectSpace& space : projects.spaces())
            if (space.name == name)
                projects.addToSpace(files, space);
    }
    w.models.settle();
}

QStringList chooseProject(ReplacedRowsWindow& w, int step) {
    auto* projects = w.controller<ProjectsController>("projects-controller");
    EXPECT_NE(projects, nullptr);
    if (!projects)
        return {};
    const char* name = step == 0 ? "Cranes" : "Hedgehogs";
    for (const ProjectSpace& space : w.model->projects()->spaces())
        if (space.name == name)
            projects->select(QString::fromStdString(space.id));
    w.resizeAndBack();
    return answerOfStep(step);
}

// Home's recent files after a refresh that found one more note.
QStringList refreshHome(ReplacedRowsWindow& w, int step) {
    const std::string name = "new-" + std::to_string(step) + ".txt";
    w.addNote(name, "a newer note", "https://github.com/new/notes");
    QMetaObject::invokeMethod(w.find("home-refresh"), "clicked");
    w.resizeAndBack();
    return {QString::fromStdString(name)};
}

QStringList findCopiesAgain(ReplacedRowsWindow& w, int) {
    QMetaObject::invokeMethod(w.find("duplicates-find"), "clicked");
    w.resizeAndBack();
    return kCranes + kHedgehogs;
}

// Look-alike photos as a comparison finds them: the crane's notes, then the hedgehogs'.
QStringList compareLookAlikes(ReplacedRowsWindow& w, int step) {
    auto* duplicates = w.controller<DuplicatesController>("duplicates-controller");
    EXPECT_NE(duplicates, nullptr);
    if (!duplicates)
        return {};
    SimilarPhotoReport answer;
    std::vector<FileRecord> files;
    for (const LibraryRecord& record : *w.model->files())
        if (answerOfStep(step).contains(QString::fromStdString(record.path).section(u'/', -1)))
            files.push_back(record.toFileRecord());
    answer.groups = {SimilarPhotoGroup{files}};
    answer.analyzed = static_cast<int>(files.size());
    duplicates->useScanning(
        {w.models.clock, w.models.executor},
        [answer](const std::vector<FileRecord>&, const std::vector<std::string>&,
                 const SimilarPhotoProgressHandler&, std::stop_token) { return answer; });
    if (step == 0) {
        QMetaObject::invokeMethod(w.find("duplicate-comparison-similar"), "clicked");
        EXPECT_TRUE(w.waitFor([&] { return w.item("find-similar-photos") != nullptr; }));
    }
    QMetaObject::invokeMethod(w.find("find-similar-photos"), "clicked");
    w.resizeAndBack();
    return answerOfStep(step);
}

const ReplacedRowsCase kPages[] = {
    {"LibraryGrid", AppSection::files, "library-grid", librarySearch(LibraryController::Grid)},
    {"LibraryTable", AppSection::files, "library-table-rows",
     librarySearch(LibraryController::List)},
    {"LibraryColumns", AppSection::files, "library-folder-files",
     librarySearch(LibraryController::Columns)},
    {"HomeRecentFiles", AppSection::overview, "home-recent", refreshHome},
    {"Downloads", AppSection::downloads, "downloads-grid", searchDownloads},
    {"Timeline", AppSection::timeline, "timeline-list", chooseTimelineEvent},
    {"ProjectFiles", AppSection::spaces, "project-files", chooseProject, makeTwoProjects},
    {"Duplicates", AppSection::duplicates, "duplicates-scroller", findCopiesAgain},
    {"SimilarPhotos", AppSection::duplicates, "duplicates-scroller", compareLookAlikes},
    {"Evidence", AppSection::search, "brain-scroller", askForEvidenceAgain},
    {"Connections", AppSection::graph, "connections-scroller", chooseConnectionsFocus},
};

class RowsReplaced : public testing::TestWithParam<ReplacedRowsCase> {};

TEST_P(RowsReplaced, TwiceInARowAndByATrashOfTheLastRowThePageLivesOn) {
    const ReplacedRowsCase& page = GetParam();
    ReplacedRowsWindow w(page.section, page.prepare);
    ASSERT_NE(w.window, nullptr);
    QStringList shown;
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        const QStringList expected = page.act(w, step);
        ASSERT_TRUE(w.waitFor([&] {
            shown = w.shownNames(page.list);
            return std::all_of(expected.begin(), expected.end(),
                               [&](const QString& name) { return shown.contains(name); });
        })) << "shown: "
            << shown.join(u", ").toStdString()
            << "; expected among them: " << expected.join(u", ").toStdString();
    }
    const QString last = shown.back();
    ASSERT_TRUE(w.trash(last)) << last.toStdString();
    ASSERT_TRUE(w.waitFor([&] {
        shown = w.shownNames(page.list);
        return !shown.contains(last);
    })) << "the Trash of "
        << last.toStdString() << " left it shown";
    ASSERT_TRUE(drawFrames(w.window));
    EXPECT_EQ(w.watch.destroyed.join(u"; ").toStdString(), "")
        << "rows were destroyed straight inside a layout";
}

INSTANTIATE_TEST_SUITE_P(EveryPage, RowsReplaced, testing::ValuesIn(kPages),
                         [](const auto& test) { return std::string(test.param.name); });

// The items under `root` called `name`, shown or not.
QList<QQuickItem*> itemsNamed(QQuickItem* root, const QString& name) {
    QList<QQuickItem*> found;
    if (root->objectName() == name)
        found << root;
    for (QQuickItem* child : root->childItems())
        found << itemsNamed(child, name);
    return found;
}

// The activity history as its receipts come, open their paths and close them, and the files
// chosen in the library change under its plan.
TEST(RowsReplacedElsewhere, ActivityReceiptsTheirPathsAndTheChosenFiles) {
    ReplacedRowsWindow w(AppSection::activity, {});
    ASSERT_NE(w.window, nullptr);
    ASSERT_TRUE(w.trash(QStringLiteral("crane-1.txt")));
    ASSERT_TRUE(w.trash(QStringLiteral("crane-2.txt")));
    QList<QQuickItem*> cards;
    ASSERT_TRUE(w.waitFor([&] {
        cards = itemsNamed(w.window->contentItem(), QStringLiteral("activity-receipt"));
        return cards.size() == 2;
    })) << cards.size()
        << " receipts";

    for (const QStringList& chosen : {kHedgehogs, QStringList{kHedgehogs.front()}, QStringList{}}) {
        QStringList ids;
        for (const LibraryRecord& record : *w.model->files())
            if (chosen.contains(QString::fromStdString(record.path).section(u'/', -1)))
                ids << QString::fromStdString(record.path);
        w.model->setSelectedIDList(ids);
        w.resizeAndBack();
        ASSERT_TRUE(w.waitFor([&] {
            return itemsNamed(w.window->contentItem(), QStringLiteral("agent-selected-path"))
                       .size() == chosen.size();
        }));
    }
    for (const bool expanded : {true, false, true, false}) {
        for (QQuickItem* card :
             itemsNamed(w.window->contentItem(), QStringLiteral("activity-receipt")))
            card->setProperty("expanded", expanded);
        w.resizeAndBack();
        w.settle();
    }
    const QString newest = QString::fromStdString(w.model->plans()->actions().front().id);
    auto* activity = qobject_cast<QObject*>(w.find("activity-controller"));
    ASSERT_NE(activity, nullptr);
    QMetaObject::invokeMethod(activity, "undo", Q_ARG(QString, newest));
    ASSERT_TRUE(w.waitFor([&] { return w.model->plans()->actions().front().undone; }));
    ASSERT_TRUE(drawFrames(w.window));
    EXPECT_EQ(itemsNamed(w.window->contentItem(), QStringLiteral("activity-receipt")).size(), 2);
    EXPECT_EQ(w.watch.destroyed.join(u"; ").toStdString(), "")
        << "rows were destroyed straight inside a layout";
}

// Saved searches removed from the settings, one after the other.
TEST(RowsReplacedElsewhere, SavedSearchesRemovedFromTheSettings) {
    ReplacedRowsWindow w(AppSection::settings, [](ReplacedRowsWindow& window) {
        for (const char* words : {"crane", "hedgehogs", "harbour"}) {
            window.model->setQuery(QString::fromLatin1(words));
            window.model->projects()->saveSearch(QString::fromLatin1(words));
        }
        window.model->setQuery(QString());
    });
    ASSERT_NE(w.window, nullptr);
    for (const int row : {2, 1}) {
        const QByteArray name = "settings-remove-search-" + QByteArray::number(row);
        ASSERT_TRUE(w.waitFor([&] { return w.item(name.constData()) != nullptr; })) << name.data();
        QMetaObject::invokeMethod(w.find(name.constData()), "clicked");
        w.resizeAndBack();
        ASSERT_TRUE(w.waitFor([&] { return w.item(name.constData()) == nullptr; }))
            << name.data() << " stayed";
    }
    ASSERT_TRUE(drawFrames(w.window));
    EXPECT_NE(w.item("settings-remove-search-0"), nullptr);
    EXPECT_EQ(w.watch.destroyed.join(u"; ").toStdString(), "")
        << "rows were destroyed straight inside a layout";
}

} // namespace
} // namespace tamrel::test

#include "RowsReplacedTest.moc"
