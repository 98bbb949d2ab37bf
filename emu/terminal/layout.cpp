#include "emu/terminal/layout.h"

#include <algorithm>

namespace emu::terminal {

int Layout::terminal_row(int row) const {
    auto it = std::find(pc_rows.begin(), pc_rows.end(), row);
    return it == pc_rows.end() ? -1 : int(it - pc_rows.begin());
}

std::string Layout::notice() const {
    if (everything) return {};
    const std::string size = std::to_string(kColumns) + " x " + std::to_string(kAllRows);
    if (screen_complete) return size + " shows the mixer line too";
    // The rows shown as runs: "0-21 and 24".
    std::vector<std::string> runs;
    for (std::size_t i = 0; i < pc_rows.size();) {
        std::size_t j = i;
        while (j + 1 < pc_rows.size() && pc_rows[j + 1] == pc_rows[j] + 1) ++j;
        runs.push_back(i == j ? std::to_string(pc_rows[i])
                              : std::to_string(pc_rows[i]) + "-" + std::to_string(pc_rows[j]));
        i = j + 1;
    }
    std::string text = runs.empty() ? "no row" : pc_rows.size() == 1 ? "row " : "rows ";
    for (std::size_t i = 0; i < runs.size(); ++i) text += (i == 0 ? "" : " and ") + runs[i];
    text += " of " + std::to_string(kRows);
    if (columns == 0)
        text += ", no column";
    else if (columns < kColumns)
        text += ", columns " + std::to_string(first_column) + "-" +
                std::to_string(first_column + columns - 1) + " of " + std::to_string(kColumns);
    return text + " shown, " + size + " shows all";
}

Layout layout_for(int lines, int cols, int cursor_row, int cursor_col, bool status_wanted) {
    constexpr int kRows = Layout::kRows, kColumns = Layout::kColumns;
    lines = std::max(0, lines);
    cols = std::max(0, cols);
    Layout l;
    // The PC's screen fills the terminal when it fits and nothing must show
    // beside it; otherwise the bottom row is the status line.
    const bool fits = lines >= kRows && cols >= kColumns;
    const int n = fits && !status_wanted ? kRows : std::clamp(lines - 1, 0, kRows);
    if (lines > n) l.status_row = n;
    if (n == kRows && lines >= Layout::kAllRows) l.mixer_row = n + 1;

    if (n == kRows) {
        for (int r = 0; r < kRows; ++r) l.pc_rows.push_back(r);
    } else if (n > 0) {
        // Without a cursor above row 24, the bottom rows. Otherwise a block
        // that starts at the top, or ends at the cursor's row once it is
        // further down (as a window that follows the cursor), and row 24
        // under it; with the cursor on row 23 they are the bottom rows.
        const int bottom = kRows - n;
        if (cursor_row < 0 || cursor_row >= kRows - 1 || n == 1) {
            for (int r = bottom; r < kRows; ++r) l.pc_rows.push_back(r);
        } else {
            const int block = n - 1, start = std::max(0, cursor_row - block + 1);
            for (int r = start; r < start + block; ++r) l.pc_rows.push_back(r);
            l.pc_rows.push_back(kRows - 1);
        }
    }
    l.columns = std::min(kColumns, cols);
    if (l.columns > 0 && cursor_col >= l.columns)
        l.first_column = std::min(cursor_col, kColumns - 1) - l.columns + 1;
    l.screen_complete = n == kRows && l.columns == kColumns;
    l.everything = l.screen_complete && l.mixer_row >= 0;
    return l;
}

}  // namespace emu::terminal
