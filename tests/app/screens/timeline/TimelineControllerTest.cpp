#include "screens/timeline/TimelineController.h"

#include "index/IndexStore.h"
#include "support/AppModelTestAccess.h"
#include "support/ModelHarness.h"
#include "support/TrashableDocs.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

namespace tamrel {
namespace {

using test::ModelHarness;

struct TestTimelineController : TimelineController {
    using ScreenController::useServices;
    using TimelineController::ordering_;
};

// A library of `count` files under one folder, the timeline over it on the harness's clock and
// executor.
struct TimelineHarness : ModelHarness {
    std::string docs;
    TestTimelineController timeline;
    QAbstractItemModelTester rowsTester{timeline.rows(),
                                        QAbstractItemModelTester::FailureReportingMode::Fatal};

    explicit TimelineHarness(int count) {
        docs = connect({"Docs"}).front();
        open();
        settle();
        add(0, count);
        timeline.useServices({clock, executor});
        timeline.setModel(model.get());
    }

    // Files first…first+count-1: modified in that order, created in the reverse one.
    void add(int first, int count) {
        for (int i = first; i < first + count; ++i) {
            FileRecord file = test::record(docs, "f" + std::to_string(i) + ".txt", 1000 + i);
            file.createdAt = 100000 - i;
            file.indexedAt = 5000 + (i % 3);
            store().upsert(file);
        }
        model->refresh();
        settle();
    }

    QString rowPath(int row) { return timeline.rows()->pathAt(row); }
    QString path(int i) const {
        return QString::fromStdString(docs + "/f" + std::to_string(i) + ".txt");
    }
};

TEST(TimelineController, PagesTwoHundredThenFourHundredThenAll) {
    TimelineHarness h(450);
    EXPECT_EQ(h.timeline.state(), TimelineController::Loading);
    h.settle();
    ASSERT_EQ(h.timeline.state(), TimelineController::Listing);
    EXPECT_EQ(h.timeline.rows()->rowCount(), 200);
    EXPECT_EQ(h.rowPath(0), h.path(449)); // newest modification first
    EXPECT_TRUE(h.timeline.page()->hasMore());
    EXPECT_EQ(h.timeline.page()->countText(), QStringLiteral("200 of 450 files"));

    h.timeline.page()->loadMore();
    EXPECT_EQ(h.timeline.rows()->rowCount(), 400);
    EXPECT_TRUE(h.timeline.page()->hasMore());
    h.timeline.page()->loadMore();
    EXPECT_EQ(h.timeline.rows()->rowCount(), 450);
    EXPECT_FALSE(h.timeline.page()->hasMore());
    EXPECT_EQ(h.rowPath(449), h.path(0));
}

// Folders are listed with the files, and the count then says items: "files" would count the
// folders as files.
TEST(TimelineController, TheCountSaysItemsOnceFoldersAreListed) {
    TimelineHarness h(210);
    h.settle();
    ASSERT_EQ(h.timeline.page()->countText(), QStringLiteral("200 of 210 files"));
    FileRecord folder = test::record(h.docs, "Invoices", 900);
    folder.kind = FileKind::folder;
    h.store().upsert(folder);
    h.model->refresh();
    h.settle();
    ASSERT_EQ(h.timeline.state(), TimelineController::Listing);
    EXPECT_EQ(h.timeline.page()->countText(), QStringLiteral("200 of 211 items"));
}

TEST(TimelineController, AnotherEventShowsLoadingAtOnePageUntilItsOrderArrives) {
    TimelineHarness h(450);
    h.settle();
    h.timeline.page()->loadMore();
    ASSERT_EQ(h.timeline.rows()->rowCount(), 400);

    h.timeline.setEvent(TimelineController::Created);
    EXPECT_EQ(h.timeline.state(), TimelineController::Loading);
    EXPECT_EQ(h.timeline.page()->limit(), 200);
    EXPECT_EQ(h.timeline.sourceNote(), QStringLiteral("Source: filesystem metadata"));
    h.settle();
    ASSERT_EQ(h.timeline.state(), TimelineController::Listing);
    EXPECT_EQ(h.timeline.rows()->rowCount(), 200);
    EXPECT_EQ(h.rowPath(0), h.path(0)); // created last
    EXPECT_EQ(h.timeline.rows()->data(h.timeline.rows()->index(0), TimelineRows::SubtitleRole),
              QStringLiteral("Created · filesystem timestamp"));
}

TEST(TimelineController, OnlyTheLastOfTwoQuickEventChoicesIsApplied) {
    TimelineHarness h(30);
    h.settle();
    h.timeline.setEvent(TimelineController::Created);
    h.timeline.setEvent(TimelineController::Indexed);
    EXPECT_EQ(h.timeline.sourceNote(), QStringLiteral("Source: Tamrel index"));
    // The run for "Created" finishes first; its answer is dropped.
    ASSERT_TRUE(h.executor->runFirst());
    test::deliver();
    EXPECT_EQ(h.timeline.state(), TimelineController::Loading);
    h.settle();
    ASSERT_EQ(h.timeline.state(), TimelineController::Listing);
    EXPECT_EQ(h.timeline.rows()->data(h.timeline.rows()->index(0), TimelineRows::SubtitleRole),
              QStringLiteral("Indexed by Tamrel"));
    // Indexed at 5002: files 2, 5, 8, 11…; among them "f11.txt" has the lowest path.
    EXPECT_EQ(h.rowPath(0), h.path(11));
}

TEST(TimelineController, ANewLibraryKeepsTheListAndPageAndSwapsTheRowsInPlace) {
    TimelineHarness h(450);
    h.settle();
    h.timeline.page()->loadMore();
    h.add(450, 1);
    EXPECT_EQ(h.timeline.state(), TimelineController::Listing);
    EXPECT_EQ(h.timeline.page()->limit(), 400);
    EXPECT_EQ(h.timeline.rows()->rowCount(), 400);
    EXPECT_EQ(h.rowPath(0), h.path(450));
    EXPECT_EQ(h.timeline.page()->total(), 451);
}

// A folder that becomes unavailable while the library stays as it is: the rows go at once and
// the library is ordered again right away, instead of "Loading timeline…" until some unrelated
// change.
TEST(TimelineController, AFolderGoingAwayWithoutALibraryChangeIsNotStuckLoading) {
    TimelineHarness h(5);
    h.settle();
    ASSERT_EQ(h.timeline.state(), TimelineController::Listing);
    const std::uint64_t revision = h.model->filesRevision();

    std::vector<FolderGrant> roots = h.model->folders()->roots();
    roots.front().available = false;
    AppModelTestAccess::setRoots(*h.model, roots);
    EXPECT_EQ(h.timeline.state(), TimelineController::Loading);
    EXPECT_EQ(h.timeline.rows()->rowCount(), 0);

    h.settle();
    EXPECT_EQ(h.model->filesRevision(), revision);
    EXPECT_EQ(h.timeline.state(), TimelineController::Listing);
    EXPECT_EQ(h.timeline.rows()->rowCount(), 5);
}

TEST(TimelineController, AnEmptyLibraryShowsTheEmptyStateForEveryEvent) {
    TimelineHarness h(0);
    h.settle();
    for (auto event :
         {TimelineController::Modified, TimelineController::Created, TimelineController::Indexed}) {
        h.timeline.setEvent(event);
        h.settle();
        EXPECT_EQ(h.timeline.state(), TimelineController::NoLibrary);
        EXPECT_EQ(h.timeline.rows()->rowCount(), 0);
    }
}

// An ordering that fails is said with its sentence, never left as "Loading timeline…" or shown as
// an empty list; the next ordering that succeeds lists again.
TEST(TimelineController, AFailedOrderingShowsItsSentenceUntilAnOrderingSucceeds) {
    TimelineHarness h(5);
    h.settle();
    ASSERT_EQ(h.timeline.state(), TimelineController::Listing);
    const auto working = h.timeline.ordering_;
    h.timeline.ordering_ = [](const LibraryList&, TimelineEvent,
                              std::stop_token) -> std::vector<std::uint32_t> {
        throw std::runtime_error("Index database: disk I/O error");
    };

    h.timeline.setEvent(TimelineController::Created);
    h.settle();
    EXPECT_EQ(h.timeline.state(), TimelineController::Failed);
    EXPECT_EQ(h.timeline.errorText(), QStringLiteral("Index database: disk I/O error"));

    h.timeline.ordering_ = working;
    h.timeline.setEvent(TimelineController::Indexed);
    EXPECT_EQ(h.timeline.state(), TimelineController::Loading);
    EXPECT_TRUE(h.timeline.errorText().isEmpty());
    h.settle();
    EXPECT_EQ(h.timeline.state(), TimelineController::Listing);
    EXPECT_EQ(h.timeline.rows()->rowCount(), 5);
}

// A file sent to the Trash leaves the timeline as its receipt arrives, before the library without
// it is put in order again.
TEST(TimelineController, ATrashedFileLeavesBeforeTheLibraryIsOrderedAgain) {
    test::TrashableDocs h;
    auto lists = std::make_shared<test::ManualExecutor>(); // the screen's work, held
    TestTimelineController timeline;
    QAbstractItemModelTester rowsTester{timeline.rows(),
                                        QAbstractItemModelTester::FailureReportingMode::Fatal};
    timeline.useServices({h.clock, lists});
    timeline.setModel(h.model.get());
    test::settle(*lists);
    ASSERT_EQ(timeline.rows()->rowCount(), 3);
    const QString trashed = timeline.rows()->pathAt(1);
    const QStringList kept{timeline.rows()->pathAt(0), timeline.rows()->pathAt(2)};

    ASSERT_TRUE(h.trash(trashed.toStdString()));
    EXPECT_GT(lists->pending(), 0u);
    EXPECT_EQ((QStringList{timeline.rows()->pathAt(0), timeline.rows()->pathAt(1)}), kept);
    EXPECT_EQ(timeline.rows()->rowCount(), 2);

    test::settle(*lists);
    EXPECT_EQ((QStringList{timeline.rows()->pathAt(0), timeline.rows()->pathAt(1)}), kept);
    EXPECT_EQ(timeline.rows()->rowCount(), 2);
}

} // namespace
} // namespace tamrel
