#include "emu/video/graphics_bios.h"

#include <algorithm>

#include "emu/video/vga_dac.h"

namespace emu {

namespace {
constexpr std::uint16_t kBda = 0x40;
constexpr std::uint16_t kBdaMode = 0x49;
constexpr std::uint16_t kBdaCharHeight = 0x85;
constexpr std::uint16_t kBdaPageStart = 0x4E;
}  // namespace

GraphicsBios::GraphicsBios(Machine& m, VgaDac& dac) : m_(m), dac_(dac), fb_(m.raw_memory()) {}

void GraphicsBios::power_on() { fb_.set_mode(nullptr); }

// The data area is the truth about the mode: a text mode set by the text
// BIOS ends the graphics mode here too.
void GraphicsBios::sync() {
    const GraphicsMode* g = graphics_mode(m_.rd8(kBda, kBdaMode));
    if (g != fb_.mode()) fb_.set_mode(g, true);
}

const GraphicsMode* GraphicsBios::mode() {
    sync();
    return fb_.mode();
}

void GraphicsBios::set_mode(const GraphicsMode& g, bool keep) {
    fb_.set_mode(&g, keep);
    m_.video().set_mode_data(g.number, g.columns, g.rows, g.page_bytes);
    m_.wr8(kBda, kBdaCharHeight, std::uint8_t(g.char_height));
    dac_.load_defaults();
}

bool GraphicsBios::handle(ServiceCall& c) {
    try {
        return answer(c);
    } catch (const FontError& e) {
        m_.raise_fault(Fault::Kind::Service, e.what());
        return true;
    }
}

bool GraphicsBios::answer(ServiceCall& c) {
    Regs& r = c.regs();
    if (r.ah == 0x10) {
        dac_function(c);
        return true;
    }
    if (r.ah == 0x00) {
        const GraphicsMode* g = graphics_mode(r.al & 0x7F);
        if (!g) {
            fb_.set_mode(nullptr);
            return false;  // a text mode
        }
        // The monochrome adapter has no graphics modes: nothing changes.
        if (!m_.video().mono()) set_mode(*g, (r.al & 0x80) != 0);
        return true;
    }
    sync();
    if (!fb_.mode()) return false;
    const GraphicsMode& g = *fb_.mode();
    VideoBios& v = m_.video();
    switch (r.ah) {
    case 0x06:
    case 0x07:
        fb_.scroll(r.ah == 0x06, r.al, r.ch, r.cl, r.dh, r.dl, r.bh);
        return true;
    case 0x08: {
        auto [row, col] = v.cursor(0);
        int ch = fb_.read_char(row, col);
        r.al = ch < 0 ? 0 : std::uint8_t(ch);
        r.ah = 0;
        return true;
    }
    case 0x09:
    case 0x0A: {
        // The character goes into CX cells from the cursor on, which stays.
        auto [row, col] = v.cursor(0);
        for (int i = 0; i < r.cx && row < g.rows; ++i) {
            fb_.draw_char(row, col, r.al, r.bl);
            if (++col >= g.columns) col = 0, ++row;
        }
        return true;
    }
    case 0x0C:
        fb_.write_pixel(r.cx, r.dx, r.al);
        return true;
    case 0x0D:
        r.al = fb_.pixel(r.cx, r.dx);
        return true;
    case 0x0E:
        teletype(r.al, r.bl);
        return true;
    case 0x13:
        write_string(c);
        return true;
    default:
        return false;
    }
}

// Next cell; past the last column to the next row; past the last row the
// screen moves up one row.
void GraphicsBios::advance_cursor(int& row, int& col) {
    const GraphicsMode& g = *fb_.mode();
    if (++col < g.columns) return;
    col = 0;
    if (++row < g.rows) return;
    row = g.rows - 1;
    fb_.scroll(true, 1, 0, 0, g.rows - 1, g.columns - 1, 0);
}

void GraphicsBios::teletype(std::uint8_t ch, std::uint8_t colour) {
    const GraphicsMode& g = *fb_.mode();
    VideoBios& v = m_.video();
    auto [row, col] = v.cursor(0);
    switch (ch) {
    case 0x07:
        return;
    case 0x08:
        if (col > 0) --col;
        break;
    case 0x0D:
        col = 0;
        break;
    case 0x0A:
        if (++row >= g.rows) {
            row = g.rows - 1;
            fb_.scroll(true, 1, 0, 0, g.rows - 1, g.columns - 1, 0);
        }
        break;
    default:
        fb_.draw_char(row, col, ch, colour);
        advance_cursor(row, col);
        break;
    }
    v.set_cursor(0, row, col);
}

// AL bit 0: the cursor ends after the string; bit 1: character and colour
// pairs. BL the colour, CX the count, DH/DL where, ES:BP the string.
void GraphicsBios::write_string(ServiceCall& c) {
    Regs& r = c.regs();
    VideoBios& v = m_.video();
    const auto saved = v.cursor(0);
    const bool pairs = (r.al & 0x02) != 0;
    v.set_cursor(0, r.dh, r.dl);
    std::uint32_t src = linear(r.es, r.bp);
    for (int i = 0; i < r.cx; ++i) {
        std::uint8_t ch = m_.read8(src++);
        std::uint8_t colour = r.bl;
        if (pairs) colour = m_.read8(src++);
        teletype(ch, colour);
    }
    if (!(r.al & 0x01)) v.set_cursor(0, saved.first, saved.second);
}

// AX=1010h one entry (BX, DH red, CH green, CL blue), 1012h a block from
// ES:DX (BX first, CX entries), 1015h and 1017h read them back. The other
// subfunctions (the EGA palette registers) change nothing here.
void GraphicsBios::dac_function(ServiceCall& c) {
    Regs& r = c.regs();
    switch (r.al) {
    case 0x10:
        dac_.set(r.bx, r.dh, r.ch, r.cl);
        break;
    case 0x12:
        for (int i = 0; i < r.cx; ++i) {
            std::uint32_t a = linear(r.es, std::uint16_t(r.dx + 3 * i));
            dac_.set(r.bx + i, m_.read8(a), m_.read8(a + 1), m_.read8(a + 2));
        }
        break;
    case 0x15: {
        auto e = dac_.get(r.bx);
        r.dh = e[0], r.ch = e[1], r.cl = e[2];
        break;
    }
    case 0x17:
        for (int i = 0; i < r.cx; ++i) {
            auto e = dac_.get(r.bx + i);
            std::uint32_t a = linear(r.es, std::uint16_t(r.dx + 3 * i));
            for (int k = 0; k < 3; ++k) m_.write8(a + std::uint32_t(k), e[std::size_t(k)]);
        }
        break;
    default:
        break;
    }
}

Image GraphicsBios::screen_image() {
    sync();
    if (const GraphicsMode* g = fb_.mode()) return render_picture(fb_.picture(), *g, dac_.palette());
    // What the adapter shows, in the cells of the font the BIOS loaded last
    // (8 lines for 43 or 50 rows): the mode's columns and the rows of the
    // data area as far as the scan lines hold them, whatever else a
    // program wrote there.
    VideoBios& v = m_.video();
    const Font& f = font(m_.rd8(kBda, kBdaCharHeight));
    const int cols = v.mode() <= 1 ? 40 : 80, rows = std::min(v.rows(), v.scan_lines() / f.height);
    std::uint32_t base = linear(v.text_segment(), m_.rd16(kBda, kBdaPageStart));
    std::vector<std::uint8_t> cells(std::size_t(cols) * rows * 2);
    m_.read_linear(base, cells.data(), cells.size());
    return render_text(cells.data(), cols, rows, v.mode() == 7, f);
}

bool GraphicsBios::screenshot(const std::string& path, std::string* error) {
    try {
        return write_png(screen_image(), path, error);
    } catch (const FontError& e) {
        if (error) *error = e.what();
        return false;
    }
}

}  // namespace emu
