#include "screens/quicksearch/QuickSearchState.h"

#include "common/Cancelled.h"
#include "kit/DisplayFormat.h"

#include <QPointer>
#include <algorithm>

namespace tamrel {

QuickSearchState::QuickSearchState(std::shared_ptr<Clock> clock, QObject* parent)
    : QObject(parent), clock_(std::move(clock)), matches_(this), settling_(clock_, kSettlePause) {}

QString QuickSearchState::matchCountText() const {
    return DisplayFormat::countOf(static_cast<std::int64_t>(matchList().size()),
                                  QStringLiteral("matching file"),
                                  QStringLiteral("matching files"));
}

void QuickSearchState::setQuery(const QString& query) {
    if (query == query_)
        return;
    invalidate();
    query_ = query;
    emit queryChanged();
}

void QuickSearchState::setSelectedID(std::optional<std::string> id) {
    searchSelected_ = false;
    if (id == selectedID_)
        return;
    selectedID_ = std::move(id);
    emit selectedIDChanged();
}

void QuickSearchState::selectForSearch(std::optional<std::string> id) {
    // Where the user had moved it, the selection the same text's answer keeps (or hands to the
    // file that took its row) stays the user's: the reader is on the matches already.
    const bool usersBefore = selectedID_.has_value() && !searchSelected_;
    setSelectedID(std::move(id));
    searchSelected_ = selectedID_.has_value() && !usersBefore;
}

void QuickSearchState::setSelectedIDText(const QString& id) {
    setSelectedID(id.isEmpty() ? std::nullopt : std::optional(id.toStdString()));
}

void QuickSearchState::setMatches(std::vector<LibraryRecord> matches) {
    matches_.setRecords(std::move(matches));
    emit matchCountTextChanged();
}

void QuickSearchState::setIsSearching(bool value) {
    if (value == isSearching_)
        return;
    isSearching_ = value;
    emit isSearchingChanged();
}

void QuickSearchState::setErrorMessage(std::optional<QString> message) {
    if (message == errorMessage_)
        return;
    errorMessage_ = std::move(message);
    emit errorMessageChanged();
}

std::optional<LibraryRecord> QuickSearchState::selectedFile() const {
    const auto& records = matchList();
    if (records.empty())
        return std::nullopt;
    if (selectedID_) {
        const auto found =
            std::find_if(records.begin(), records.end(),
                         [&](const LibraryRecord& r) { return r.path == *selectedID_; });
        if (found != records.end())
            return *found;
    }
    return records.front();
}

void QuickSearchState::supersede() {
    ++generation_;
    settling_.cancel();
}

void QuickSearchState::invalidate() {
    supersede();
    answeredText_.reset();
    told_ = false;
    setMatches({});
    setSelectedID(std::nullopt);
    setErrorMessage(std::nullopt);
    setIsSearching(false);
}

std::optional<std::string>
QuickSearchState::selectionAfter(const std::vector<LibraryRecord>& answer) const {
    if (answer.empty())
        return std::nullopt;
    if (!selectedID_)
        return answer.front().path;
    const auto same = [&](const LibraryRecord& r) { return r.path == *selectedID_; };
    if (std::any_of(answer.begin(), answer.end(), same))
        return selectedID_;
    // The selected file left: the file that takes its row, or the last one.
    const auto& shown = matchList();
    const auto row =
        static_cast<std::size_t>(std::find_if(shown.begin(), shown.end(), same) - shown.begin());
    return answer[std::min(row, answer.size() - 1)].path;
}

void QuickSearchState::moveSelection(int offset) {
    const auto& records = matchList();
    if (records.empty()) {
        setSelectedID(std::nullopt);
        return;
    }
    const auto count = static_cast<std::int64_t>(records.size());
    std::int64_t current = offset < 0 ? count : -1;
    if (selectedID_) {
        const auto found =
            std::find_if(records.begin(), records.end(),
                         [&](const LibraryRecord& r) { return r.path == *selectedID_; });
        if (found != records.end())
            current = found - records.begin();
    }
    // The match a search selected is where the user has not been yet: Down goes onto it.
    const bool ontoSearchSelection =
        searchSelected_ && offset > 0 && current >= 0 && current < count;
    const std::int64_t moved =
        ontoSearchSelection ? current : std::clamp<std::int64_t>(current + offset, 0, count - 1);
    setSelectedID(records[static_cast<std::size_t>(moved)].path);
    emit selectionMoved();
}

void QuickSearchState::choose(const QString& path) {
    setSelectedIDText(path);
    if (selectedID_)
        emit selectionMoved();
}

QCoro::Task<> QuickSearchState::load(bool debounce, SearchOperation searchArgument,
                                     std::stop_token stopArgument) {
    // Arguments live in the frame only as copies taken before the first suspension.
    const SearchOperation search = std::move(searchArgument);
    const std::stop_token stop = stopArgument;
    const std::shared_ptr<Clock> clock = clock_;
    QPointer<QuickSearchState> self(this);

    // The same text asked again (the library changed): its matches stay until the answer, and
    // the selection stays on its file.
    const bool asksAgain = answeredText_ == query_;
    if (asksAgain) {
        supersede();
        setErrorMessage(std::nullopt);
    } else {
        invalidate();
    }
    const std::uint64_t generation = generation_;
    const QString text = query_;
    setIsSearching(true);

    auto current = [&] { return self && !stop.stop_requested() && generation_ == generation; };
    bool answered = false;
    try {
        if (debounce && !text.isEmpty()) {
            auto pausing = clock->sleep(kTypingPause, stop);
            co_await pausing;
        }
        throwIfCancelled(stop);
        if (!self)
            co_return;
        auto asking = search(text, stop);
        std::vector<LibraryRecord> answer = co_await asking;
        if (current() && query_ == text) {
            std::optional<std::string> selected =
                asksAgain ? selectionAfter(answer) : std::optional<std::string>();
            if (!asksAgain && !answer.empty())
                selected = answer.front().path;
            setMatches(std::move(answer));
            selectForSearch(std::move(selected));
            answeredText_ = text;
            answered = true;
        }
    } catch (const Cancelled&) {
    } catch (const std::exception& error) {
        if (current()) {
            // The matches kept while the same text was asked again answer it no more.
            answeredText_.reset();
            told_ = false;
            setMatches({});
            setSelectedID(std::nullopt);
            setErrorMessage(QString::fromUtf8(error.what()));
        }
    }
    if (self && generation_ == generation) {
        setIsSearching(false);
        // A later keystroke or load cancels this (invalidate). Once told, the answer to the same
        // text asked again is not told again: nothing the user did changed it.
        if (answered && !(asksAgain && told_))
            settling_.schedule([this] {
                told_ = true;
                emit settled();
            });
    }
}

} // namespace tamrel

#include "moc_QuickSearchState.cpp"
