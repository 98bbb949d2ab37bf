/*
 * Maps pixel coordinates onto the emulated screen memory and builds drawing, scrolling, snapshots
 * and text recognition on that. set_mode comes first: with no mode set, drawing does nothing and
 * reads give 0, blanks or empty results. CGA, mono and linear pixels live in the machine's own
 * memory, planar ones in planar_, a byte each. Characters, scrolling and snapshots go through
 * pixel and set_pixel, so they need no knowledge of the layout. Reading text runs the other way: a
 * cell's pixels become a glyph-shaped key, looked up in a map made from the font.
 */
#include "emu/video/framebuffer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <mutex>

namespace emu {

namespace {

using L = GraphicsMode::Layout;
constexpr std::uint32_t kCgaMemory = 0xB8000;
// Covers both line banks: even lines from offset 0, odd lines from 0x2000.
constexpr std::uint32_t kCgaBytes = 0x4000;
constexpr std::uint32_t kVgaMemory = 0xA0000;
constexpr std::uint32_t kVgaBytes = 0x10000;

// In each entry columns * 8 is the width and rows * char_height the height (25 * 14 = 350), so a
// cell within the text limits lies wholly on the screen.
constexpr GraphicsMode kModes[] = {
    {0x04, 320, 200, L::Cga4, 40, 25, 8, 0x4000},    {0x05, 320, 200, L::Cga4, 40, 25, 8, 0x4000},
    {0x06, 640, 200, L::Cga2, 80, 25, 8, 0x4000},    {0x0D, 320, 200, L::Planar, 40, 25, 8, 0x2000},
    {0x0F, 640, 350, L::Mono, 80, 25, 14, 0x8000},   {0x11, 640, 480, L::Mono, 80, 30, 16, 0xA000},
    {0x0E, 640, 200, L::Planar, 80, 25, 8, 0x4000},  {0x10, 640, 350, L::Planar, 80, 25, 14, 0x8000},
    {0x12, 640, 480, L::Planar, 80, 30, 16, 0xA000}, {0x13, 320, 200, L::Linear, 40, 25, 8, 0x0000},
};

// Shape of a glyph as a key: its rows, top to bottom.
using Shape = std::array<std::uint8_t, 16>;

// Characters by shape, for reading text back; the lowest code wins where
// two characters look alike.
const std::map<Shape, std::uint8_t>& shapes(const Font& f) {
    // The lock covers filling the cache. The returned reference is used after it is released,
    // which works because a filled map is not changed again and std::map keeps references valid
    // when other heights are added.
    static std::mutex lock;
    static std::map<int, std::map<Shape, std::uint8_t>> cache;
    std::lock_guard<std::mutex> g(lock);
    auto& m = cache[f.height];
    if (m.empty())
        for (int c = 0; c < 256; ++c) {
            // Rows past the font's height stay zero, as in the key read_char builds; otherwise 8
            // and 14 row glyphs would not match.
            Shape s{};
            std::memcpy(s.data(), f.glyph(std::uint8_t(c)), std::size_t(f.height));
            m.emplace(s, std::uint8_t(c));
        }
    return m;
}

}  // namespace

int GraphicsMode::colours() const {
    switch (layout) {
    case L::Cga4:
        return 4;
    case L::Cga2:
    case L::Mono:
        return 2;
    case L::Planar:
        return 16;
    case L::Linear:
        return 256;
    }
    return 2;
}

std::uint8_t GraphicsMode::ink(std::uint8_t colour) const {
    if (layout == L::Linear) return colour;
    // The 640 x 200 CGA mode stores the glyph's bits as they are.
    if (layout == L::Cga2) return 1;
    // colours() is a power of two here, so one less is a mask: in a 16-colour mode 0x8E becomes
    // 0x0E, without the exclusive-or bit.
    return std::uint8_t(colour & (colours() - 1));
}

// The pointer leads into a static table, so it stays valid and two pointers are equal exactly when
// the modes are.
const GraphicsMode* graphics_mode(std::uint8_t number) {
    for (const GraphicsMode& m : kModes)
        if (m.number == number) return &m;
    return nullptr;
}

const Font& Framebuffer::font() const { return emu::font(mode_ ? mode_->char_height : 8); }

// mode_ is set before font() is called because font() takes the character height from it.
void Framebuffer::set_mode(const GraphicsMode* mode, bool keep) {
    mode_ = mode;
    if (!mode) {
        // Dropping the pixels means a later planar mode starts black even with keep.
        planar_.clear();
        return;
    }
    font();  // a missing font shows at the mode change, not halfway through a string
    switch (mode->layout) {
    case L::Cga4:
    case L::Cga2:
        if (!keep) std::memset(mem_ + kCgaMemory, 0, kCgaBytes);
        break;
    case L::Linear:
    case L::Mono:
        if (!keep) std::memset(mem_ + kVgaMemory, 0, kVgaBytes);
        break;
    case L::Planar:
        // keep can hold only for a picture of the same size. Going from 320 x 200 to 640 x 350 the
        // old vector is too short for pixel's index, so it is replaced.
        if (!keep || planar_.size() != std::size_t(mode->width) * mode->height)
            planar_.assign(std::size_t(mode->width) * mode->height, 0);
        break;
    }
}

// Both CGA layouts use 80 bytes a line. With 2 bits a pixel, x = 5, y = 3 gives 0x2000 + 1 * 80 +
// 1, that is address 0xBA051. Callers check the range first.
std::uint32_t Framebuffer::cga_byte(int x, int y) const {
    int per_byte = mode_->layout == L::Cga4 ? 4 : 8;
    return kCgaMemory + std::uint32_t((y & 1) * 0x2000 + (y >> 1) * 80 + x / per_byte);
}

std::uint32_t Framebuffer::mono_byte(int x, int y) const {
    return kVgaMemory + std::uint32_t(y * 80 + x / 8);
}

// Coordinates off the screen read as 0. The leftmost pixel sits in the highest bits: in Cga4, x =
// 5 is shifted down by 4.
std::uint8_t Framebuffer::pixel(int x, int y) const {
    if (!mode_ || x < 0 || y < 0 || x >= mode_->width || y >= mode_->height) return 0;
    switch (mode_->layout) {
    case L::Cga4:
        return (mem_[cga_byte(x, y)] >> (6 - 2 * (x & 3))) & 3;
    case L::Cga2:
        return (mem_[cga_byte(x, y)] >> (7 - (x & 7))) & 1;
    case L::Mono:
        return (mem_[mono_byte(x, y)] >> (7 - (x & 7))) & 1;
    case L::Planar:
        return planar_[std::size_t(y) * mode_->width + x];
    case L::Linear:
        return mem_[kVgaMemory + std::uint32_t(y) * 320 + x];
    }
    return 0;
}

// Writes off the screen are dropped. Where pixels share a byte, only the target's bits are cleared
// and the colour is cut to their width, so neighbours survive: colour 2 at x = 1 in Cga4 turns
// 0xFF into 0xEF.
void Framebuffer::set_pixel(int x, int y, std::uint8_t colour) {
    if (!mode_ || x < 0 || y < 0 || x >= mode_->width || y >= mode_->height) return;
    switch (mode_->layout) {
    case L::Cga4: {
        std::uint8_t& b = mem_[cga_byte(x, y)];
        int shift = 6 - 2 * (x & 3);
        b = std::uint8_t((b & ~(3 << shift)) | ((colour & 3) << shift));
        break;
    }
    case L::Cga2: {
        std::uint8_t& b = mem_[cga_byte(x, y)];
        int shift = 7 - (x & 7);
        b = std::uint8_t((b & ~(1 << shift)) | ((colour & 1) << shift));
        break;
    }
    case L::Mono: {
        std::uint8_t& b = mem_[mono_byte(x, y)];
        int shift = 7 - (x & 7);
        b = std::uint8_t((b & ~(1 << shift)) | ((colour & 1) << shift));
        break;
    }
    case L::Planar:
        planar_[std::size_t(y) * mode_->width + x] = colour & 0x0F;
        break;
    case L::Linear:
        mem_[kVgaMemory + std::uint32_t(y) * 320 + x] = colour;
        break;
    }
}

void Framebuffer::write_pixel(int x, int y, std::uint8_t colour) {
    if (!mode_) return;
    if (!mode_->xor_colours()) {
        set_pixel(x, y, colour);
        return;
    }
    // The picture's value must be read before the write. Over a 1, colour 0x83 gives 0x82 and
    // stores 2; the same call again gives 1 back.
    if (colour & 0x80) colour = std::uint8_t(pixel(x, y) ^ colour);
    set_pixel(x, y, std::uint8_t(colour & 0x7F));
}

void Framebuffer::draw_char(int row, int col, std::uint8_t ch, std::uint8_t colour) {
    if (!mode_ || row < 0 || col < 0 || row >= mode_->rows || col >= mode_->columns) return;
    const Font& f = font();
    const std::uint8_t* g = f.glyph(ch);
    const int x0 = col * 8, y0 = row * mode_->char_height;
    const bool xored = mode_->xor_colours() && (colour & 0x80);
    // ink has lost bit 7 in the exclusive-or modes, so that bit must be tested on the raw colour.
    const std::uint8_t ink = mode_->ink(colour);
    for (int r = 0; r < mode_->char_height; ++r) {
        for (int b = 0; b < 8; ++b) {
            bool on = (g[r] >> (7 - b)) & 1;
            int x = x0 + b, y = y0 + r;
            if (xored) {
                // Only the glyph's own pixels change, so drawing the same character twice restores
                // the picture. The other branch overwrites the whole cell, background included.
                if (on) set_pixel(x, y, std::uint8_t(pixel(x, y) ^ ink));
            } else {
                set_pixel(x, y, on ? ink : 0);
            }
        }
    }
}

// The window is given in cells, with both ends included. Bottom and right are cut to the screen,
// and an empty window changes nothing.
void Framebuffer::scroll(bool up, int lines, int top, int left, int bottom, int right, std::uint8_t fill) {
    if (!mode_) return;
    bottom = std::min(bottom, mode_->rows - 1);
    right = std::min(right, mode_->columns - 1);
    if (top > bottom || left > right) return;
    const int height = bottom - top + 1;
    // With the full height neither copy loop runs and the blanking covers the whole window.
    if (lines <= 0 || lines > height) lines = height;
    const int ch = mode_->char_height;
    const int x0 = left * 8, x1 = (right + 1) * 8;
    auto copy_row = [&](int to, int from) {
        for (int y = 0; y < ch; ++y)
            for (int x = x0; x < x1; ++x) set_pixel(x, to * ch + y, pixel(x, from * ch + y));
    };
    auto blank_row = [&](int r) {
        for (int y = 0; y < ch; ++y)
            for (int x = x0; x < x1; ++x) set_pixel(x, r * ch + y, fill);
    };
    // Copying starts at the edge the text moves towards, so a source row is read before it is
    // overwritten. Down by 2 in rows 5 to 10 copies 8 to 10, 7 to 9, 6 to 8 and 5 to 7, then
    // blanks 5 and 6.
    if (up) {
        for (int r = top; r + lines <= bottom; ++r) copy_row(r, r + lines);
        for (int r = bottom - lines + 1; r <= bottom; ++r) blank_row(r);
    } else {
        for (int r = bottom; r - lines >= top; --r) copy_row(r, r - lines);
        for (int r = top; r < top + lines; ++r) blank_row(r);
    }
}

Picture Framebuffer::picture() const {
    Picture p;
    if (!mode_) return p;
    p.width = mode_->width;
    p.height = mode_->height;
    p.pixels.resize(std::size_t(p.width) * p.height);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) p.pixels[std::size_t(y) * p.width + x] = pixel(x, y);
    return p;
}

std::uint8_t Framebuffer::char_at(int row, int col, const Picture* base) const {
    int c = read_char(row, col, base);
    return c < 0 ? '?' : std::uint8_t(c);
}

// A place off the screen reads as a blank, not as -1.
int Framebuffer::read_char(int row, int col, const Picture* base) const {
    if (!mode_ || row < 0 || col < 0 || row >= mode_->rows || col >= mode_->columns) return ' ';
    const int ch = mode_->char_height, x0 = col * 8, y0 = row * ch;
    const auto& known = shapes(font());
    // Packs the pixels that the given test calls ink into a key, with bit 7 leftmost as in the
    // font.
    auto lookup = [&](auto&& ink) -> int {
        Shape s{};
        for (int r = 0; r < ch; ++r)
            for (int b = 0; b < 8; ++b)
                if (ink(x0 + b, y0 + r)) s[r] |= std::uint8_t(0x80 >> b);
        auto it = known.find(s);
        return it == known.end() ? -1 : it->second;
    };
    // A base of another size, or one given in mode 13h, is ignored and the cell is read by its two
    // values instead.
    if (base && mode_->xor_colours() && base->width == mode_->width && base->height == mode_->height) {
        bool any = false;
        for (int r = 0; r < ch && !any; ++r)
            for (int b = 0; b < 8; ++b) any |= pixel(x0 + b, y0 + r) != base->at(x0 + b, y0 + r);
        if (!any) return ' ';
        return lookup([&](int x, int y) { return pixel(x, y) != base->at(x, y); });
    }
    // Without a base: a cell of two values, one of them in a character's shape.
    std::map<std::uint8_t, int> values;
    for (int r = 0; r < ch; ++r)
        for (int b = 0; b < 8; ++b) ++values[pixel(x0 + b, y0 + r)];
    // A cell of one value is a blank whatever the value, so a solid block reads as a space too.
    if (values.size() == 1) return ' ';
    if (values.size() > 2) return -1;
    auto a = values.begin(), b = std::next(a);
    if (a->second > b->second) std::swap(a, b);  // the rarer value is the ink, first
    // Both values are tried because a dense glyph can have more ink than background: with 40
    // pixels of 15 and 24 of 0, 0 is tried first, then 15.
    for (std::uint8_t ink : {a->first, b->first}) {
        int c = lookup([&](int x, int y) { return pixel(x, y) == ink; });
        if (c >= 0) return c;
    }
    return -1;
}

// Gives one character per column with trailing blanks kept, and '?' where the cell could not be
// read.
std::string Framebuffer::row_text(int row, const Picture* base) const {
    std::string s;
    if (!mode_) return s;
    for (int c = 0; c < mode_->columns; ++c) s += char(char_at(row, c, base));
    return s;
}

}  // namespace emu
