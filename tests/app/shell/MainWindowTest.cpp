/*
 * Checks the main window's QML and the functions that choose a section's page. The window tests
 * load shell/Main.qml through QmlHarness; those that deal with sections first open a model and
 * attach it to the engine, then change the section on the model and look at what the page loader
 * holds. The SectionPagesTest cases need no window and call the conversion and URL functions
 * directly.
 */
#include "shell/AppContext.h"
#include "shell/SectionPages.h"
#include "support/ModelHarness.h"
#include "view_support/QmlHarness.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

// Reads the loader's `item` property; null when the loader is not found or holds no page.
QObject* loadedPage(QObject* window) {
    QObject* loader = QmlHarness::find(window, QStringLiteral("section-page"));
    return loader ? loader->property("item").value<QObject*>() : nullptr;
}

TEST(MainWindowTest, OpensAtItsDefaultSizeAndKeepsItsMinimum) {
    QmlHarness harness;
    auto* window = qobject_cast<QQuickWindow*>(harness.create(QStringLiteral("shell/Main.qml")));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->width(), 1400);
    EXPECT_EQ(window->height(), 880);
    EXPECT_EQ(window->minimumSize(), QSize(900, 620));
}

TEST(MainWindowTest, EverySectionChangeCreatesItsPageAfreshAndDropsTheOldOne) {
    ModelHarness models;
    AppModel& model = models.open();
    QmlHarness harness;
    AppContext::attach(harness.engine(), &model);
    QObject* window = harness.create(QStringLiteral("shell/Main.qml"));
    ASSERT_NE(window, nullptr);

    // Files and search share a page file, and a return to a section must still start afresh.
    const std::vector<AppSection> route = {AppSection::files,    AppSection::search,
                                           AppSection::timeline, AppSection::files,
                                           AppSection::vault,    AppSection::overview};
    // A QPointer turns null when its object is destroyed, which is how the loop below tells that
    // an old page is gone.
    QPointer<QObject> previous = loadedPage(window);
    ASSERT_NE(previous, nullptr);
    // Marks this very object: a page created afresh lacks the property, so finding it after a
    // section change means that the old page was reused.
    previous->setProperty("tamrelVisited", true);
    for (AppSection section : route) {
        model.setSection(section);
        // Read with no event processing in between, so the new page must be in place by the time
        // setSection returns.
        QPointer<QObject> page = loadedPage(window);
        ASSERT_NE(page, nullptr) << sectionRawValue(section).toStdString();
        EXPECT_FALSE(page->property("tamrelVisited").toBool())
            << sectionRawValue(section).toStdString();
        // An object dropped with deleteLater goes only when its DeferredDelete event is delivered.
        // No event loop runs here, so the events are sent by hand before the old page is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(previous.isNull())
            << "the old page stays alive behind " << sectionRawValue(section).toStdString();
        page->setProperty("tamrelVisited", true);
        previous = page;
    }
}

TEST(MainWindowTest, SectionsWithoutAScreenShowAPlaceholderNamedAfterThem) {
    ModelHarness models;
    AppModel& model = models.open();
    QmlHarness harness;
    AppContext::attach(harness.engine(), &model);
    QObject* window = harness.create(QStringLiteral("shell/Main.qml"));
    ASSERT_NE(window, nullptr);

    model.setSection(AppSection::timeline);
    QObject* title =
        QmlHarness::find(loadedPage(window), QStringLiteral("section-placeholder-title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Memory timeline"));
}

TEST(SectionPagesTest, RawValuesRoundTripAndNearMissesNameNoSection) {
    // Values 0 to 13 each name a section; 14 and -1 below are the nearest ones outside. A section
    // added at 14 means moving both bounds.
    for (int value = 0; value < 14; ++value) {
        const auto section = sectionFromValue(value);
        ASSERT_TRUE(section.has_value());
        EXPECT_EQ(sectionFromRawValue(sectionRawValue(*section)), section);
    }
    // Matching is exact: case and surrounding spaces count.
    for (const char* raw : {"Files", " files", "", "overview "})
        EXPECT_EQ(sectionFromRawValue(QString::fromLatin1(raw)), std::nullopt) << raw;
    EXPECT_EQ(sectionFromValue(14), std::nullopt);
    EXPECT_EQ(sectionFromValue(-1), std::nullopt);
}

TEST(SectionPagesTest, UsesAScreenOnlyWhenItsFileExists) {
    // The existence check is passed in, so both outcomes can be tried whatever files the build
    // holds.
    const auto none = [](const QString&) { return false; };
    const auto all = [](const QString&) { return true; };
    const QUrl placeholder(QStringLiteral("qrc:/Tamrel/shell/SectionPlaceholder.qml"));
    EXPECT_EQ(sectionPageUrl(AppSection::overview, none), placeholder);
    EXPECT_EQ(sectionPageUrl(AppSection::overview, all),
              QUrl(QStringLiteral("qrc:/Tamrel/library/HomePage.qml")));
    EXPECT_EQ(sectionPageUrl(AppSection::search, all),
              QUrl(QStringLiteral("qrc:/Tamrel/library/LibraryPage.qml")));
    // Timeline gets the placeholder even when every file is said to exist, so existence alone does
    // not decide the page.
    EXPECT_EQ(sectionPageUrl(AppSection::timeline, all), placeholder);
}

} // namespace
} // namespace tamrel::test
