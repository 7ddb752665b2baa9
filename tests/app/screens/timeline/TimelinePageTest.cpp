/*
 * Drives the real timeline page in a window, over an index the test fills itself, and reads back
 * what the page shows. TimelineView prepares the library, lets that work finish and only then
 * loads the page, so the page's own first load is still pending when a test begins. From there
 * models.settle() is what moves the page from loading to its list or its empty state. The
 * parameterised test at the end reads colours instead of texts, switching theme and scheme on a
 * page already shown.
 */
#include "index/IndexStore.h"
#include "scaffold/TaskServices.h"
#include "support/ModelHarness.h"
#include "view_support/Contrast.h"
#include "view_support/ScreenHost.h"

#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

// The timeline page over a library of `count` files; background work runs when the test
// settles it.
struct TimelineView {
    // Declared before host, so it is built first and destroyed last: the page in host is attached
    // to this model, clock and executor.
    ModelHarness models;
    ScreenHost host;

    explicit TimelineView(int count) {
        const std::string docs = models.connect({"Docs"}).front();
        models.open();
        models.settle();
        for (int i = 0; i < count; ++i)
            models.store().upsert(record(docs, "f" + std::to_string(i) + ".txt", 1000 + i));
        // The records went straight into the store, so the model has to refresh. Settling here
        // also keeps this work apart from the page's load, which the tests watch.
        models.model->refresh();
        models.settle();
        host.attach(*models.model);
        TaskServices::attach(host.qml.engine(), {models.clock, models.executor});
        // A constructor cannot use ASSERT_NE, which returns from the function, so a page that
        // fails to load is recorded as a failure and construction goes on.
        EXPECT_NE(
            host.load(QStringLiteral("screens/timeline/TimelinePage.qml"), QSizeF(1000, 800), true),
            nullptr);
        host.show();
    }
};

TEST(TimelinePage, LoadsThenPagesByTwoHundredAndReloadsForAnotherEvent) {
    // Two full pages and a remainder: the count goes 200, 400, 450.
    TimelineView view(450);
    EXPECT_TRUE(view.host.shows("timeline-loading"));
    EXPECT_FALSE(view.host.shows("timeline-list"));
    view.models.settle();
    EXPECT_FALSE(view.host.shows("timeline-loading"));
    ASSERT_TRUE(view.host.shows("timeline-list"));
    EXPECT_EQ(view.host.text("timeline-load-more-count"), QStringLiteral("200 of 450 files"));
    EXPECT_EQ(view.host.text("timeline-source-note"),
              QStringLiteral("Source: filesystem metadata"));

    const struct {
        const char* count;
        bool more;
    } steps[] = {{"400 of 450 files", true}, {"450 of 450 files", false}};
    // The count is read right after the click, without settle(), so a further page may not wait
    // for background work. On the last step the button goes while the count stays readable.
    for (const auto& step : steps) {
        ASSERT_TRUE(view.host.shows("timeline-load-more"));
        view.host.click("timeline-load-more");
        EXPECT_EQ(view.host.text("timeline-load-more-count"), QString::fromUtf8(step.count));
        EXPECT_EQ(view.host.shows("timeline-load-more"), step.more) << step.count;
    }

    // The source note follows the chosen event at once, while the list is still loading. Once
    // settled, the count is back at 200, not at the 450 reached before.
    view.host.click("timeline-event-indexed");
    EXPECT_TRUE(view.host.shows("timeline-loading"));
    EXPECT_EQ(view.host.text("timeline-source-note"), QStringLiteral("Source: Tamrel index"));
    view.models.settle();
    ASSERT_TRUE(view.host.shows("timeline-list"));
    EXPECT_EQ(view.host.text("timeline-load-more-count"), QStringLiteral("200 of 450 files"));
    QQuickItem* subtitle = view.host.item("compact-file-row-subtitle");
    ASSERT_NE(subtitle, nullptr);
    EXPECT_EQ(subtitle->property("text").toString(), QStringLiteral("Indexed by Tamrel"));
}

TEST(TimelinePage, TheEventPickerWorksByKeyboard) {
    TimelineView view(3);
    view.models.settle();
    QQuickItem* modified = view.host.item("timeline-event-modified");
    ASSERT_NE(modified, nullptr);
    // Key events go to the item with active focus, so the picker needs it before the arrow is
    // sent.
    modified->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(view.host.window.get(), Qt::Key_Right);
    // The arrow alone both moves the focus and chooses the event; no Return or Space follows.
    EXPECT_TRUE(view.host.item("timeline-event-created")->hasActiveFocus());
    EXPECT_EQ(view.host.item("timeline-event-created")->property("current").toBool(), true);
    view.models.settle();
    EXPECT_TRUE(view.host.shows("timeline-list"));
    // Three files fit in the first page of 200, so there is nothing more to load.
    EXPECT_FALSE(view.host.shows("timeline-load-more"));
}

TEST(TimelinePage, WithoutFilesShowsTheEmptyStateUnderThePicker) {
    TimelineView view(0);
    view.models.settle();
    EXPECT_TRUE(view.host.shows("timeline-empty"));
    EXPECT_TRUE(view.host.shows("timeline-event-picker"));
    EXPECT_FALSE(view.host.shows("timeline-loading"));
    EXPECT_EQ(view.host.text("empty-state-title"),
              QStringLiteral("A timeline starts with a folder"));
}

struct TimelineThemeCase {
    const char* theme;
    const char* appearance;
};

class TimelinePickerContrast : public testing::TestWithParam<TimelineThemeCase> {};

// The chosen event's label reads on its tint in every theme and scheme.
TEST_P(TimelinePickerContrast, TheChosenEventReadsOnItsTint) {
    TimelineView view(1);
    view.models.model->settings()->setThemeChoice(QString::fromLatin1(GetParam().theme));
    view.models.model->settings()->setAppearance(QString::fromLatin1(GetParam().appearance));
    view.models.settle();
    // A missing item is recorded and gives an invalid colour, so the test reports its name instead
    // of dereferencing null.
    const auto colorOf = [&](const char* name) {
        QObject* item = view.host.find(name);
        EXPECT_NE(item, nullptr) << name;
        return item ? item->property("color").value<QColor>() : QColor();
    };
    const QColor tint = colorOf("timeline-event-tint-modified");
    const QColor picker = colorOf("timeline-event-picker");
    const double a = tint.alphaF();
    // The tint is translucent, so the label is measured against the tint mixed over the picker. A
    // channel of 0.2 at alpha 0.25 over 1.0 gives 0.05 + 0.75 = 0.8.
    const QColor ground =
        QColor::fromRgbF(static_cast<float>(tint.redF() * a + picker.redF() * (1 - a)),
                         static_cast<float>(tint.greenF() * a + picker.greenF() * (1 - a)),
                         static_cast<float>(tint.blueF() * a + picker.blueF() * (1 - a)));
    // At alpha 0 the ground would be the plain picker colour, and the contrast below would say
    // nothing about a chosen event.
    ASSERT_GT(a, 0) << "Modified is the chosen event";
    const QColor label = colorOf("timeline-event-label-modified");
    EXPECT_GE(contrast(label, ground), 4.5)
        << GetParam().theme << " " << GetParam().appearance << ": " << label.name().toStdString()
        << " on " << ground.name().toStdString();
}

// The name function joins both fields, as in "minimal_light". Test names must be unique and may
// hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Themes, TimelinePickerContrast,
    testing::Values(TimelineThemeCase{"minimal", "light"}, TimelineThemeCase{"minimal", "dark"},
                    TimelineThemeCase{"lilac", "light"}, TimelineThemeCase{"lilac", "dark"},
                    TimelineThemeCase{"midnight", "light"}, TimelineThemeCase{"midnight", "dark"}),
    [](const auto& test) { return std::string(test.param.theme) + "_" + test.param.appearance; });

} // namespace
} // namespace tamrel::test
