#include "index/IndexStore.h"
#include "scaffold/TaskServices.h"
#include "support/ModelHarness.h"
#include "view_support/AccessibleTree.h"
#include "view_support/ScreenHost.h"

#include <QDesktopServices>
#include <QImage>
#include <QKeySequence>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace tamrel::test {
namespace {

// Receives the addresses the desktop is asked to open.
class EvidenceOpenedUrls : public QObject {
    Q_OBJECT
public:
    EvidenceOpenedUrls() {
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "opened");
    }
    ~EvidenceOpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList paths;
public slots:
    void opened(const QUrl& url) { paths << url.toLocalFile(); }
};

struct EvidenceView {
    ModelHarness models;
    ScreenHost host;

    explicit EvidenceView(std::string brief = "The <b>budget</b> for the launch is final.") {
        const std::string docs = models.connect({"Docs"}).front();
        models.open();
        models.settle();
        models.store().upsert(record(docs, "brief.txt", 2000, std::move(brief)));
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

// How a search ended is spoken, not only drawn.
TEST(EvidencePage, TheOutcomeOfASearchIsAnnounced) {
    for (const auto& [question, spoken] : std::vector<std::pair<const char*, QString>>{
             {"budget", QStringLiteral("1 source")},
             {"zebra", QStringLiteral("No supporting evidence found")}}) {
        SCOPED_TRACE(question);
        EvidenceView view;
        view.models.settle();
        QSignalSpy alerts(view.host.accessibility(), &KitAccessibility::alerted);
        view.type(question);
        QTest::keyClick(view.host.window.get(), Qt::Key_Return);
        view.models.settle();
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return ScreenHost::spokenAlerts(alerts) == QStringList{spoken};
        })) << ScreenHost::spokenAlerts(alerts).join(u'|').toStdString();
    }
}

// The citations shown under `root`, in the order of the page.
QList<QQuickItem*> shownCitations(QQuickItem* root) {
    QList<QQuickItem*> found;
    if (!root || !root->isVisible())
        return found;
    if (root->objectName() == QStringLiteral("brain-citation"))
        found << root;
    for (QQuickItem* child : root->childItems())
        found << shownCitations(child);
    return found;
}

// A passage whose file left while a menu or sheet over the page held the keyboard for it (a Trash
// from the passage's menu): when the window asks, the page gives the keyboard to the passage now
// in its place, where a reader hears the file it lands on, never to the question field.
TEST(EvidencePage, TheKeyboardGoesOnToThePassageInTheLeftOnesPlace) {
    EvidenceView view;
    const std::string docs = view.models.home / "Docs";
    view.models.store().upsert(record(docs, "plan.txt", 1500, "The budget plan for May."));
    view.models.model->refresh();
    view.models.settle();
    view.type("budget");
    QTest::keyClick(view.host.window.get(), Qt::Key_Return);
    view.models.settle();
    QList<QQuickItem*> cards;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        view.models.settle();
        cards = shownCitations(view.host.page);
        return cards.size() == 2;
    })) << "the two passages did not appear";
    const QString left = cards.at(0)->property("path").toString();
    const QString next = cards.at(1)->property("path").toString();
    QMetaObject::invokeMethod(cards.at(0), "takeKeyboard");
    ASSERT_TRUE(view.host.window->activeFocusItem() &&
                cards.at(0)->isAncestorOf(view.host.window->activeFocusItem()));

    // A sheet over the page holds the keyboard while the passage's file leaves.
    view.host.window->contentItem()->forceActiveFocus();
    view.models.store().remove({left.toStdString()});
    view.models.model->refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        view.models.settle();
        return shownCitations(view.host.page).size() == 1;
    })) << "the passage did not leave";

    bool placed = false;
    ASSERT_TRUE(
        QMetaObject::invokeMethod(view.host.page, "placeLostFocus", Q_RETURN_ARG(bool, placed)))
        << "the page cannot place the keyboard it lost";
    EXPECT_TRUE(placed);
    QQuickItem* holder = view.host.window->activeFocusItem();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->objectName().toStdString(), "brain-excerpt");
    const QList<QQuickItem*> remaining = shownCitations(view.host.page);
    ASSERT_EQ(remaining.size(), 1);
    EXPECT_TRUE(remaining.front()->isAncestorOf(holder));
    EXPECT_EQ(remaining.front()->property("path").toString().toStdString(), next.toStdString());
}

// Return, Enter and Space on a passage open its file, as a list's keys open its current row.
class EvidencePassageKeys : public testing::TestWithParam<Qt::Key> {};

TEST_P(EvidencePassageKeys, OpenThePassagesFile) {
    EvidenceOpenedUrls opened;
    EvidenceView view;
    const std::string docs = view.models.home / "Docs";
    view.models.home.createFile("Docs/brief.txt", "The budget for the launch is final.");
    view.models.home.createFile("Docs/plan.txt", "The budget plan for May.");
    view.models.store().upsert(record(docs, "plan.txt", 1500, "The budget plan for May."));
    view.models.model->refresh();
    view.models.settle();
    view.type("budget");
    QTest::keyClick(view.host.window.get(), Qt::Key_Return);
    QList<QQuickItem*> cards;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        view.models.settle();
        cards = shownCitations(view.host.page);
        return cards.size() == 2;
    })) << "the two passages did not appear";
    ASSERT_TRUE(opened.paths.isEmpty()) << "the question's Return opened a file";
    // The keyboard goes down to the second passage, whose file the key opens.
    QMetaObject::invokeMethod(cards.at(0), "takeKeyboard");
    QTest::keyClick(view.host.window.get(), Qt::Key_Down);
    QQuickItem* holder = view.host.window->activeFocusItem();
    ASSERT_TRUE(holder && cards.at(1)->isAncestorOf(holder));

    QTest::keyClick(view.host.window.get(), GetParam());
    EXPECT_EQ(opened.paths, QStringList{cards.at(1)->property("path").toString()});
    EXPECT_EQ(view.host.window->activeFocusItem(), holder) << "the key moved the keyboard";
}

INSTANTIATE_TEST_SUITE_P(Keys, EvidencePassageKeys,
                         testing::Values(Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space),
                         [](const testing::TestParamInfo<Qt::Key>& key) {
                             return QKeySequence(key.param).toString().toStdString();
                         });

// The count of sources comes into view as it is told: a screen reader hears it once.
TEST(EvidencePage, TheSourceCountIsHeardOnce) {
    EvidenceView view;
    view.models.settle();
    AccessibilityRecorder recorder;
    view.type("budget");
    QTest::keyClick(view.host.window.get(), Qt::Key_Return);
    view.models.settle();
    QQuickItem* count = view.host.item("brain-source-count");
    ASSERT_NE(count, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return count->isVisible(); }));
    ASSERT_TRUE(drawFrames(view.host.window.get()));
    EXPECT_EQ(recorder.timesShown(count), 1);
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

// The page as it stands with the citations of "budget" in a passage, and where its card is.
struct EvidenceFrame {
    QImage image;
    QRectF card;
};

EvidenceFrame evidenceFrameFor(std::string passage) {
    EvidenceView view(std::move(passage));
    view.models.settle();
    view.type("budget");
    QTest::keyClick(view.host.window.get(), Qt::Key_Return);
    view.models.settle();
    EXPECT_TRUE(view.host.shows("brain-results"));
    // The field's blinking caret would make two frames differ.
    view.host.window->contentItem()->forceActiveFocus();
    QQuickItem* card = view.host.item("brain-citation");
    if (card == nullptr) {
        ADD_FAILURE() << "no citation";
        return {};
    }
    return {view.host.window->grabWindow(),
            card->mapRectToScene(QRectF(0, 0, card->width(), card->height()))};
}

// A passage of thousands of combining marks on one letter cannot be broken into lines and stacks
// its marks far beyond its line: whatever it draws stays inside its card. Beside the card and
// above it, the page looks as it does with an ordinary passage.
TEST(EvidencePage, AnExcerptOfThousandsOfCombiningMarksStaysInsideItsCard) {
    std::string marks;
    for (int i = 0; i < 5000; ++i)
        marks += i % 2 == 0 ? "\u0301" : "\u0489";
    const EvidenceFrame plain = evidenceFrameFor("The budget x for the launch.");
    const EvidenceFrame marked = evidenceFrameFor("The budget x" + marks + " for the launch.");
    ASSERT_EQ(marked.image.size(), plain.image.size());
    ASSERT_EQ(marked.card.top(), plain.card.top());
    ASSERT_EQ(marked.card.left(), plain.card.left());
    ASSERT_EQ(marked.card.right(), plain.card.right());

    // The page's margins on either side of the column beyond the card's shadow (which follows
    // the card's height), over the whole height of the window, and everything above the card.
    const qreal ratio = marked.image.devicePixelRatio();
    const QRectF card = marked.card;
    const qreal width = marked.image.width() / ratio;
    const qreal height = marked.image.height() / ratio;
    const QRectF outside[] = {
        QRectF(QPointF(0, 0), QPointF(card.left() - 12, height)),
        QRectF(QPointF(card.right() + 12, 0), QPointF(width, height)),
        QRectF(QPointF(0, 0), QPointF(width, card.top() - 2)),
    };
    for (const QRectF& area : outside) {
        int changed = 0;
        for (int x = int(area.left() * ratio); x < int(area.right() * ratio); ++x)
            for (int y = int(area.top() * ratio); y < int(area.bottom() * ratio); ++y)
                changed += marked.image.pixel(x, y) != plain.image.pixel(x, y) ? 1 : 0;
        EXPECT_EQ(changed, 0) << area.x() << "," << area.y() << " " << area.width() << "x"
                              << area.height();
    }
}

} // namespace
} // namespace tamrel::test

#include "EvidencePageTest.moc"
