// The code page 437 character shapes the BIOS draws with in the graphics
// modes and the screenshots draw text screens with: 8 pixels wide, 8, 14 or
// 16 rows high. They are read at first use from the console fonts of the
// host (Debian package console-data): the 8x16 face as it is, the 8x14 face
// from it without its first and last rows (which hold only the lines of the
// box-drawing characters), and the 8x8 face from the first eight rows of the
// 8x9 one.
#pragma once
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace emu {

struct Font {
    int height = 16;
    std::array<std::uint8_t, 256 * 16> rows{};  // glyph c at c * 16, bit 7 leftmost
    const std::uint8_t* glyph(std::uint8_t c) const { return &rows[std::size_t(c) * 16]; }
};

class FontError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Where the console fonts are looked for.
constexpr const char* kConsoleFontDir = "/usr/share/consolefonts";

// 8, 14 or 16 (other heights give the nearest of them). Throws FontError
// when the font files are missing or not in code page 437 order.
const Font& font(int height);

// Reads one PSF (version 1 or 2) font of 256 or more 8-pixel-wide glyphs,
// gzip-compressed or not. When the file carries a Unicode table, the
// glyphs must be in code page 437 order (checked on characters whose
// position differs between the common code pages).
Font load_psf(const std::string& path);

}  // namespace emu
