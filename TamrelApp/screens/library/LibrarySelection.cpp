/*
 * Works out the next selection from the current one and a gesture, without changing its inputs, so
 * the caller has to store the result. The selection holds paths, but the anchor and current row
 * are indices into whatever list is passed in, and they may point past its end once the list has
 * shrunk. They are therefore checked against the list size before use.
 */
#include "screens/library/LibrarySelection.h"

#include <algorithm>

namespace tamrel::libraryselection {

std::set<std::string> click(const std::set<std::string>& selected, const std::string& path,
                            bool toggles) {
    if (!toggles)
        return {path};
    std::set<std::string> result = selected;
    if (!result.erase(path))
        result.insert(path);
    return result;
}

std::optional<std::string> focusedPath(const std::set<std::string>& selected) {
    if (selected.empty())
        return std::nullopt;
    // The set is sorted, so this is the smallest path in byte order, not the first one clicked.
    return *selected.begin();
}

namespace {

// Both ends are included and must be valid indices; from 5 to 2 gives rows 2 to 5.
std::set<std::string> range(const std::vector<std::string>& rows, std::size_t from,
                            std::size_t to) {
    if (from > to)
        std::swap(from, to);
    return {rows.begin() + static_cast<std::ptrdiff_t>(from),
            rows.begin() + static_cast<std::ptrdiff_t>(to) + 1};
}

} // namespace

TableSelection tableClick(const std::vector<std::string>& rows, const TableSelection& state,
                          std::size_t row, bool control, bool shift) {
    if (row >= rows.size())
        return state;
    TableSelection result = state;
    // The anchor stays put, so Shift clicks pivot on it: with anchor 2, row 5 selects 2 to 5, then
    // row 1 selects 1 to 2. Without a usable anchor the click counts as unshifted.
    if (shift && state.anchor && *state.anchor < rows.size()) {
        result.selected = range(rows, *state.anchor, row);
        if (control)
            result.selected.insert(state.selected.begin(), state.selected.end());
        result.current = row;
        return result;
    }
    result.selected = click(state.selected, rows[row], control);
    result.anchor = row;
    result.current = row;
    return result;
}

TableSelection tableMove(const std::vector<std::string>& rows, const TableSelection& state,
                         int delta, bool shift) {
    if (rows.empty())
        return state;
    // Signed arithmetic lets a step up from row 0 clamp to 0 instead of wrapping round.
    const auto last = static_cast<long long>(rows.size()) - 1;
    long long target = 0;
    if (state.current && *state.current < rows.size())
        target = std::clamp(static_cast<long long>(*state.current) + delta, 0LL, last);
    else
        target = delta < 0 ? last : 0;
    return tableMoveTo(rows, state, static_cast<std::size_t>(target), shift);
}

TableSelection tableMoveTo(const std::vector<std::string>& rows, const TableSelection& state,
                           std::size_t row, bool shift) {
    if (rows.empty())
        return state;
    row = std::min(row, rows.size() - 1);
    TableSelection result = state;
    result.current = row;
    if (shift && state.anchor && *state.anchor < rows.size()) {
        result.selected = range(rows, *state.anchor, row);
        return result;
    }
    result.selected = {rows[row]};
    result.anchor = row;
    return result;
}

std::optional<std::size_t> landingRow(const std::vector<std::string>& rows, const std::string& path,
                                      std::size_t row) {
    if (rows.empty())
        return std::nullopt;
    if (const auto found = std::find(rows.begin(), rows.end(), path); found != rows.end())
        return static_cast<std::size_t>(found - rows.begin());
    // If the file at row 9 is gone and four rows remain, this gives row 3.
    return std::min(row, rows.size() - 1);
}

} // namespace tamrel::libraryselection
