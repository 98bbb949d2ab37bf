// The text on a row of a graphics screen as far as the pixels show it:
// cells of two colours, one of them in a character's shape. Text drawn on
// a picture does not read this way (see bios_text.h for that).
#pragma once
#include <string>

#include "emu/video/framebuffer.h"

namespace emu::terminal {

// The row's characters, blanks where none reads, as many as the mode has
// columns (none outside the graphics modes).
std::string readable_text(const Framebuffer& fb, int row);

}  // namespace emu::terminal
