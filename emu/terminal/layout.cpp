#include "emu/terminal/layout.h"

#include <algorithm>

namespace emu::terminal {

int Layout::terminal_row(int row) const {
    auto it = std::find(pc_rows.begin(), pc_rows.end(), row);
    return it == pc_rows.end() ? -1 : int(it - pc_rows.begin());
}

std::string Layout::notice() const {
    if (everything) return {};
    const std::string size = std::to_string(kColumns) + " x " + std::to_string(rows + 2);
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
    text += " of " + std::to_string(rows);
    if (columns == 0)
        text += ", no column";
    else if (columns < kColumns)
        text += ", columns " + std::to_string(first_column) + "-" +
                std::to_string(first_column + columns - 1) + " of " + std::to_string(kColumns);
    return text + " shown, " + size + " shows all";
}

Layout layout_for(int lines, int cols, int cursor_row, int cursor_col, bool status_wanted, int pc_rows) {
    constexpr int kColumns = Layout::kColumns;
    const int rows = std::clamp(pc_rows, 1, Layout::kMaxRows);
    lines = std::max(0, lines);
    cols = std::max(0, cols);
    Layout l;
    l.rows = rows;
    // The PC's screen fills the terminal when it fits and nothing must show
    // beside it; otherwise the bottom row is the status line.
    const bool fits = lines >= rows && cols >= kColumns;
    const int n = fits && !status_wanted ? rows : std::clamp(lines - 1, 0, rows);
    if (lines > n) l.status_row = n;
    if (n == rows && lines >= rows + 2) l.mixer_row = n + 1;

    auto block = [&](int start, int count) {
        for (int r = start; r < start + count; ++r) l.pc_rows.push_back(r);
    };
    const int pin = std::min(Layout::kRows - 1, rows - 1);  // row 24
    if (n == rows) {
        block(0, rows);
    } else if (n > 0) {
        if (cursor_row < 0 || cursor_row >= rows || n == 1) {
            // Without a cursor the rows up to row 24 (the pop-up's window).
            block(std::max(pin, n - 1) - n + 1, n);
        } else if (cursor_row < pin) {
            // A block that starts at the top, or ends at the cursor's row
            // once it is further down (as a window that follows the
            // cursor), and row 24 under it; with the cursor just above row
            // 24 they are one block.
            const int start = std::max(0, cursor_row - (n - 1) + 1);
            if (start + n - 2 >= pin) {
                block(start, n);
            } else {
                block(start, n - 1);
                l.pc_rows.push_back(pin);
            }
        } else {
            // The cursor on row 24 or below it: row 24 and a block that ends
            // at the cursor's row, one block when they meet.
            if (cursor_row - n + 2 <= pin) {
                block(std::max(0, cursor_row - n + 1), n);
            } else {
                l.pc_rows.push_back(pin);
                block(cursor_row - n + 2, n - 1);
            }
        }
    }
    l.columns = std::min(kColumns, cols);
    if (l.columns > 0 && cursor_col >= l.columns)
        l.first_column = std::min(cursor_col, kColumns - 1) - l.columns + 1;
    l.screen_complete = n == rows && l.columns == kColumns;
    l.everything = l.screen_complete && l.mixer_row >= 0;
    return l;
}

}  // namespace emu::terminal
