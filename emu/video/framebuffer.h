// The picture of the graphics modes: where each mode keeps its pixels, and
// the drawing the video BIOS does in them (pixels, characters, scrolling).
//
//   modes 4, 5  320 x 200, 4 colours, at B800h, even lines first, 2 bits a pixel
//   mode 6      640 x 200, 2 colours, at B800h the same way, 1 bit a pixel
//   mode 0Fh    640 x 350, 2 colours    at A000h, 80 bytes a line, 1 bit a
//   mode 11h    640 x 480, 2 colours    pixel: plane 0 (mode 0Fh's second
//                                       plane, blink and bright, is not kept)
//   mode 0Dh    320 x 200, 16 colours   four planes behind A000h, kept here
//   mode 0Eh    640 x 200, 16 colours   as one colour number a pixel and
//   mode 10h    640 x 350, 16 colours   reached through the BIOS
//   mode 12h    640 x 480, 16 colours
//   mode 13h    320 x 200, 256 colours, at A000h, one byte a pixel
//
// Characters are 8 pixels wide and 8 lines high (14 in modes 0Fh and 10h,
// 16 in modes 11h and 12h). Except in mode 13h, bit 7 of a colour makes the BIOS combine
// it with the picture by exclusive-or; in mode 13h the colour is the whole
// byte and a character overwrites its cell. In mode 6 the BIOS draws a
// character's pixels whatever the colour's other bits; in modes 0Fh and
// 11h, as in the planar modes, bit 0 is what reaches the plane shown.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "emu/video/font.h"

namespace emu {

struct GraphicsMode {
    enum class Layout { Cga4, Cga2, Mono, Planar, Linear };
    std::uint8_t number;
    int width, height;
    Layout layout;
    int columns, rows, char_height;
    std::uint16_t page_bytes;  // as the BIOS data area records it
    int colours() const;
    bool xor_colours() const { return layout != Layout::Linear; }
    // The colour number a character's pixels take for a BIOS colour.
    std::uint8_t ink(std::uint8_t colour) const;
};

// The graphics mode of that number, or nullptr.
const GraphicsMode* graphics_mode(std::uint8_t number);

// A copy of every pixel of the screen, for comparisons.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  // colour numbers, row after row
    std::uint8_t at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
    bool operator==(const Picture&) const = default;
};

class Framebuffer {
  public:
    // `memory` is the machine's memory (linear addresses).
    explicit Framebuffer(std::uint8_t* memory) : mem_(memory) {}

    // Enter a graphics mode (clearing its memory unless `keep`), or leave
    // the graphics modes with nullptr.
    void set_mode(const GraphicsMode* mode, bool keep = false);
    const GraphicsMode* mode() const { return mode_; }

    std::uint8_t pixel(int x, int y) const;
    void set_pixel(int x, int y, std::uint8_t colour);
    // INT 10h function 0Ch: bit 7 of the colour means exclusive-or, except
    // in mode 13h.
    void write_pixel(int x, int y, std::uint8_t colour);

    // One character in the cell at (row, col) with the BIOS's colour rule.
    void draw_char(int row, int col, std::uint8_t ch, std::uint8_t colour);
    // Scroll the cells of the window up (or down) by `lines` text rows,
    // filling with colour `fill`; 0 lines blanks the window.
    void scroll(bool up, int lines, int top, int left, int bottom, int right, std::uint8_t fill);

    Picture picture() const;
    // The character standing in a cell: its pixels take two values and the
    // ones of one value have a character's shape. With `base` (the picture
    // before the text was drawn), the cell's difference from `base` is read
    // instead, which finds characters drawn by exclusive-or over any
    // picture. A blank or unreadable cell gives ' '.
    std::uint8_t char_at(int row, int col, const Picture* base = nullptr) const;
    // The same, as the BIOS's read-character function wants it: -1 when no
    // character has the cell's shape.
    int read_char(int row, int col, const Picture* base = nullptr) const;
    std::string row_text(int row, const Picture* base = nullptr) const;

  private:
    std::uint32_t cga_byte(int x, int y) const;
    std::uint32_t mono_byte(int x, int y) const;
    const Font& font() const;
    std::uint8_t* mem_;
    const GraphicsMode* mode_ = nullptr;
    std::vector<std::uint8_t> planar_;  // the planar modes' pixels
};

}  // namespace emu
