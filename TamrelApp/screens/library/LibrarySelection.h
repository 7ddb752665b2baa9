#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tamrel {

// The selection rules of the library's layouts. A file's identity is its path.
namespace libraryselection {

// A click on the file `path`: it becomes the whole selection, or, in select mode or with Ctrl
// held, it is added or removed.
std::set<std::string> click(const std::set<std::string>& selected, const std::string& path,
                            bool toggles);

// The path whose record becomes the focused file after the selection changed: the first of the
// set, or none when it is empty.
std::optional<std::string> focusedPath(const std::set<std::string>& selected);

// The table's own selection gestures over its visible rows (paths in presentation order).
struct TableSelection {
    std::set<std::string> selected;
    std::optional<std::size_t> anchor;  // where a Shift range starts
    std::optional<std::size_t> current; // the row the keyboard moves from

    bool operator==(const TableSelection&) const = default;
};

// A click on `row`: alone, with Ctrl (toggle) or with Shift (the range from the anchor).
TableSelection tableClick(const std::vector<std::string>& rows, const TableSelection& state,
                          std::size_t row, bool control, bool shift);

// An arrow key moving `delta` rows (clamped to the list); with Shift it extends the range from
// the anchor.
TableSelection tableMove(const std::vector<std::string>& rows, const TableSelection& state,
                         int delta, bool shift);

// Where the keyboard lands in `rows` after the list changed under it while it was on `path` at
// `row`: on that file while it is still shown, else on the file that now stands at `row` (the
// last when the list got shorter); none when no file is shown.
std::optional<std::size_t> landingRow(const std::vector<std::string>& rows, const std::string& path,
                                      std::size_t row);

// Home or End moving the keyboard to `row` (clamped to the list); with Shift it extends the range
// from the anchor.
TableSelection tableMoveTo(const std::vector<std::string>& rows, const TableSelection& state,
                           std::size_t row, bool shift);

} // namespace libraryselection
} // namespace tamrel
