/*
 * Checks that a screen controller's subscription moves along with the model it is given, and that
 * it works with the services handed to it. A small controller subscribes whenever a model is set
 * and counts what it hears, so a subscription that is doubled or left behind shows up as a wrong
 * count.
 */
#include "scaffold/ScreenController.h"

#include "support/ModelHarness.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <vector>

namespace tamrel::test {
namespace {

// Counts the query changes of the model it follows and records every model it was given.
class QueryWatcher final : public ScreenController {
public:
    int heard = 0;
    std::vector<AppModel*> given;

private:
    // Also called with null when the model is taken away, so follow() has to accept null and still
    // end the old subscription.
    void modelSet(AppModel* model) override {
        given.push_back(model);
        follow(model, &AppModel::queryChanged, this, [this] { ++heard; });
    }
};

TEST(ScreenController, FollowsOnlyTheCurrentModel) {
    ModelHarness first;
    ModelHarness second;
    AppModel& a = first.open();
    AppModel& b = second.open();
    QueryWatcher watcher;
    QSignalSpy changed(&watcher, &ScreenController::modelChanged);

    watcher.setModel(&a);
    emit a.queryChanged();
    EXPECT_EQ(watcher.heard, 1);

    watcher.setModel(&a); // the same model: nothing happens twice
    emit a.queryChanged();
    EXPECT_EQ(watcher.heard, 2) << "one subscription, not two";

    watcher.setModel(&b);
    emit a.queryChanged();
    EXPECT_EQ(watcher.heard, 2) << "the old model is no longer heard";
    emit b.queryChanged();
    EXPECT_EQ(watcher.heard, 3);
    EXPECT_EQ(watcher.model(), &b);

    watcher.setModel(nullptr);
    emit b.queryChanged();
    EXPECT_EQ(watcher.heard, 3);
    // Four calls to setModel gave three entries and three signals, because setting the same model
    // again is no change.
    EXPECT_EQ(watcher.given, (std::vector<AppModel*>{&a, &b, nullptr}));
    EXPECT_EQ(changed.count(), 3);
}

TEST(ScreenController, UsesTheServicesGivenToIt) {
    ModelHarness harness;
    QueryWatcher watcher;
    EXPECT_NE(watcher.services().executor, nullptr) << "the shared pool without an engine";
    // The using-declaration in a struct makes useServices public, so the test can call it
    // directly.
    struct Given final : ScreenController {
        using ScreenController::useServices;
    } given;
    given.useServices({harness.clock, harness.executor});
    EXPECT_EQ(given.services().clock, harness.clock);
    EXPECT_EQ(given.services().executor, harness.executor);
}

} // namespace
} // namespace tamrel::test
