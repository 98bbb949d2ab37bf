// How a cell's attribute byte looks on a terminal: the adapter's sixteen
// colours as the terminal's colour numbers, for the colours the terminal
// has, and the monochrome adapter's attributes as terminal attributes.
#pragma once
#include <cstdint>

namespace emu::terminal {

// What the terminal offers: no colours, the eight basic ones (bright
// foregrounds then come as bold), sixteen, or the 256-colour palette (in
// which the adapter's own shades are picked out).
enum class ColourDepth { None, Eight, Sixteen, Full };

ColourDepth depth_for(int terminal_colours);

struct Look {
    int fg = 7, bg = 0;  // the adapter's colour numbers 0-15 (bg 0-7)
    bool bold = false;   // only where colours cannot show intensity
    bool blink = false;
    bool underline = false;
    bool reverse = false;  // only without colours
    bool hidden = false;   // the character does not show (foreground = background)
};

// `mono_adapter`: the monochrome adapter, whose attributes mean
// underline, intensity and reverse video rather than colours.
Look look_of(std::uint8_t attr, ColourDepth depth, bool mono_adapter);

// The terminal colour number for one of the adapter's colours 0-15.
int terminal_colour(int adapter_colour, ColourDepth depth);

}  // namespace emu::terminal
