#include "emu/terminal/palette.h"

namespace emu::terminal {

namespace {

// The adapter orders its colours blue, green, red by bit; the terminal's
// basic colours order them red, green, blue.
constexpr int kBasic[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// The adapter's shades (00h, 55h, AAh, FFh per channel, brown with half
// green) at their nearest places in the 256-colour palette: the 6 x 6 x 6
// cube from 16 up (levels 0, 95, 135, 175, 215, 255) and the greys from 232.
constexpr int kFull[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};

}  // namespace

ColourDepth depth_for(int terminal_colours) {
    if (terminal_colours >= 256) return ColourDepth::Full;
    if (terminal_colours >= 16) return ColourDepth::Sixteen;
    if (terminal_colours >= 8) return ColourDepth::Eight;
    return ColourDepth::None;
}

int terminal_colour(int adapter_colour, ColourDepth depth) {
    adapter_colour &= 15;
    switch (depth) {
    case ColourDepth::Full:
        return kFull[adapter_colour];
    case ColourDepth::Sixteen:
        return kBasic[adapter_colour];
    case ColourDepth::Eight:
        return kBasic[adapter_colour & 7];
    case ColourDepth::None:
        break;
    }
    return 0;
}

Look look_of(std::uint8_t attr, ColourDepth depth, bool mono_adapter) {
    Look l;
    l.blink = (attr & 0x80) != 0;
    if (mono_adapter) {
        // 00h, 08h, 80h, 88h show nothing; 70h (with any intensity) is
        // reverse video; foreground 1 underlines; bit 3 is intensity.
        const std::uint8_t fg = attr & 0x07, bg = (attr >> 4) & 0x07;
        const bool bright = (attr & 0x08) != 0;
        if (fg == 0 && bg == 0) {
            l.fg = l.bg = 0;
            l.hidden = true;
        } else if (fg == 0 && bg == 7) {
            l.fg = 0;
            l.bg = 7;
        } else {
            l.fg = bright ? 15 : 7;
            l.bg = 0;
            l.underline = fg == 1;
        }
        if (depth == ColourDepth::None) {
            l.reverse = l.bg == 7;
            l.bold = bright && !l.reverse;
        } else if (depth == ColourDepth::Eight) {
            l.bold = l.fg == 15;
        }
        return l;
    }
    l.fg = attr & 0x0F;
    l.bg = (attr >> 4) & 0x07;
    l.hidden = l.fg == l.bg;
    switch (depth) {
    case ColourDepth::Full:
    case ColourDepth::Sixteen:
        break;
    case ColourDepth::Eight:
        l.bold = l.fg >= 8;
        break;
    case ColourDepth::None:
        // Light on dark reads as normal text, anything on a lighter
        // background as reverse video.
        l.reverse = l.bg > (l.fg & 7);
        l.bold = l.fg >= 8;
        break;
    }
    return l;
}

}  // namespace emu::terminal
