/*
 * Reads one row of a graphics screen cell by cell, leaving a blank for codes up to 32 or from 256
 * on.
 */
#include "emu/terminal/graphics_text.h"

namespace emu::terminal {

std::string readable_text(const Framebuffer& fb, int row) {
    const GraphicsMode* mode = fb.mode();
    if (!mode) return {};
    std::string text(std::size_t(mode->columns), ' ');
    for (int col = 0; col < mode->columns; ++col) {
        const int ch = fb.read_char(row, col, nullptr);
        if (ch > ' ' && ch < 0x100) text[std::size_t(col)] = char(ch);
    }
    return text;
}

}  // namespace emu::terminal
