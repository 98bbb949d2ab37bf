#include "emu/terminal/graphics_text.h"

namespace emu::terminal {

std::string GraphicsText::read_row(const Framebuffer& fb, int row) {
    const GraphicsMode* mode = fb.mode();
    if (!mode) {
        have_base_ = false;
        return {};
    }
    if (mode->number != mode_) {
        mode_ = mode->number;
        have_base_ = false;
    }
    Picture now = fb.picture();
    if (!have_base_) {
        base_ = now;
        have_base_ = true;
    }
    std::string text(std::size_t(mode->columns), ' ');
    bool against_base = false;
    for (int col = 0; col < mode->columns; ++col) {
        int over = fb.read_char(row, col, &base_);
        // A cell filled all over (the block character's shape) is the
        // picture changing, not text.
        if (over > ' ' && over < 0x100 && over != 0xDB) {
            text[std::size_t(col)] = char(over);
            against_base = true;
            continue;
        }
        int plain = fb.read_char(row, col, nullptr);
        if (plain > ' ' && plain < 0x100) text[std::size_t(col)] = char(plain);
    }
    if (!against_base) base_ = std::move(now);
    return text;
}

}  // namespace emu::terminal
