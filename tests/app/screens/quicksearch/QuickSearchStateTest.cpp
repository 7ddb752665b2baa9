/*
 * Plays typing, loading, answering, failing and cancelling against QuickSearchState in a fixed
 * order, with a search and a clock that move only when a test tells them to. A load calls the fake
 * search, which records the call and suspends; a test then picks the outcome, wakes the call and
 * delivers pending work before it checks the state. The text is set before the load, since an
 * answer counts only for the text it was asked for. Tables cover selection moves, arrow keys,
 * repeated searches and the typing pause, and the last test ends loads after their state is gone.
 */
#include "screens/quicksearch/QuickSearchState.h"

#include "common/Cancelled.h"
#include "model/Wakeup.h"
#include "support/ManualClock.h"
#include "support/ManualExecutor.h"

#include <QAbstractItemModelTester>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <utility>

namespace tamrel {
namespace {

using test::deliver;
using test::ManualClock;

// The path follows from the name alone, so two records made from the same name stand for the same
// file and tests can compare by path.
LibraryRecord match(const std::string& name) {
    LibraryRecord record;
    record.path = "/home/ada/Docs/" + name;
    record.name = name;
    record.rootPath = "/home/ada/Docs";
    return record;
}

std::vector<std::string> pathsOf(const std::vector<LibraryRecord>& records) {
    std::vector<std::string> paths;
    for (const auto& record : records)
        paths.push_back(record.path);
    return paths;
}

// A search the test answers by hand, one call at a time.
struct FakeSearch {
    // Shared between the suspended coroutine and the list, so a call stays valid while the list
    // grows. The outcome fields are read only after the wakeup, so they must be set before it.
    struct Call {
        QString text;
        // Kept for the record: a stop request does not end the fake call. It stays suspended until
        // a test wakes it, which is how an answer can arrive after its load was stopped.
        std::stop_token stop;
        Wakeup wakeup;
        std::vector<LibraryRecord> answer;
        std::optional<std::string> failure;
        bool cancelled = false;
    };
    // In the order the searches started, and never shortened, so an index keeps naming the same
    // call. The newest is at size() - 1.
    std::vector<std::shared_ptr<Call>> calls;

    // The returned function holds this object's address, so the FakeSearch has to outlive every
    // use of it.
    QuickSearchState::SearchOperation operation() {
        return [this](const QString& text, std::stop_token stop) { return ask(text, stop); };
    }

    // The text comes by reference and is copied before the first suspension, as the caller's
    // string may be gone afterwards. On waking, cancellation wins over a failure, and a failure
    // over the answer; with none set the result is an empty list.
    QCoro::Task<std::vector<LibraryRecord>> ask(const QString& textArgument, std::stop_token stop) {
        auto call = std::make_shared<Call>();
        call->text = textArgument;
        call->stop = stop;
        calls.push_back(call);
        co_await call->wakeup;
        if (call->cancelled)
            throw Cancelled();
        if (call->failure)
            throw std::runtime_error(*call->failure);
        co_return call->answer;
    }

    // An index without a call makes at() throw, so a search that never started fails the test
    // here. Delivering at the end lets the state take the result before the next expectation.
    void answer(std::size_t index, std::vector<LibraryRecord> records) {
        calls.at(index)->answer = std::move(records);
        calls.at(index)->wakeup.wake();
        deliver();
    }
    void fail(std::size_t index, std::string message) {
        calls.at(index)->failure = std::move(message);
        calls.at(index)->wakeup.wake();
        deliver();
    }
    void cancel(std::size_t index) {
        calls.at(index)->cancelled = true;
        calls.at(index)->wakeup.wake();
        deliver();
    }
};

// Member order matters: destruction runs backwards, so the tester goes before the state whose
// model it watches.
struct StateHarness {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    QuickSearchState state{clock};
    // Checks the model's signals and row counts during each test; in Fatal mode a broken model
    // contract ends the run at the change that caused it.
    QAbstractItemModelTester tester{state.matches(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal};
    FakeSearch search;
    std::stop_source stop;

    // Ends whatever a test left suspended while the state and the fake search still exist. The
    // stop comes first, so loads on the harness's token resume already stopped; then the sleepers
    // and the calls are woken, and the delivery runs them.
    ~StateHarness() {
        stop.request_stop();
        clock->wakeAll();
        for (const auto& call : search.calls)
            call->wakeup.wake();
        deliver();
    }

    // A default token can never be stopped, so it stands for "none given" and the harness's own
    // token is used. A test that passes its own can stop one load without stopping the others.
    void load(bool debounce = true, std::stop_token token = {}) {
        state.load(debounce, search.operation(), token.stop_possible() ? token : stop.get_token());
        deliver();
    }

    // Loads for the current text and answers at once with `records`.
    void show(std::vector<LibraryRecord> records) {
        // Without the typing pause the search has started by the time this returns, so the newest
        // call is this load's.
        load(false);
        search.answer(search.calls.size() - 1, std::move(records));
    }
};

TEST(QuickSearchState, PublishesTheAnswerWithItsFirstMatchSelected) {
    StateHarness h;
    h.load();
    EXPECT_TRUE(h.state.isSearching());
    ASSERT_EQ(h.search.calls.size(), 1u); // an empty text searches at once
    h.search.answer(0, {match("a"), match("b")});
    EXPECT_EQ(pathsOf(h.state.matchList()), pathsOf({match("a"), match("b")}));
    EXPECT_EQ(h.state.selectedID(), match("a").path);
    EXPECT_FALSE(h.state.isSearching());

    // An empty answer takes the earlier selection away, and there is no first match for
    // selectedFile() to fall back on.
    h.show({});
    EXPECT_EQ(h.state.selectedID(), std::nullopt);
    EXPECT_EQ(h.state.selectedFile(), std::nullopt);
}

struct MoveCase {
    // Becomes part of the test's name, so it has to be unique in its table and made of letters,
    // digits or underscores.
    const char* name;
    std::optional<std::string> selected;
    int offset;
    std::optional<std::string> expected;
};

class QuickSearchSelection : public testing::TestWithParam<MoveCase> {};

// With no selection, or one that is not in the list, Down enters at the first match and Up at the
// last. Otherwise the target row is held within the list: "a" is row 0, and 7 down stops at row 2,
// "c".
TEST_P(QuickSearchSelection, MovesWithinTheMatchesWithoutWrapping) {
    const MoveCase& c = GetParam();
    StateHarness h;
    h.show({match("a"), match("b"), match("c")});
    // Setting the selection counts as the user being there, even when the answer had already
    // selected that match: Down from "a" goes to "b" here, while after the answer alone it would
    // stay on "a".
    h.state.setSelectedID(c.selected ? std::optional(match(*c.selected).path) : std::nullopt);
    h.state.moveSelection(c.offset);
    EXPECT_EQ(h.state.selectedID(),
              c.expected ? std::optional(match(*c.expected).path) : std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Table, QuickSearchSelection,
    testing::Values(MoveCase{"DownFromNothing", std::nullopt, 1, "a"},
                    MoveCase{"UpFromNothing", std::nullopt, -1, "c"},
                    MoveCase{"DownFromVanished", "gone", 1, "a"},
                    MoveCase{"UpFromVanished", "gone", -1, "c"}, MoveCase{"Down", "a", 1, "b"},
                    MoveCase{"Up", "b", -1, "a"}, MoveCase{"DownOnTheLast", "c", 1, "c"},
                    MoveCase{"UpOnTheFirst", "a", -1, "a"}, MoveCase{"FarDown", "a", 7, "c"},
                    MoveCase{"FarUp", "c", -7, "a"}),
    [](const testing::TestParamInfo<MoveCase>& testCase) {
        return std::string(testCase.param.name);
    });

// The arrow keys after a search answered, its first match selected: the first Down makes that
// match the one the user is on (a reader hears it), never skips it for the second.
struct ArrowsCase {
    const char* name;
    // One step a character: D Down, U Up, b a click on b, A the same text asked again (the
    // library changed) and answered with the same matches.
    const char* steps;
    // The name of the match selected after the last step.
    std::string landsOn;
};

// GoogleTest finds this by the argument's namespace and prints the name for a failing case instead
// of the raw bytes of the struct.
void PrintTo(const ArrowsCase& arrows, std::ostream* out) {
    *out << arrows.name;
}

class QuickSearchArrows : public testing::TestWithParam<ArrowsCase> {};

// What counts is whether the user has been on a match yet. In "UD" the Up stays on "a" but counts,
// so Down goes to "b". In "DDAD" the two Downs reach "b", asking again keeps that, and the last
// Down reaches "c".
TEST_P(QuickSearchArrows, TheFirstDownLandsOnTheSelectedMatch) {
    const ArrowsCase& c = GetParam();
    StateHarness h;
    const std::vector<LibraryRecord> matches{match("a"), match("b"), match("c")};
    h.state.setQuery("crane");
    h.show(matches);
    // The first match is selected before any key, so a Down that simply added one row would
    // already be on "b".
    ASSERT_EQ(h.state.selectedID(), match("a").path);
    int moved = 0;
    // Connected after the first answer and compared with the keys and clicks alone: asking again
    // must not signal, while a first Down that leaves the selected path unchanged must.
    QObject::connect(&h.state, &QuickSearchState::selectionMoved, [&] { ++moved; });
    int arrows = 0;
    for (const char* step = c.steps; *step; ++step) {
        switch (*step) {
        case 'D':
            h.state.moveSelection(1);
            ++arrows;
            break;
        case 'U':
            h.state.moveSelection(-1);
            ++arrows;
            break;
        case 'A':
            h.show(matches);
            break;
        default:
            h.state.choose(QString::fromStdString(match(std::string(1, *step)).path));
            ++arrows;
        }
    }
    EXPECT_EQ(h.state.selectedID(), match(c.landsOn).path);
    EXPECT_EQ(moved, arrows) << "every key told where the user is";
}

INSTANTIATE_TEST_SUITE_P(Table, QuickSearchArrows,
                         testing::Values(ArrowsCase{"FirstDown", "D", "a"},
                                         ArrowsCase{"SecondDown", "DD", "b"},
                                         ArrowsCase{"FirstUp", "U", "a"},
                                         ArrowsCase{"UpThenDown", "UD", "b"},
                                         ArrowsCase{"DownAfterAClick", "bD", "c"},
                                         ArrowsCase{"FirstDownAfterAskingAgain", "AD", "a"},
                                         ArrowsCase{"DownAfterMovingAndAskingAgain", "DDAD", "c"}),
                         [](const testing::TestParamInfo<ArrowsCase>& testCase) {
                             return std::string(testCase.param.name);
                         });

TEST(QuickSearchState, MovingInAnEmptyListClearsTheSelection) {
    StateHarness h;
    // Set beforehand so that the empty selection expected below comes from the move and not from
    // the initial state.
    h.state.setSelectedID("/somewhere");
    h.state.moveSelection(1);
    EXPECT_EQ(h.state.selectedID(), std::nullopt);
}

TEST(QuickSearchState, SelectedFileFallsBackToTheFirstMatch) {
    StateHarness h;
    h.show({match("a"), match("b")});
    h.state.setSelectedID(match("b").path);
    EXPECT_EQ(h.state.selectedFile()->path, match("b").path);
    // The ID may name a file that is not among the matches; selectedFile() then gives the first
    // match, just as it does with no ID.
    h.state.setSelectedID(match("gone").path);
    EXPECT_EQ(h.state.selectedFile()->path, match("a").path);
    h.state.setSelectedID(std::nullopt);
    EXPECT_EQ(h.state.selectedFile()->path, match("a").path);
}

// The library changes while the panel is open, and the same text is asked again: the matches
// stay until the answer, the selection stays on its file, or goes to the file that takes its row
// when its own file left; nothing is told, as nothing the user did changed.
struct AskAgainCase {
    const char* name;
    std::vector<std::string> answer;
    std::optional<std::string> expected;
};

class QuickSearchAskAgain : public testing::TestWithParam<AskAgainCase> {};

// "c" sits in row 2. When it leaves and "a", "b", "d" remain, "d" now holds row 2 and is selected;
// when only "a" and "b" remain, row 2 is past the end and the last match, "b", is taken.
TEST_P(QuickSearchAskAgain, KeepsTheSelectionOnItsFile) {
    const AskAgainCase& c = GetParam();
    StateHarness h;
    int told = 0;
    QObject::connect(&h.state, &QuickSearchState::settled, [&] { ++told; });
    h.state.setQuery("harbour");
    h.show({match("a"), match("b"), match("c"), match("d")});
    // An answer is told only after it has stood for this pause. Telling the first one here gives
    // the count of 1 that must not grow later.
    h.clock->advance(QuickSearchState::kSettlePause);
    deliver();
    ASSERT_EQ(told, 1);
    h.state.setSelectedID(match("c").path);

    // No setQuery() before this load: the text is unchanged, which is what keeps the old matches
    // and the selection while the search runs.
    h.load(false);
    EXPECT_EQ(h.state.matchList().size(), 4u) << "the matches went while the search ran";
    EXPECT_EQ(h.state.selectedID(), match("c").path);
    std::vector<LibraryRecord> answer;
    for (const auto& name : c.answer)
        answer.push_back(match(name));
    h.search.answer(h.search.calls.size() - 1, answer);
    // Lets the pause pass again, so that a second signal would have had time to come.
    h.clock->advance(QuickSearchState::kSettlePause);
    deliver();

    EXPECT_EQ(pathsOf(h.state.matchList()), pathsOf(answer));
    EXPECT_EQ(h.state.selectedID(),
              c.expected ? std::optional(match(*c.expected).path) : std::nullopt);
    EXPECT_EQ(told, 1);
}

INSTANTIATE_TEST_SUITE_P(Table, QuickSearchAskAgain,
                         testing::Values(AskAgainCase{"AFileAboveLeft", {"b", "c", "d"}, "c"},
                                         AskAgainCase{
                                             "AFileCameAbove", {"a", "new", "b", "c", "d"}, "c"},
                                         AskAgainCase{"ItsFileLeft", {"a", "b", "d"}, "d"},
                                         AskAgainCase{"ItsFileLeftLast", {"a", "b"}, "b"},
                                         AskAgainCase{"EveryFileLeft", {}, std::nullopt}),
                         [](const testing::TestParamInfo<AskAgainCase>& testCase) {
                             return std::string(testCase.param.name);
                         });

// The library changes before the first answer stood long enough to be told: the answer to the
// same text asked again is told once.
TEST(QuickSearchState, AnAnswerNotYetToldIsToldOnceAskedAgain) {
    StateHarness h;
    int told = 0;
    QObject::connect(&h.state, &QuickSearchState::settled, [&] { ++told; });
    h.state.setQuery("harbour");
    h.show({match("a"), match("b")});
    // The clock has not moved since the first answer, so that one is still untold; both answers
    // together must give one signal.
    h.show({match("b")});
    h.clock->advance(QuickSearchState::kSettlePause);
    deliver();
    EXPECT_EQ(told, 1);
}

TEST(QuickSearchState, AnEditedTextSelectsItsFirstMatch) {
    StateHarness h;
    h.state.setQuery("harbour");
    h.show({match("a"), match("b"), match("c")});
    h.state.setSelectedID(match("c").path);
    // A different text drops the old matches at once, and the selection with them: "c" is in the
    // next answer too, yet the first match is selected.
    h.state.setQuery("harbour n");
    EXPECT_TRUE(h.state.matchList().empty());
    h.show({match("b"), match("c")});
    EXPECT_EQ(h.state.selectedID(), match("b").path);
}

struct PauseCase {
    const char* query;
    bool debounce;
    bool waits;
};

class QuickSearchPause : public testing::TestWithParam<PauseCase> {};

// The typing pause applies only to a text that is not empty; blanks count as text.
TEST_P(QuickSearchPause, WaitsOnlyForText) {
    const PauseCase& c = GetParam();
    StateHarness h;
    h.state.setQuery(QString::fromUtf8(c.query));
    h.load(c.debounce);
    if (c.waits) {
        EXPECT_TRUE(h.search.calls.empty());
        // Brackets the pause from both sides: no search after 0.159, one after 0.160 in total.
        h.clock->advance(0.159);
        deliver();
        EXPECT_TRUE(h.search.calls.empty());
        h.clock->advance(0.001);
        deliver();
    }
    ASSERT_EQ(h.search.calls.size(), 1u);
    // The text reaches the search as typed, a single blank included.
    EXPECT_EQ(h.search.calls[0]->text, QString::fromUtf8(c.query));
}

INSTANTIATE_TEST_SUITE_P(Cases, QuickSearchPause,
                         testing::Values(PauseCase{"", true, false}, PauseCase{" ", true, true},
                                         PauseCase{"invoice", true, true},
                                         PauseCase{"invoice", false, false}));

TEST(QuickSearchState, AnEditDuringThePauseEndsItWithoutASearch) {
    StateHarness h;
    h.state.setQuery("in");
    std::stop_source first;
    h.load(true, first.get_token());
    // The clock stands still here, so it is the stop, not the end of the pause, that finishes this
    // load.
    h.state.setQuery("inv"); // the field's edit, then the task for the new key
    first.request_stop();
    deliver();
    EXPECT_TRUE(h.search.calls.empty());
    EXPECT_FALSE(h.state.hasError());

    h.load(true);
    h.clock->advance(QuickSearchState::kTypingPause);
    deliver();
    ASSERT_EQ(h.search.calls.size(), 1u);
    EXPECT_EQ(h.search.calls[0]->text, "inv");
}

TEST(QuickSearchState, AStaleAnswerIsDropped) {
    StateHarness h;
    h.state.setQuery("inv");
    h.load(false); // call 0, for "inv"
    h.state.setQuery("invo");
    EXPECT_FALSE(h.state.isSearching()); // the edit cleared the searching state
    h.load(false);                       // call 1, for "invo"
    // The older call answers last-minute, while call 1 is pending. It may neither publish its
    // matches nor end the searching state, which belongs to the newer load.
    h.search.answer(0, {match("stale")});
    EXPECT_TRUE(h.state.matchList().empty());
    EXPECT_TRUE(h.state.isSearching()); // still the newer load's
    h.search.answer(1, {match("fresh")});
    EXPECT_EQ(pathsOf(h.state.matchList()), pathsOf({match("fresh")}));
    EXPECT_FALSE(h.state.isSearching());
}

TEST(QuickSearchState, AnAnswerForAnotherTextIsDroppedEvenWhileItsLoadIsCurrent) {
    StateHarness h;
    h.state.setQuery("inv");
    h.load(false);
    // No other load has replaced the first, so only comparing the texts can tell that its answer
    // is out of date.
    h.state.setQuery("invoice"); // no new load started yet
    h.search.answer(0, {match("stale")});
    EXPECT_TRUE(h.state.matchList().empty());
}

TEST(QuickSearchState, ACurrentFailureShowsItsMessage) {
    StateHarness h;
    h.show({match("a")});
    h.load(false);
    // Call 0 was the one show() answered. Unlike a search still running, a failed one takes the
    // old matches away.
    h.search.fail(1, "The index could not be read.");
    EXPECT_TRUE(h.state.hasError());
    EXPECT_EQ(h.state.errorMessageText(), "The index could not be read.");
    EXPECT_TRUE(h.state.matchList().empty());
    EXPECT_FALSE(h.state.isSearching());
    h.state.setQuery("x"); // the next edit clears the message
    EXPECT_FALSE(h.state.hasError());
}

// Both loads ask for the same empty text, so here it is the newer load, not a changed text, that
// makes the first failure stale.
TEST(QuickSearchState, AStaleFailureLeavesTheNewerLoadAlone) {
    StateHarness h;
    h.load(false);
    h.load(false);
    h.search.fail(0, "stale");
    EXPECT_FALSE(h.state.hasError());
    EXPECT_TRUE(h.state.isSearching());
    h.search.answer(1, {match("a")});
    EXPECT_EQ(h.state.matchList().size(), 1u);
}

TEST(QuickSearchState, CancellationIsSilent) {
    StateHarness h;
    std::stop_source stop;
    h.load(false, stop.get_token());
    stop.request_stop();
    h.search.cancel(0);
    EXPECT_FALSE(h.state.hasError());
    EXPECT_FALSE(h.state.isSearching());

    // An answer that comes back although its task was cancelled is not shown either.
    std::stop_source second;
    h.load(false, second.get_token());
    second.request_stop();
    // The text is current and no newer load exists; the stop request alone decides that this
    // answer is dropped.
    h.search.answer(1, {match("late")});
    EXPECT_TRUE(h.state.matchList().empty());
}

TEST(QuickSearchState, AFailureAfterCancellationIsDropped) {
    StateHarness h;
    std::stop_source stop;
    h.load(false, stop.get_token());
    stop.request_stop();
    // Once the stop is requested, an ordinary error counts as part of the cancellation and shows
    // no message.
    h.search.fail(0, "late failure");
    EXPECT_FALSE(h.state.hasError());
}

TEST(QuickSearchState, ALoadOutlivingItsStateEndsQuietly) {
    // However the search ends after its state is gone, the load runs to its end without touching
    // the state (the sanitizers see any touch).
    const std::vector<std::pair<const char*, std::function<void(FakeSearch&)>>> endings = {
        {"answer", [](FakeSearch& search) { search.answer(0, {match("a")}); }},
        {"failure", [](FakeSearch& search) { search.fail(0, "gone"); }},
        {"cancel", [](FakeSearch& search) { search.cancel(0); }},
    };
    // Built without the harness, which would keep the state alive to the end. The fake search is
    // declared before the state because the pending call must survive it.
    for (const auto& [name, end] : endings) {
        auto clock = std::make_shared<ManualClock>();
        FakeSearch search;
        auto state = std::make_unique<QuickSearchState>(clock);
        // The task is kept so that its end can be checked after the state is gone. The empty token
        // means no stop request can end the load early.
        QCoro::Task<> loading = state->load(false, search.operation(), {});
        deliver();
        ASSERT_EQ(search.calls.size(), 1u) << name;
        EXPECT_FALSE(loading.isReady()) << name << ": the search had not answered yet";
        // The load is suspended in the search at this point, so whatever it does on resuming
        // happens without a state.
        state.reset();
        end(search);
        EXPECT_TRUE(loading.isReady()) << name << ": the load never ended";
    }
}

} // namespace
} // namespace tamrel
