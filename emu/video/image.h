// What the screen shows as an RGB image, and the image as a PNG file.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "emu/video/font.h"
#include "emu/video/framebuffer.h"

namespace emu {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};
using Palette = std::array<Rgb, 256>;

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // 3 bytes a pixel, row after row
    Rgb at(int x, int y) const {
        const std::uint8_t* p = &rgb[(std::size_t(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

// The sixteen colours of the colour text modes and of the 16-colour
// graphics modes.
const std::array<Rgb, 16>& text_colours();
// The 256-colour mode's colours after a mode set.
Palette default_vga_palette();

// A text screen: `cells` holds rows x columns character/attribute pairs.
// Colour screens show bit 7 of the attribute as blinking characters in
// their visible phase; monochrome screens show normal, bright, reverse,
// underlined and invisible cells as that adapter does.
Image render_text(const std::uint8_t* cells, int columns, int rows, bool mono, const Font& font);
// A graphics picture, each pixel through the mode's colours (`palette` for
// mode 13h).
Image render_picture(const Picture& picture, const GraphicsMode& mode, const Palette& palette);

// Writes an 8-bit RGB PNG. Returns false with a message on failure.
bool write_png(const Image& image, const std::string& path, std::string* error);

}  // namespace emu
