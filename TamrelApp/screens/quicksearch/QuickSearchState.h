#pragma once

#include "index/LibraryRecord.h"
#include "model/Clock.h"
#include "scaffold/Debounce.h"
#include "views/RecordListModel.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace tamrel {

// What changes while one showing of the Quick Search panel is open: the typed text, its matches,
// the selected match, whether a search runs and why the last one failed. Its loads publish only
// while they are the newest and the text is the one they searched; stale answers and stale
// errors are dropped, never merged. Main thread only.
class QuickSearchState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Quick Search panel creates its state.")
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(tamrel::RecordListModel* matches READ matches CONSTANT)
    Q_PROPERTY(
        QString selectedID READ selectedIDText WRITE setSelectedIDText NOTIFY selectedIDChanged)
    Q_PROPERTY(bool isSearching READ isSearching NOTIFY isSearchingChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorMessageChanged)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY errorMessageChanged)
    Q_PROPERTY(QString matchCountText READ matchCountText NOTIFY matchCountTextChanged)

public:
    // Answers a search text with matching records; may throw, with `Cancelled` when stopped.
    using SearchOperation = std::function<QCoro::Task<std::vector<LibraryRecord>>(
        const QString& text, std::stop_token)>;

    // The pause that lets a burst of keystrokes cost one search.
    static constexpr double kTypingPause = 0.16;
    // How long the matches must stand, no key pressed, before they count as the answer to what
    // the user typed: the answers to the keystrokes on the way there are never told.
    static constexpr double kSettlePause = 0.5;

    explicit QuickSearchState(std::shared_ptr<Clock> clock, QObject* parent = nullptr);

    QString query() const { return query_; }
    // An edit of the text: makes the running search stale and clears what it showed first.
    void setQuery(const QString& query);
    RecordListModel* matches() { return &matches_; }
    const std::vector<LibraryRecord>& matchList() const { return matches_.records(); }
    const std::optional<std::string>& selectedID() const { return selectedID_; }
    void setSelectedID(std::optional<std::string> id);
    bool isSearching() const { return isSearching_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }

    // The selected match; else the first match; none without matches.
    std::optional<LibraryRecord> selectedFile() const;

    // Makes every running load stale and clears the matches, the selection and the error.
    Q_INVOKABLE void invalidate();

    // Moves the selection by `offset` rows, stopping at either end; with nothing (or a vanished
    // path) selected, Down starts at the first match and Up at the last. The first Down after a
    // search selected its match lands on that match, so a reader hears it. Tells `selectionMoved`.
    Q_INVOKABLE void moveSelection(int offset);
    // The user selects the match at `path` (a click).
    Q_INVOKABLE void choose(const QString& path);

    // Searches for the current text with `search`, after the typing pause when `debounce` is set
    // and the text is not empty, and publishes the answer with its first match selected. Asked
    // again for the text its matches answer (the library changed), it keeps them until the answer
    // and keeps the selection on its file, or on the file that takes its row when it left. `stop`
    // cancels it silently. Never throws.
    QCoro::Task<> load(bool debounce, SearchOperation search, std::stop_token stop);

    QString selectedIDText() const { return QString::fromStdString(selectedID_.value_or("")); }
    void setSelectedIDText(const QString& id);
    bool hasError() const { return errorMessage_.has_value(); }
    QString errorMessageText() const { return errorMessage_.value_or(QString()); }
    // "3 matching files", as a screen reader hears the settled matches.
    QString matchCountText() const;

signals:
    void queryChanged();
    void selectedIDChanged();
    void isSearchingChanged();
    void errorMessageChanged();
    void matchCountTextChanged();
    // The matches answer the text and stood for the settling pause: the one moment a screen
    // reader hears what the search found.
    void settled();
    // The user moved the selection among the matches (the arrow keys, a click), rather than a
    // search selecting its first match: the selected match is where the user is now.
    void selectionMoved();

private:
    // Makes every running load stale.
    void supersede();
    // The match to select in `answer` to the same text: the selected one while it stays.
    std::optional<std::string> selectionAfter(const std::vector<LibraryRecord>& answer) const;
    void setMatches(std::vector<LibraryRecord> matches);
    // The selection a search makes, which the user has yet to move onto.
    void selectForSearch(std::optional<std::string> id);
    void setIsSearching(bool value);
    void setErrorMessage(std::optional<QString> message);

    std::shared_ptr<Clock> clock_;
    QString query_;
    RecordListModel matches_;
    std::optional<std::string> selectedID_;
    // Whether a search put the selection where it is, rather than the user: the user has not
    // been on that match yet.
    bool searchSelected_ = false;
    // The text the matches shown answer; none while they answer nothing yet.
    std::optional<QString> answeredText_;
    // Whether `settled` told the matches of that text.
    bool told_ = false;
    bool isSearching_ = false;
    std::optional<QString> errorMessage_;
    std::uint64_t generation_ = 0; // wraps around; only equality matters
    Debounce settling_;
};

} // namespace tamrel
