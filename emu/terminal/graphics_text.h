// The text on a row of a graphics screen, for the terminal, which cannot
// show the picture. Text drawn on a plain background reads directly; text
// drawn by exclusive-or over a picture (the pop-up's function line) reads
// as the difference from the picture before it was drawn, so the reader
// keeps that picture: it follows the screen while the row shows no text
// against it and holds still while it does.
#pragma once
#include <string>

#include "emu/video/framebuffer.h"

namespace emu::terminal {

class GraphicsText {
public:
    // The row's characters (blanks where nothing reads), as many as the
    // mode has columns. Call once per look at the screen.
    std::string read_row(const Framebuffer& fb, int row);
    // Forget the picture (the mode changed).
    void forget() { have_base_ = false; }

private:
    Picture base_;
    bool have_base_ = false;
    int mode_ = -1;
};

}  // namespace emu::terminal
