/*
 * Answers INT 10h for the text modes by working on the emulated machine's memory. Mode, columns,
 * rows, page size and cursors are read from the BIOS data area at each use, not cached, so what a
 * program writes there takes effect at once. A call goes first to ext_, when one is set, and is
 * otherwise chosen by AH. Screen output turns page, row and column into an offset in the text
 * segment, wrapped by kTextWindow. The positions mean something only once reset or a mode set has
 * filled the data area.
 */
#include "emu/bios/video.h"

#include <algorithm>

#include "emu/bios/bios.h"
#include "emu/devices/crt.h"

namespace emu {

namespace {
bool is_text(std::uint8_t mode) { return mode <= 3 || mode == 7; }
}  // namespace

VideoBios::VideoBios(Machine& m) : m_(m), mono_(m.options().video.mono) {
    m.set_service(0x10, [this](ServiceCall& c) { return int10(c); });
}

void VideoBios::reset() {
    m_.wr8(bda::kSeg, bda::kEgaInfo, 0x60);
    m_.wr8(bda::kSeg, bda::kEgaSwitches, mono_ ? 0x0B : 0x09);
    m_.wr8(bda::kSeg, bda::kVgaFlags, 0x11);
    // The mode set fills columns, page size and cursors, so it comes before ext_ is powered on;
    // ext_ may be null.
    set_text_mode(mono_ ? 7 : 3);
    if (ext_) ext_->power_on();
}

std::uint8_t VideoBios::mode() const { return m_.rd8(bda::kSeg, bda::kVideoMode); }
int VideoBios::columns() const { return m_.rd16(bda::kSeg, bda::kColumns); }
// The data area holds the row count less one: a byte of 24 means 25 rows, and the result is at
// least 1.
int VideoBios::rows() const { return m_.rd8(bda::kSeg, bda::kRows) + 1; }
// Clamped because a program can put any value in the data area, zero included.
int VideoBios::shown_columns() const { return std::clamp(columns(), 1, 80); }
// The upper limit is what 8-line cells allow: 400 scan lines give 50 rows, 350 give 43.
int VideoBios::shown_rows() const { return std::clamp(rows(), 1, scan_lines() / 8); }
bool VideoBios::text_mode() const { return is_text(mode()); }
std::uint8_t VideoBios::active_page() const { return m_.rd8(bda::kSeg, bda::kActivePage); }

// Returns row, then column, the reverse of their byte order in memory. The page is masked to the
// eight cursor words, so page 9 reads that of page 1.
std::pair<int, int> VideoBios::cursor(int page) const {
    std::uint16_t p = m_.rd16(bda::kSeg, std::uint16_t(bda::kCursorPos + 2 * (page & 7)));
    return {p >> 8, p & 0xFF};
}

std::pair<int, int> VideoBios::cursor_shape() const {
    return {m_.rd8(bda::kSeg, bda::kCursorShape + 1), m_.rd8(bda::kSeg, bda::kCursorShape)};
}

// The page size, columns and cursor come from the data area, which any
// program may write: the offset wraps inside the text segment.
std::uint32_t VideoBios::cell_address(int page, int row, int col) const {
    std::uint32_t page_bytes = m_.rd16(bda::kSeg, bda::kPageSize);
    // With 4096-byte pages and 80 columns, page 1, row 2, column 5 gives 4096 + (160 + 5) * 2 =
    // 4426. Nothing checks row or column here; the mask alone bounds the offset.
    return (std::uint32_t(page & 7) * page_bytes + std::uint32_t(row * columns() + col) * 2) & kTextWindow;
}

std::uint8_t VideoBios::text_byte(std::uint32_t offset) const {
    // Masked again because callers pass a cell's offset plus one for its attribute.
    return m_.read8(linear(text_segment(), 0) + (offset & kTextWindow));
}

void VideoBios::set_text_byte(std::uint32_t offset, std::uint8_t v) {
    m_.write8(linear(text_segment(), 0) + (offset & kTextWindow), v);
}

Cell VideoBios::cell(int row, int col, int page) const {
    std::uint32_t a = cell_address(page, row, col);
    return {text_byte(a), text_byte(a + 1)};
}

// The characters of a row without their attributes. A negative count gives an empty string; a
// count beyond the columns runs on into the following row.
std::string VideoBios::row_chars(int row, int count, int page) const {
    const std::uint32_t base = linear(text_segment(), 0), start = cell_address(page, row, 0);
    std::string s(std::size_t(std::max(count, 0)), ' ');
    for (std::size_t c = 0; c < s.size(); ++c) s[c] = char(m_.read8(base + ((start + 2 * c) & kTextWindow)));
    return s;
}

void VideoBios::set_mode_data(std::uint8_t mode, int cols, int rows, std::uint16_t page_bytes) {
    m_.wr8(bda::kSeg, bda::kVideoMode, mode);
    m_.wr16(bda::kSeg, bda::kColumns, std::uint16_t(cols));
    m_.wr16(bda::kSeg, bda::kPageSize, page_bytes);
    m_.wr16(bda::kSeg, bda::kPageStart, 0);
    for (int p = 0; p < 8; ++p) m_.wr16(bda::kSeg, std::uint16_t(bda::kCursorPos + 2 * p), 0);
    m_.wr8(bda::kSeg, bda::kActivePage, 0);
    m_.wr8(bda::kSeg, bda::kRows, std::uint8_t(rows - 1));
}

// With `keep` the screen memory is left alone, but the data area is still set afresh, so the
// cursors return to 0,0 and page 0 becomes active.
void VideoBios::set_text_mode(std::uint8_t mode, bool keep) {
    // The monochrome adapter has one text mode: a request for mode 3 there sets mode 7.
    if (mono_) mode = 7;
    const bool mono_mode = mode == 7;
    const int cols = mode <= 1 ? 40 : 80;
    const std::uint16_t page_bytes = cols == 40 ? 2048 : 4096;
    set_mode_data(mode, cols, 25, page_bytes);
    m_.wr16(bda::kSeg, bda::kCrtPort, mono_mode ? 0x3B4 : 0x3D4);
    static constexpr std::uint8_t kModeSelect[] = {0x2C, 0x28, 0x2D, 0x29};
    m_.wr8(bda::kSeg, bda::kModeSelect, mono_mode ? 0x29 : kModeSelect[mode & 3]);
    m_.wr8(bda::kSeg, bda::kPalette, 0x30);
    m_.wr16(bda::kSeg, bda::kCharHeight, std::uint16_t(mono_ ? 14 : 16));
    // Cursor lines 6-7 of an 8-line cell on colour (the VGA scales them to
    // its 16 lines), 11-12 on monochrome.
    m_.wr8(bda::kSeg, bda::kCursorShape, mono_mode ? 12 : 7);
    m_.wr8(bda::kSeg, bda::kCursorShape + 1, mono_mode ? 11 : 6);
    if (!keep) {
        std::uint32_t base = linear(mono_mode ? 0xB000 : 0xB800, 0);
        // Colour clears 32 KB, eight 80-column pages of 4096 bytes; monochrome clears its single
        // 4096-byte page.
        std::uint32_t size = mono_mode ? 0x1000 : 0x8000;
        for (std::uint32_t i = 0; i < size; i += 2) {
            m_.write8(base + i, 0x20);
            m_.write8(base + i + 1, 0x07);
        }
    }
}

// As many rows as the adapter's scan lines hold: 400 on colour (50 rows of
// the 8x8 font), 350 on monochrome (43). The page grows by the rows, with
// the 256 bytes a BIOS adds when it loads a font; the cursor takes the
// cell's two lines above the bottom one (its last two of an 8-line cell).
// The screen keeps what it holds, and the cursor where it is.
void VideoBios::load_text_font(int height) {
    const int rows = scan_lines() / height;
    const int cols = mode() <= 1 ? 40 : 80;
    m_.wr16(bda::kSeg, bda::kCharHeight, std::uint16_t(height));
    m_.wr8(bda::kSeg, bda::kRows, std::uint8_t(rows - 1));
    // For 50 rows of 80 columns this is 8000 + 256 = 8256 bytes, so pages above 0 start elsewhere
    // than before the font was loaded.
    m_.wr16(bda::kSeg, bda::kPageSize, std::uint16_t(rows * cols * 2 + 256));
    const int bottom = height >= 14 ? height - 2 : height - 1;
    m_.wr8(bda::kSeg, bda::kCursorShape, std::uint8_t(bottom));
    m_.wr8(bda::kSeg, bda::kCursorShape + 1, std::uint8_t(bottom - 1));
}

// Stores the position as given, even off the screen; the column is cut to its low byte so that it
// can't spill into the row.
void VideoBios::set_cursor(int page, int row, int col) {
    m_.wr16(bda::kSeg, std::uint16_t(bda::kCursorPos + 2 * (page & 7)),
            std::uint16_t((row << 8) | (col & 0xFF)));
}

void VideoBios::scroll(bool up, int lines, int top, int left, int bottom, int right, std::uint8_t attr,
                       int page) {
    const int cols = columns(), nrows = rows();
    right = std::min(right, cols - 1);
    bottom = std::min(bottom, nrows - 1);
    // A window wholly off the screen, or with its corners reversed, is left untouched.
    if (top > bottom || left > right) return;
    const int height = bottom - top + 1;
    // A scroll by the full height or more also clears: the copy loops below then find no row to
    // move, and every row of the window is blanked.
    if (lines <= 0 || lines > height) lines = height;  // 0: clear the window
    auto copy_row = [&](int dst, int src) {
        for (int c = left; c <= right; ++c) {
            std::uint32_t d = cell_address(page, dst, c), s = cell_address(page, src, c);
            set_text_byte(d, text_byte(s));
            set_text_byte(d + 1, text_byte(s + 1));
        }
    };
    auto blank_row = [&](int row) {
        for (int c = left; c <= right; ++c) {
            std::uint32_t d = cell_address(page, row, c);
            set_text_byte(d, 0x20);
            set_text_byte(d + 1, attr);
        }
    };
    if (up) {
        // Copying runs from the top down so that a source row is read before it is overwritten. In
        // a window of rows 0 to 24 scrolled by 1, rows 1 to 24 move to 0 to 23 and row 24 is
        // blanked.
        for (int r = top; r + lines <= bottom; ++r) copy_row(r, r + lines);
        for (int r = bottom - lines + 1; r <= bottom; ++r) blank_row(r);
    } else {
        // Scrolling down needs the opposite order, from the bottom up, for the same reason.
        for (int r = bottom; r - lines >= top; --r) copy_row(r, r - lines);
        for (int r = top; r < top + lines; ++r) blank_row(r);
    }
}

// Repeats a character from the cursor without moving it. The run crosses row ends and stops at the
// end of the screen: from row 24, column 78 of 80 by 25, position 1998 of 2000, at most two cells
// are written.
void VideoBios::write_cells(std::uint8_t ch, std::uint8_t attr, bool with_attr, int count, int page) {
    auto [row, col] = cursor(page);
    const int cols = columns(), total = cols * rows();
    int pos = row * cols + col;
    for (int i = 0; i < count && pos < total; ++i, ++pos) {
        std::uint32_t a = cell_address(page, 0, 0) + std::uint32_t(pos) * 2;
        set_text_byte(a, ch);
        if (with_attr) set_text_byte(a + 1, attr);
    }
}

void VideoBios::teletype(std::uint8_t ch, int page) {
    auto [row, col] = cursor(page);
    const int cols = columns(), nrows = rows();
    switch (ch) {
    case 0x07:
        return;  // bell
    case 0x08:
        if (col > 0) --col;
        break;
    case 0x0A:
        ++row;
        break;
    case 0x0D:
        col = 0;
        break;
    default: {
        // Only the character is written; the cell keeps its attribute.
        set_text_byte(cell_address(page, row, col), ch);
        if (++col >= cols) {
            col = 0;
            ++row;
        }
        break;
    }
    }
    // Reached by a line feed on the last row or by wrapping past its last column.
    if (row >= nrows) {
        // New lines take the attribute of the cell at the cursor.
        std::uint8_t attr = cell(nrows - 1, col, page).attr;
        scroll(true, 1, 0, 0, nrows - 1, cols - 1, attr, page);
        row = nrows - 1;
    }
    set_cursor(page, row, col);
}

// Function 13h: CX characters from ES:BP (with attributes after each when
// AL bit 1) at DH, DL of page BH; the cursor ends after the string only
// when AL bit 0 is set.
void VideoBios::write_string(const Regs& r) {
    const int page = r.bh;
    auto saved = cursor(page);
    set_cursor(page, r.dh, r.dl);
    const bool attrs = (r.al & 0x02) != 0;
    std::uint32_t src = linear(r.es, r.bp);
    for (int i = 0; i < r.cx; ++i) {
        // CX counts characters, not bytes: with attributes, CX = 3 reads six bytes. The attribute
        // is read before the control codes are tested, so the source stays in step even though
        // they don't use it.
        std::uint8_t ch = m_.read8(src++);
        std::uint8_t attr = r.bl;
        if (attrs) attr = m_.read8(src++);
        if (ch == 0x07 || ch == 0x08 || ch == 0x0A || ch == 0x0D) {
            teletype(ch, page);
            continue;
        }
        auto [row, col] = cursor(page);
        std::uint32_t a = cell_address(page, row, col);
        // Written here rather than by teletype, which would leave the old attribute.
        set_text_byte(a, ch);
        set_text_byte(a + 1, attr);
        teletype_advance(page);
    }
    if (!(r.al & 0x01)) set_cursor(page, saved.first, saved.second);
}

Step VideoBios::int10(ServiceCall& c) {
    if (ext_ && ext_->handle(c)) return Step::done();
    Regs& r = c.regs();
    switch (r.ah) {
    case 0x00:
        // Bit 7 of AL asks to keep the screen: 83h sets mode 3 without clearing. Graphics modes
        // are ignored here.
        if (is_text(r.al & 0x7F)) set_text_mode(std::uint8_t(r.al & 0x7F), (r.al & 0x80) != 0);
        break;
    case 0x01:
        m_.wr8(bda::kSeg, bda::kCursorShape, r.cl);
        m_.wr8(bda::kSeg, bda::kCursorShape + 1, r.ch);
        break;
    case 0x02:
        set_cursor(r.bh, r.dh, r.dl);
        break;
    case 0x03: {
        auto [row, col] = cursor(r.bh);
        r.dh = std::uint8_t(row);
        r.dl = std::uint8_t(col);
        r.cl = m_.rd8(bda::kSeg, bda::kCursorShape);
        r.ch = m_.rd8(bda::kSeg, bda::kCursorShape + 1);
        break;
    }
    case 0x05:
        if (r.al < 8) {
            m_.wr8(bda::kSeg, bda::kActivePage, r.al);
            // The page's start follows from the current page size: page 2 of 4096 bytes starts at
            // 8192.
            m_.wr16(bda::kSeg, bda::kPageStart, std::uint16_t(r.al * m_.rd16(bda::kSeg, bda::kPageSize)));
        }
        break;
    case 0x06:
    case 0x07:
        if (text_mode()) scroll(r.ah == 0x06, r.al, r.ch, r.cl, r.dh, r.dl, r.bh, active_page());
        break;
    case 0x08:
        if (text_mode()) {
            auto [row, col] = cursor(r.bh);
            Cell k = cell(row, col, r.bh);
            r.al = k.ch;
            r.ah = k.attr;
        }
        break;
    case 0x09:
    case 0x0A:
        if (text_mode()) write_cells(r.al, r.bl, r.ah == 0x09, r.cx, r.bh);
        break;
    case 0x0E:
        // Teletype output goes to the active page, whatever page BH names.
        if (text_mode()) teletype(r.al, active_page());
        break;
    case 0x0F:
        r.al = mode();
        r.ah = std::uint8_t(columns());
        r.bh = active_page();
        break;
    case 0x11:
        if (r.al == 0x11 || r.al == 0x12 || r.al == 0x14) {
            if (text_mode()) load_text_font(r.al == 0x11 ? 14 : r.al == 0x12 ? 8 : 16);
        } else if (r.al == 0x30) {
            r.cx = m_.rd8(bda::kSeg, bda::kCharHeight);
            r.dl = std::uint8_t(rows() - 1);
        }
        break;
    case 0x12:
        if (r.bl == 0x10) {
            r.bh = mono_ ? 1 : 0;
            r.bl = 3;
            r.cx = mono_ ? 0x000B : 0x0009;
        }
        break;
    case 0x13:
        if (text_mode()) write_string(r);
        break;
    case 0x1A:
        if (r.al == 0x00) {
            // AL returning 1Ah is how a caller learns that this function is supported.
            r.al = 0x1A;
            r.bl = mono_ ? 0x07 : 0x08;
            r.bh = 0;
        }
        break;
    default:
        break;
    }
    return Step::done();
}

// The cursor step of teletype alone, for a cell write_string has already filled: it wraps at the
// last column and scrolls at the last row.
void VideoBios::teletype_advance(int page) {
    auto [row, col] = cursor(page);
    const int cols = columns(), nrows = rows();
    if (++col >= cols) {
        col = 0;
        ++row;
    }
    if (row >= nrows) {
        // Taken before the scroll, while the bottom row still holds its old cells.
        std::uint8_t attr = cell(nrows - 1, 0, page).attr;
        scroll(true, 1, 0, 0, nrows - 1, cols - 1, attr, page);
        row = nrows - 1;
    }
    set_cursor(page, row, col);
}

}  // namespace emu
