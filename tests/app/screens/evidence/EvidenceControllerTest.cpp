/*
 * Drives an EvidenceController over a small indexed library and checks its state, citations and
 * texts at each step of a search. The harness's work waits on an executor the test runs by hand:
 * findEvidence() only queues a run, and settle() carries it out and lets the answer apply. Checks
 * placed before settle() therefore see the screen while it waits, and checks after it see the
 * outcome. The last test gives the screen an executor of its own, so that its work can be held
 * while the library's goes ahead.
 */
#include "screens/evidence/EvidenceController.h"

#include "index/IndexStore.h"
#include "support/ModelHarness.h"
#include "support/TrashableDocs.h"

#include <QAbstractItemModelTester>
#include <algorithm>
#include <gtest/gtest.h>

namespace tamrel {
namespace {

using test::ModelHarness;

// The using-declaration makes useServices() public here, so a test can hand in its own clock and
// executor.
struct TestEvidenceController : EvidenceController {
    using ScreenController::useServices;
};

// A library of files with and without text, the evidence screen over it on the harness's clock
// and executor.
struct EvidenceHarness : ModelHarness {
    std::string docs;
    // Members go before the base class on destruction, so the controller is gone before the model
    // whose raw pointer it was given.
    TestEvidenceController evidence;
    // Declared after evidence because its initializer asks evidence for the list. In Fatal mode a
    // broken model rule, such as a row change signalled wrongly, aborts the test at once.
    QAbstractItemModelTester rowsTester{evidence.citations(),
                                        QAbstractItemModelTester::FailureReportingMode::Fatal};

    EvidenceHarness() {
        docs = connect({"Docs"}).front();
        open();
        settle();
        add("invoice-march.txt", 2000, "Invoice for the March workshop, paid in full.");
        add("notes.txt", 1500, "Meeting notes: the invoice was sent to Ada.");
        add("photo.jpg", 1800, "");
        // The files are already in the model by now, and nothing settles after this. The
        // controller's first run is thus still queued when a test begins, which is why most tests
        // settle before asking.
        evidence.useServices({clock, executor});
        evidence.setModel(model.get());
    }

    // Writing to the store is not enough: refresh() queues the read that brings the record into
    // the model, and settle() runs it. Called from a test, this also drains the evidence screen's
    // queued work, as both share one executor.
    void add(const std::string& name, Date modified, std::string content) {
        store().upsert(test::record(docs, name, modified, std::move(content)));
        model->refresh();
        settle();
    }

    // Leaves the run queued, so the caller can look at the Searching state before it settles.
    void ask(const QString& question) {
        evidence.setQuestion(question);
        evidence.findEvidence();
    }

    // Names come in row order, so comparing them checks the ranking as well as the matches.
    std::vector<std::string> citedNames() {
        std::vector<std::string> names;
        for (const EvidenceRow& row : evidence.citations()->citations())
            names.push_back(row.file.name);
        return names;
    }
};

TEST(EvidenceController, CountsFilesWithTextOnceTheFirstRunApplies) {
    EvidenceHarness h;
    EXPECT_EQ(h.evidence.state(), EvidenceController::Suggestion);
    EXPECT_EQ(h.evidence.countText(), QStringLiteral("0 files with indexed text"));
    h.settle();
    // Three files are indexed, but photo.jpg has empty text and is left out, giving 2.
    EXPECT_EQ(h.evidence.countText(), QStringLiteral("2 files with indexed text"));
    EXPECT_EQ(h.evidence.state(), EvidenceController::Suggestion);
}

TEST(EvidenceController, AnswersWithCitationsNewestFirstAndTrimsTheQuestion) {
    EvidenceHarness h;
    h.settle();
    h.ask(QStringLiteral("  Invoice\n"));
    EXPECT_EQ(h.evidence.submitted(), QStringLiteral("Invoice"));
    EXPECT_EQ(h.evidence.question(), QStringLiteral("  Invoice\n"));
    EXPECT_EQ(h.evidence.state(), EvidenceController::Searching);
    h.settle();
    ASSERT_EQ(h.evidence.state(), EvidenceController::Results);
    // Both texts hold the word, whatever its case; date 2000 comes before 1500.
    EXPECT_EQ(h.citedNames(), (std::vector<std::string>{"invoice-march.txt", "notes.txt"}));
    EXPECT_EQ(h.evidence.header(), QStringLiteral("Evidence for \u201CInvoice\u201D"));
    EXPECT_EQ(h.evidence.sourceCountText(), QStringLiteral("2 sources"));
    EXPECT_EQ(h.evidence.citations()->citations().front().excerpt,
              "Invoice for the March workshop, paid in full.");
}

// A PDF's passage keeps its page break as stored, and the list shows and speaks it as a line
// break: no control character reaches the screen or a screen reader.
TEST(EvidenceController, APassageIsListedAsPlainText) {
    EvidenceHarness h;
    // The literal is split after \x1B because a hex escape takes every hex digit that follows, and
    // the "Ba" of "Balance" would be read into it.
    h.add("statement.pdf", 3000,
          "Total due\f\x1B"
          "Balance carried\r\nover");
    h.ask(QStringLiteral("balance"));
    h.settle();
    ASSERT_EQ(h.evidence.state(), EvidenceController::Results);
    ASSERT_EQ(h.citedNames(), std::vector<std::string>{"statement.pdf"});
    EXPECT_EQ(h.evidence.citations()->citations().front().excerpt, "Total due\f\x1B"
                                                                   "Balance carried\r\nover");
    const QModelIndex row = h.evidence.citations()->index(0);
    // The form feed becomes a line break, the escape character is dropped, and \r\n shrinks to a
    // single \n.
    EXPECT_EQ(h.evidence.citations()->data(row, EvidenceRows::ExcerptRole).toString(),
              QStringLiteral("Total due\nBalance carried\nover"));
}

TEST(EvidenceController, ARepeatedQuestionRunsAgain) {
    EvidenceHarness h;
    h.settle();
    h.ask(QStringLiteral("workshop"));
    h.settle();
    ASSERT_EQ(h.evidence.state(), EvidenceController::Results);
    // Earlier runs are already in this number, so only the difference is checked.
    const std::uint64_t runs = h.evidence.runsStarted();

    h.evidence.findEvidence();
    EXPECT_EQ(h.evidence.runsStarted(), runs + 1);
    EXPECT_EQ(h.evidence.state(), EvidenceController::Searching);
    // The old answer's rows go at submission, not when the new answer arrives.
    EXPECT_EQ(h.evidence.citations()->rowCount(), 0);
    h.settle();
    EXPECT_EQ(h.evidence.state(), EvidenceController::Results);
    EXPECT_EQ(h.citedNames(), (std::vector<std::string>{"invoice-march.txt"}));
}

TEST(EvidenceController, AnEmptySubmissionReturnsToTheSuggestionAndOnlyCounts) {
    EvidenceHarness h;
    h.settle();
    h.ask(QStringLiteral("workshop"));
    h.settle();
    ASSERT_EQ(h.evidence.state(), EvidenceController::Results);

    h.evidence.setQuestion(QStringLiteral(" \n\t "));
    EXPECT_FALSE(h.evidence.canSubmit());
    const std::uint64_t runs = h.evidence.runsStarted();
    h.evidence.findEvidence();
    // A blank question still starts a run, which refreshes the count of files without searching.
    EXPECT_EQ(h.evidence.runsStarted(), runs + 1);
    EXPECT_EQ(h.evidence.state(), EvidenceController::Suggestion);
    h.settle();
    EXPECT_EQ(h.evidence.state(), EvidenceController::Suggestion);
    EXPECT_EQ(h.evidence.citations()->rowCount(), 0);
    EXPECT_EQ(h.evidence.countText(), QStringLiteral("2 files with indexed text"));
}

// "the" stands in both stored texts, so finding nothing shows that the word is ignored, not that
// it failed to match. Unlike a blank question, these end in NoEvidence rather than the suggestion.
TEST(EvidenceController, QuestionsWithoutUsableWordsFindNoEvidence) {
    for (const char* question : {"find my file", "a b c", "the"}) {
        EvidenceHarness h;
        h.settle();
        h.ask(QString::fromUtf8(question));
        h.settle();
        EXPECT_EQ(h.evidence.state(), EvidenceController::NoEvidence) << question;
    }
}

// A run that started before the library changed never reaches the screen: the new library is
// searched instead, and its answer is the one applied.
TEST(EvidenceController, ALibraryChangeDropsTheRunInFlight) {
    EvidenceHarness h;
    h.settle();
    h.ask(QStringLiteral("invoice"));
    const std::uint64_t revision = h.model->filesRevision();
    h.store().upsert(test::record(h.docs, "invoice-may.txt", 3000, "The May invoice."));
    h.model->refresh();
    // Run the library's read first, leaving the old evidence run's work queued behind it.
    while (h.model->filesRevision() == revision) {
        // The assertion also ends the loop if the work runs out before the revision moves.
        ASSERT_TRUE(h.executor->runLast());
        test::deliver();
    }
    EXPECT_EQ(h.evidence.state(), EvidenceController::Searching);
    ASSERT_TRUE(h.executor->runFirst()); // the old run's count
    test::deliver();
    // Had the old run been applied, its answer without invoice-may.txt could show here.
    EXPECT_EQ(h.evidence.state(), EvidenceController::Searching);
    h.settle();
    ASSERT_EQ(h.evidence.state(), EvidenceController::Results);
    EXPECT_EQ(h.citedNames(),
              (std::vector<std::string>{"invoice-may.txt", "invoice-march.txt", "notes.txt"}));
    EXPECT_EQ(h.evidence.countText(), QStringLiteral("3 files with indexed text"));
}

// An index that cannot be read is said as such, never shown as a question without evidence; the
// next answer that can be read replaces the failure.
TEST(EvidenceController, AnUnreadableIndexIsShownAsAFailureNotAsNoEvidence) {
    EvidenceHarness h;
    h.settle();
    test::breakIndex(h.dataDirectory);
    h.ask(QStringLiteral("invoice"));
    h.settle();
    ASSERT_EQ(h.evidence.state(), EvidenceController::Failed);
    EXPECT_TRUE(h.evidence.errorText().startsWith(QStringLiteral("Index database: ")))
        << h.evidence.errorText().toStdString();
    EXPECT_EQ(h.evidence.citations()->rowCount(), 0);

    // A new submission forgets the failure while it searches.
    h.ask(QStringLiteral("invoice"));
    // The index is still broken and nothing has settled, so this covers only the clearing at
    // submission.
    EXPECT_EQ(h.evidence.state(), EvidenceController::Searching);
    EXPECT_TRUE(h.evidence.errorText().isEmpty());
}

TEST(EvidenceController, InspectSelectsTheCitedFileAndReviewShowsTheLibrary) {
    EvidenceHarness h;
    h.settle();
    h.ask(QStringLiteral("Ada"));
    h.settle();
    ASSERT_EQ(h.evidence.state(), EvidenceController::Results);
    h.evidence.inspect(0);
    ASSERT_TRUE(h.model->selectedFile().has_value());
    EXPECT_EQ(h.model->selectedFile()->name, "notes.txt");
    h.evidence.inspect(7); // out of range: nothing changes
    EXPECT_EQ(h.model->selectedFile()->name, "notes.txt");

    h.evidence.reviewLibrary();
    EXPECT_EQ(h.model->section(), AppSection::files);
}

// The passages of a file sent to the Trash leave as its receipt arrives, before the question is
// asked again of the library without it.
TEST(EvidenceController, ATrashedFilesPassagesLeaveBeforeTheQuestionIsAskedAgain) {
    test::TrashableDocs h({"a.txt", "b.txt", "c.txt"}, "Invoice for the March workshop.");
    // With one shared executor, settling the library would also run the new search and hide the
    // moment between them.
    auto lists = std::make_shared<test::ManualExecutor>(); // the screen's work, held
    TestEvidenceController evidence;
    evidence.useServices({h.clock, lists});
    evidence.setModel(h.model.get());
    evidence.setQuestion(QStringLiteral("workshop"));
    evidence.findEvidence();
    // The screen's first run, then the library's work, then whatever that work queued for the
    // screen.
    test::settle(*lists);
    h.settle();
    test::settle(*lists);
    auto cited = [&] {
        std::vector<std::string> names;
        for (const EvidenceRow& row : evidence.citations()->citations())
            names.push_back(row.file.name);
        std::sort(names.begin(), names.end());
        return names;
    };
    ASSERT_EQ(cited(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));

    ASSERT_TRUE(h.trash(h.path("b.txt")));
    // The new search is still waiting, so b.txt can only have left the list through the receipt.
    EXPECT_GT(lists->pending(), 0u);
    EXPECT_EQ(cited(), (std::vector<std::string>{"a.txt", "c.txt"}));
    EXPECT_EQ(evidence.state(), EvidenceController::Results);

    test::settle(*lists);
    h.settle();
    test::settle(*lists);
    EXPECT_EQ(cited(), (std::vector<std::string>{"a.txt", "c.txt"}));
}

} // namespace
} // namespace tamrel
