// Where the PC's 80 x 25 screen (or 28, 43 or 50 rows, after a program
// loaded another font) and tam-emu's two lines below it go on a terminal
// of any size. Everything needs 80 x 27 cells (80 x 52 for 50 rows). On a
// smaller terminal the mixer line goes first, then the status line; when
// rows or columns of the PC's screen must go too, the status line comes
// back as the bottom row and says which part of the screen shows and what
// size shows everything. Of the PC's screen the cursor's row and row 24
// (where the pop-up's function line and the bottom rows of its window are;
// the last row on a shorter screen) always stay in view.
#pragma once
#include <string>
#include <vector>

namespace emu::terminal {

struct Layout {
    static constexpr int kRows = 25, kColumns = 80;
    static constexpr int kMaxRows = 50;  // 400 scan lines in cells of 8

    int rows = kRows;  // the PC screen's rows; below them the status line and the mixer line

    // For each terminal row from the top that shows the PC's screen, the
    // PC row it shows.
    std::vector<int> pc_rows;
    int first_column = 0;         // the PC column in the terminal's column 0
    int columns = kColumns;       // how many PC columns show
    int status_row = -1;          // the terminal row of the status line, or -1
    int mixer_row = -1;           // the terminal row of the mixer line, or -1
    bool screen_complete = true;  // every row and column of the PC's screen shows
    bool everything = true;       // and both lines below it

    // The terminal row showing PC row `row`, or -1.
    int terminal_row(int row) const;
    // "rows 0-21 and 24 of 25, columns 0-59 of 80 shown, 80 x 27 shows all";
    // what fits the status line when something is left out, else empty.
    std::string notice() const;

    bool operator==(const Layout&) const = default;
};

// `lines` x `cols`: the terminal's size. `cursor_row`/`cursor_col`: the
// PC's cursor, or -1 when it is hidden. `status_wanted`: the status line
// must show even where the PC's screen would fill the terminal (a prompt
// is open in it).
// `pc_rows`: the rows of the PC's screen (1 to kMaxRows).
Layout layout_for(int lines, int cols, int cursor_row, int cursor_col, bool status_wanted,
                  int pc_rows = Layout::kRows);

}  // namespace emu::terminal
