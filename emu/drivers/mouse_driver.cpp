/*
 * Answers INT 33h for guest programs out of a Mouse object and feeds that object with the host's
 * movements and clicks. The driver option decides at construction whether a service is registered,
 * and reset() writes the vector itself for the two variants without one. Register values go in and
 * out through int33(), while the Mouse reaches the screen through the Screen methods at the end,
 * which read and write text cells by way of the video BIOS.
 */
#include "emu/drivers/mouse_driver.h"

#include <algorithm>

#include "emu/bios/video.h"
#include "emu/machine.h"
#include "emu/video/framebuffer.h"

namespace emu {

MouseDriver::MouseDriver(Machine& m, const MouseOptions& options) : m_(m), options_(options), mouse_(*this) {
    switch (options_.driver) {
    case MouseOptions::Driver::Installed:
        m.set_service(0x33, [this](ServiceCall& c) { return int33(c); });
        // The position and buttons, the press, release and motion counts.
        m.set_input_reads(
            0x33, [](const Regs& r) { return r.ax == 0x03 || r.ax == 0x05 || r.ax == 0x06 || r.ax == 0x0B; });
        break;
    case MouseOptions::Driver::IretOnly:
        // Looked up once here; reset() writes this offset into the vector each time.
        iret_ = m.rom().label("rom_iret");
        break;
    case MouseOptions::Driver::None:
        break;
    }
}

void MouseDriver::reset() {
    // The screen was cleared under a pointer that may have been shown.
    mouse_.forget_pointer();
    mouse_.reset();
    switch (options_.driver) {
    case MouseOptions::Driver::Installed:
        break;  // the service's vector is set by the machine
    case MouseOptions::Driver::IretOnly:
        m_.set_vector(0x33, FarPtr{iret_, kRomSegment});
        break;
    case MouseOptions::Driver::None:
        m_.set_vector(0x33, FarPtr{0, 0});
        break;
    }
}

// The option can raise the size but not lower it below kStateBytes, which is what function 17h
// reads back.
std::uint16_t MouseDriver::state_bytes() const { return std::max(options_.state_bytes, Mouse::kStateBytes); }

bool MouseDriver::attached() const {
    return options_.driver == MouseOptions::Driver::Installed && options_.has_mouse;
}

void MouseDriver::move(int x, int y) {
    if (attached()) mouse_.hw_move(x, y);
}
void MouseDriver::press(int button) {
    if (attached()) mouse_.hw_button(button, true);
}
void MouseDriver::release(int button) {
    if (attached()) mouse_.hw_button(button, false);
}
void MouseDriver::click(int button, int times) {
    for (int i = 0; i < times; ++i) {
        press(button);
        release(button);
    }
}

Step MouseDriver::int33(ServiceCall& c) {
    Regs& r = c.regs();
    switch (r.ax) {
    case 0x00:
        // Only this function tells the guest that no mouse is there (AX = 0). The others still
        // answer from mouse_, which gets no host input in that case because of attached().
        if (options_.has_mouse) {
            mouse_.reset();
            r.ax = 0xFFFF;
            r.bx = 2;
        } else {
            r.ax = 0;
            r.bx = 0;
        }
        break;
    case 0x01:
        mouse_.show();
        break;
    case 0x02:
        mouse_.hide();
        break;
    case 0x03: {
        auto p = mouse_.position();
        r.bx = mouse_.buttons();
        r.cx = std::uint16_t(p.x);
        r.dx = std::uint16_t(p.y);
        break;
    }
    case 0x04:
        // Coordinates are signed 16-bit values: CX = FFFFh means -1, not 65535.
        mouse_.move_to(std::int16_t(r.cx), std::int16_t(r.dx));
        break;
    case 0x05:
    case 0x06: {
        // AX still holds the function number here and BX the button asked for, so both must be
        // read before the results overwrite them.
        Mouse::Count n = r.ax == 0x05 ? mouse_.presses(r.bx) : mouse_.releases(r.bx);
        r.ax = mouse_.buttons();
        r.bx = n.count;
        r.cx = std::uint16_t(n.at.x);
        r.dx = std::uint16_t(n.at.y);
        break;
    }
    case 0x07:
        mouse_.limit_x(std::int16_t(r.cx), std::int16_t(r.dx));
        break;
    case 0x08:
        mouse_.limit_y(std::int16_t(r.cx), std::int16_t(r.dx));
        break;
    case 0x15:
        r.bx = state_bytes();
        break;
    case 0x16: {
        std::vector<std::uint8_t> s = mouse_.save_state();
        // Padded with zeros to the size function 15h reports, so the guest's whole buffer is
        // written. The offset wraps at 64 KiB within ES.
        s.resize(state_bytes(), 0);
        for (std::size_t i = 0; i < s.size(); ++i) m_.wr8(r.es, std::uint16_t(r.dx + i), s[i]);
        break;
    }
    case 0x17: {
        std::vector<std::uint8_t> s(Mouse::kStateBytes);
        for (std::size_t i = 0; i < s.size(); ++i) s[i] = m_.rd8(r.es, std::uint16_t(r.dx + i));
        mouse_.restore_state(s);
        break;
    }
    default:
        break;  // other functions: nothing, registers as they were
    }
    return Step::done();
}

// ---- the screen the pointer is drawn on -----------------------------------

bool MouseDriver::text_mode() const { return m_.video().text_mode(); }
// The clamp keeps the cell arithmetic within sensible bounds whatever the video BIOS reports.
int MouseDriver::columns() const { return std::clamp(m_.video().columns(), 1, 132); }
int MouseDriver::rows() const { return std::clamp(m_.video().rows(), 1, 60); }
int MouseDriver::mode() const { return m_.video().mode(); }

int MouseDriver::pixel_height() const {
    const GraphicsMode* g = graphics_mode(m_.video().mode());
    return g ? g->height : 200;
}

std::uint32_t MouseDriver::cell_address(int row, int col) const {
    // The word at 0040:004E is the offset of the active display page, so the pointer follows page
    // switches. With 80 columns, row 2, column 5 lies (2 * 80 + 5) * 2 = 330 bytes into the page.
    std::uint32_t page = m_.rd16(0x40, 0x4E);
    return page + std::uint32_t(row * columns() + col) * 2;
}

std::uint16_t MouseDriver::cell(int row, int col) const {
    std::uint32_t a = cell_address(row, col);
    const VideoBios& v = m_.video();
    // The character is the low byte and the attribute the high one; set_cell() splits them the
    // same way.
    return std::uint16_t(v.text_byte(a) | (v.text_byte(a + 1) << 8));
}

void MouseDriver::set_cell(int row, int col, std::uint16_t v) {
    std::uint32_t a = cell_address(row, col);
    m_.video().set_text_byte(a, std::uint8_t(v));
    m_.video().set_text_byte(a + 1, std::uint8_t(v >> 8));
}

}  // namespace emu
