#include "index/IndexStore.h"
#include "scaffold/TaskServices.h"
#include "support/ModelHarness.h"
#include "view_support/ScreenHost.h"

#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

struct EvidenceView {
    ModelHarness models;
    ScreenHost host;

    EvidenceView() {
        const std::string docs = models.connect({"Docs"}).front();
        models.open();
        models.settle();
        models.store().upsert(
            record(docs, "brief.txt", 2000, "The <b>budget</b> for the launch is final."));
        models.store().upsert(record(docs, "photo.png", 1000));
        models.model->refresh();
        models.settle();
        host.attach(*models.model);
        TaskServices::attach(host.qml.engine(), {models.clock, models.executor});
        EXPECT_NE(
            host.load(QStringLiteral("screens/evidence/EvidencePage.qml"), QSizeF(1100, 900), true),
            nullptr);
        host.show(true);
    }

    void type(const char* text) {
        QQuickItem* field = host.item("brain-question");
        ASSERT_NE(field, nullptr);
        field->forceActiveFocus(Qt::TabFocusReason);
        for (const char* c = text; *c; ++c)
            QTest::keyClick(host.window.get(), *c);
    }
};

TEST(EvidencePage, AsksByKeyboardAndCitesThePassageAsPlainText) {
    EvidenceView view;
    EXPECT_EQ(view.host.text("brain-indexed-count"), QStringLiteral("0 files with indexed text"));
    view.models.settle();
    EXPECT_EQ(view.host.text("brain-indexed-count"), QStringLiteral("1 file with indexed text"));
    EXPECT_TRUE(view.host.shows("brain-suggestion"));
    EXPECT_FALSE(view.host.item("brain-find")->isEnabled());

    view.type("  budget ");
    EXPECT_TRUE(view.host.item("brain-find")->isEnabled());
    QTest::keyClick(view.host.window.get(), Qt::Key_Return);
    EXPECT_TRUE(view.host.shows("brain-searching"));
    view.models.settle();
    ASSERT_TRUE(view.host.shows("brain-results"));
    EXPECT_EQ(view.host.text("brain-results-header"),
              QStringLiteral("Evidence for \u201Cbudget\u201D"));
    EXPECT_EQ(view.host.text("brain-source-count"), QStringLiteral("1 source"));
    QQuickItem* excerpt = view.host.item("brain-excerpt");
    ASSERT_NE(excerpt, nullptr);
    EXPECT_EQ(excerpt->property("text").toString(),
              QStringLiteral("The <b>budget</b> for the launch is final."));
    EXPECT_EQ(excerpt->property("textFormat").toInt(), 0); // TextEdit.PlainText
    EXPECT_EQ(view.host.text("brain-question"), QStringLiteral("  budget "));

    EXPECT_FALSE(view.host.shows("brain-inspector"));
    view.host.click("brain-inspect");
    EXPECT_TRUE(view.host.shows("brain-inspector"));
    ASSERT_TRUE(view.models.model->selectedFile().has_value());
    EXPECT_EQ(view.models.model->selectedFile()->name, "brief.txt");
}

TEST(EvidencePage, NoMatchShowsTheEmptyStateAndAnEmptyQuestionTheSuggestion) {
    EvidenceView view;
    view.models.settle();
    view.type("zebra");
    view.host.click("brain-find");
    view.models.settle();
    EXPECT_TRUE(view.host.shows("brain-no-evidence"));
    EXPECT_FALSE(view.host.shows("brain-results"));

    QTest::keyClick(view.host.window.get(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(view.host.window.get(), Qt::Key_Backspace);
    QTest::keyClick(view.host.window.get(), ' ');
    QTest::keyClick(view.host.window.get(), ' ');
    EXPECT_FALSE(view.host.item("brain-find")->isEnabled());
    QTest::keyClick(view.host.window.get(), Qt::Key_Return);
    EXPECT_TRUE(view.host.shows("brain-suggestion"));
    view.host.click("brain-review-library");
    EXPECT_EQ(view.models.model->section(), AppSection::files);
}

} // namespace
} // namespace tamrel::test
