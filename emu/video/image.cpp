/*
 * Turns screen contents into RGB pixels and writes them out as PNG with libpng. Text cells are
 * drawn with a font by render_text, and a Picture's colour numbers are translated by
 * render_picture. Both fill an Image with three bytes a pixel and no padding between rows, which
 * is the form write_png passes on row by row. The sixteen text colours also serve the planar modes
 * and the start of the default palette.
 */
#include "emu/video/image.h"

#include <png.h>

#include <cstdio>

namespace emu {

// The index is the attribute's colour number: bit 0 adds blue, bit 1 green, bit 2 red and bit 3
// brightness. Number 6 has its green halved, which makes it brown instead of dark yellow.
const std::array<Rgb, 16>& text_colours() {
    static const std::array<Rgb, 16> c{{
        {0, 0, 0},
        {0, 0, 170},
        {0, 170, 0},
        {0, 170, 170},
        {170, 0, 0},
        {170, 0, 170},
        {170, 85, 0},
        {170, 170, 170},
        {85, 85, 85},
        {85, 85, 255},
        {85, 255, 85},
        {85, 255, 255},
        {255, 85, 85},
        {255, 85, 255},
        {255, 255, 85},
        {255, 255, 255},
    }};
    return c;
}

namespace {
// Scales 0-63 to 0-255, rounding to the nearest: 63 gives 255 and 28 gives 113.
std::uint8_t dac8(int six_bit) { return std::uint8_t((six_bit * 255 + 31) / 63); }
}  // namespace

// The first sixteen are the text colours, then sixteen greys, then nine
// rings of 24 hues (three brightnesses, each at three saturations), then
// black.
Palette default_vga_palette() {
    Palette p{};
    for (int i = 0; i < 16; ++i) p[i] = text_colours()[i];
    static constexpr int kGreys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    for (int i = 0; i < 16; ++i) p[16 + i] = {dac8(kGreys[i]), dac8(kGreys[i]), dac8(kGreys[i])};
    int at = 32;
    // top is the strongest component of a ring in six-bit units. low is the weakest, and raising
    // it makes the ring paler: 0, 31 and 45 for top 63.
    for (int top : {63, 28, 16}) {
        for (int sat = 0; sat < 3; ++sat) {
            int low = sat == 0 ? 0 : sat == 1 ? top / 2 : top * 45 / 63;
            // Around the wheel: blue, magenta, red, yellow, green, cyan, in
            // four steps between each pair.
            auto mix = [&](int step) { return low + (top - low) * step / 4; };
            // Each segment starts on a pure corner and stops one step short of the next, so no
            // corner comes twice. In the first ring h = 5 is segment 1, step 1: red 63, green 0,
            // blue 63 * 3 / 4 = 47.
            for (int h = 0; h < 24; ++h) {
                int seg = h / 4, s = h % 4, r, g, b;
                switch (seg) {
                case 0:
                    r = mix(s), g = low, b = top;
                    break;  // blue to magenta
                case 1:
                    r = top, g = low, b = mix(4 - s);
                    break;  // magenta to red
                case 2:
                    r = top, g = mix(s), b = low;
                    break;  // red to yellow
                case 3:
                    r = mix(4 - s), g = top, b = low;
                    break;  // yellow to green
                case 4:
                    r = low, g = top, b = mix(s);
                    break;  // green to cyan
                default:
                    r = low, g = mix(4 - s), b = top;
                    break;  // cyan to blue
                }
                p[at++] = {dac8(r), dac8(g), dac8(b)};
            }
        }
    }
    return p;  // 248-255 stay black
}

// cells must hold columns * rows * 2 bytes, the character before its attribute.
Image render_text(const std::uint8_t* cells, int columns, int rows, bool mono, const Font& font) {
    Image img;
    const int ch = font.height;
    img.width = columns * 8;
    img.height = rows * ch;
    img.rgb.assign(std::size_t(img.width) * img.height * 3, 0);
    const auto& colours = text_colours();
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < columns; ++col) {
            std::uint8_t c = cells[(row * columns + col) * 2];
            std::uint8_t a = cells[(row * columns + col) * 2 + 1];
            Rgb fg, bg;
            bool underline = false;
            if (mono) {
                const Rgb normal{170, 170, 170}, bright{255, 255, 255}, black{0, 0, 0};
                // The mask leaves out bit 3 (bright) and bit 7 (blink), so 0xF0 is still reverse
                // and 0x08 still invisible. Attribute 0x01 is underlined, 0x09 underlined and
                // bright.
                if ((a & 0x77) == 0x70)
                    fg = black, bg = normal;  // reverse
                else if ((a & 0x77) == 0x00)
                    fg = black, bg = black;  // invisible
                else
                    fg = (a & 0x08) ? bright : normal, bg = black, underline = (a & 0x07) == 1;
            } else {
                fg = colours[a & 0x0F];
                // Bit 7 is kept out of the background, leaving eight colours: 0x9E is colour 14 on
                // colour 1.
                bg = colours[(a >> 4) & 0x07];
            }
            const std::uint8_t* g = font.glyph(c);
            for (int y = 0; y < ch; ++y)
                for (int x = 0; x < 8; ++x) {
                    bool on = (g[y] >> (7 - x)) & 1;
                    // The underline fills the bottom row of the cell across its full width, over
                    // the glyph's own pixels.
                    if (underline && y == ch - 1) on = true;
                    Rgb v = on ? fg : bg;
                    std::uint8_t* p = &img.rgb[((std::size_t(row) * ch + y) * img.width + col * 8 + x) * 3];
                    p[0] = v.r, p[1] = v.g, p[2] = v.b;
                }
        }
    return img;
}

Image render_picture(const Picture& picture, const GraphicsMode& mode, const Palette& palette) {
    Image img;
    img.width = picture.width;
    img.height = picture.height;
    img.rgb.resize(std::size_t(img.width) * img.height * 3);
    // The CGA modes' colours as the BIOS leaves them after the mode set.
    static const Rgb kCga4[4] = {{0, 0, 0}, {85, 255, 255}, {255, 85, 255}, {255, 255, 255}};
    // Differs from the mode 4 table only in colour 2, which is light red instead of magenta.
    static const Rgb kCga4Mode5[4] = {{0, 0, 0}, {85, 255, 255}, {255, 85, 85}, {255, 255, 255}};
    static const Rgb kCga2[2] = {{0, 0, 0}, {255, 255, 255}};
    // Picture and image both run row after row without gaps, so pixel i goes to bytes 3i to 3i + 2
    // and no coordinates are needed. The masks keep each index inside its small table; palette has
    // an entry for every byte value.
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        std::uint8_t v = picture.pixels[i];
        Rgb c;
        switch (mode.layout) {
        case GraphicsMode::Layout::Cga4:
            c = (mode.number == 5 ? kCga4Mode5 : kCga4)[v & 3];
            break;
        case GraphicsMode::Layout::Cga2:
        case GraphicsMode::Layout::Mono:
            c = kCga2[v & 1];
            break;
        case GraphicsMode::Layout::Planar:
            c = text_colours()[v & 15];
            break;
        case GraphicsMode::Layout::Linear:
            c = palette[v];
            break;
        }
        img.rgb[i * 3] = c.r, img.rgb[i * 3 + 1] = c.g, img.rgb[i * 3 + 2] = c.b;
    }
    return img;
}

bool write_png(const Image& image, const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    // Tested before the file is opened, so an empty image does not create or truncate one.
    if (image.width <= 0 || image.height <= 0) return fail("nothing to write");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return fail("cannot create " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        // Either pointer may be null here; libpng skips what was not created.
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return fail("out of memory for the PNG writer");
    }
    // libpng reports errors by jumping back to this point, where setjmp then returns nonzero. It
    // must be set before the first call that writes. png, info and f get their values before it,
    // so the cleanup can rely on them.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return fail("cannot write " + path);
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The rows must come between png_write_info and png_write_end, top row first. The cast only
    // drops const; libpng does not change the row.
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, const_cast<png_bytep>(&image.rgb[std::size_t(y) * image.width * 3]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only at the close, so a full disk can first show here and
    // the result counts as part of the write.
    bool ok = std::fclose(f) == 0;
    return ok ? true : fail("cannot write " + path);
}

}  // namespace emu
