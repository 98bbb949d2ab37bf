/*
 * Follows the text that BIOS calls draw in a graphics mode by working out, call by call, which
 * cells of a character grid they change. The handler takes the mode's size and colour rules and
 * the cursor first, updates the grid, and only then lets the graphics BIOS carry out the call.
 * That order matters, since the call itself may move the cursor or change the mode. Single
 * characters and strings end in the same cell update, which settles exclusive-or and invisible
 * colours.
 */
#include "emu/terminal/bios_text.h"

#include <algorithm>

#include "emu/machine.h"
#include "emu/service.h"
#include "emu/video/graphics_bios.h"

namespace emu::terminal {

BiosText::BiosText(Machine& m, GraphicsBios& graphics) : m_(m), graphics_(graphics) {
    m_.video().set_extension(this);
}

// Hands the extension back to the graphics BIOS, so both it and the machine must outlive this
// object.
BiosText::~BiosText() { m_.video().set_extension(&graphics_); }

void BiosText::power_on() {
    clear();
    graphics_.power_on();
}

void BiosText::clear() {
    for (auto& r : cells_) r.fill(Cell{});
}

std::string BiosText::row(int r) const {
    std::string s(kColumns, ' ');
    if (r < 0 || r >= kRows) return s;
    for (int c = 0; c < kColumns; ++c) s[std::size_t(c)] = char(cells_[std::size_t(r)][std::size_t(c)].ch);
    return s;
}

void BiosText::put(int row, int col, std::uint8_t ch, std::uint8_t colour) {
    // The mode's size and the grid's both bound the cell, so a mode larger than 60 by 80 cannot
    // write outside the array.
    if (row < 0 || row >= std::min(rows_, kRows) || col < 0 || col >= std::min(columns_, kColumns)) return;
    Cell& cell = cells_[std::size_t(row)][std::size_t(col)];
    // A colour that reaches no pixel: by exclusive-or nothing changes,
    // otherwise the cell is blanked.
    if (mode_ && mode_->ink(colour) == 0) {
        if (!(xor_colours_ && (colour & 0x80))) cell = Cell{};
        return;
    }
    if (xor_colours_ && (colour & 0x80)) {
        // The same character again takes itself away; a blank by
        // exclusive-or changes nothing.
        if (ch == ' ' || ch == 0) return;
        // An A drawn twice by exclusive-or leaves a blank, while a B over an A replaces it.
        if (cell.ch == ch && cell.by_xor)
            cell = Cell{};
        else
            cell = Cell{ch, true};
        return;
    }
    cell = Cell{ch == 0 ? std::uint8_t(' ') : ch, false};
}

void BiosText::scroll_up(int lines, int top, int bottom) {
    top = std::clamp(top, 0, kRows - 1);
    bottom = std::clamp(bottom, top, kRows - 1);
    // A count of zero, or one as large as the window, blanks it: for rows 0 to 24 that is 25 lines
    // or more.
    if (lines <= 0 || lines > bottom - top) {
        for (int r = top; r <= bottom; ++r) cells_[std::size_t(r)].fill(Cell{});
        return;
    }
    // Going downwards, each row is read before it is overwritten; rows with nothing below them in
    // the window become blank.
    for (int r = top; r <= bottom; ++r)
        cells_[std::size_t(r)] =
            r + lines <= bottom ? cells_[std::size_t(r + lines)] : std::array<Cell, kColumns>{};
}

// Where the BIOS puts a character written as teletype output, and where
// the cursor goes after it.
void BiosText::teletype(int& row, int& col, std::uint8_t ch, std::uint8_t colour) {
    switch (ch) {
    case 0x07:
        return;
    case 0x08:
        // Backspace only moves the cursor; the character stays.
        if (col > 0) --col;
        return;
    case 0x0D:
        col = 0;
        return;
    case 0x0A:
        if (++row >= rows_) {
            row = rows_ - 1;
            scroll_up(1, 0, rows_ - 1);
        }
        return;
    default:
        break;
    }
    // The character is placed before the cursor moves, so one in the last column still lands there
    // and the wrap follows.
    put(row, col, ch, colour);
    if (++col < columns_) return;
    col = 0;
    if (++row < rows_) return;
    row = rows_ - 1;
    scroll_up(1, 0, rows_ - 1);
}

bool BiosText::handle(ServiceCall& call) {
    // Copied before the call is passed on, so the mode-set test at the end sees the function asked
    // for.
    const Regs r = call.regs();
    const GraphicsMode* before = graphics_.mode();
    if (before) {
        mode_ = before;
        rows_ = before->rows;
        columns_ = before->columns;
        xor_colours_ = before->xor_colours();
        VideoBios& v = m_.video();
        auto [row, col] = v.cursor(0);
        switch (r.ah) {
        case 0x06:
        case 0x07:
            // A scrolled window: what moves is not followed; the window
            // is forgotten.
            for (int rr = r.ch; rr <= std::min<int>(r.dh, kRows - 1); ++rr)
                for (int cc = r.cl; cc <= std::min<int>(r.dl, kColumns - 1); ++cc)
                    cells_[std::size_t(rr)][std::size_t(cc)] = Cell{};
            break;
        case 0x09:
        case 0x0A:
            // These functions repeat the character CX times from the cursor without moving it;
            // here the run stops at the right edge.
            for (int i = 0; i < r.cx && col + i < columns_; ++i) put(row, col + i, r.al, r.bl);
            break;
        case 0x0E:
            teletype(row, col, r.al, r.bl);
            break;
        case 0x13: {
            // The string starts at the row and column given, not at the cursor. CX counts
            // characters, so with attributes in between a count of 3 reads 6 bytes.
            int rr = r.dh, cc = r.dl;
            std::uint32_t src = linear(r.es, r.bp);
            const bool pairs = (r.al & 0x02) != 0;
            for (int i = 0; i < r.cx; ++i) {
                std::uint8_t ch = m_.read8(src++);
                std::uint8_t colour = pairs ? m_.read8(src++) : r.bl;
                teletype(rr, cc, ch, colour);
            }
            break;
        }
        default:
            break;
        }
    }
    const bool answered = graphics_.handle(call);
    // A mode set starts a clean screen.
    if (r.ah == 0x00) clear();
    return answered;
}

}  // namespace emu::terminal
