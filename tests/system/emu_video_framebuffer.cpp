// The graphics modes' picture on its own: where pixels lie, the
// exclusive-or rule of the BIOS's colours, characters drawn with the code
// page 437 font and read back, screenshots as PNG files.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "emu/video/font.h"
#include "emu/video/framebuffer.h"
#include "emu/video/image.h"

namespace {

// Tests that loop over this list treat 0x13 apart, by a branch or a skip, since that mode takes
// bit 7 as part of the colour.
constexpr std::uint8_t kModes[] = {0x04, 0x05, 0x06, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13};

// Flat memory of 0x110000 bytes, 1 MiB and 64 KiB, with a framebuffer over it and no machine
// around them. fb is built from memory.data(), so memory must be declared first and must not be
// resized afterwards.
struct Screen {
    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(0x110000, 0);
    emu::Framebuffer fb{memory.data()};
    explicit Screen(std::uint8_t mode) { fb.set_mode(emu::graphics_mode(mode)); }
    // A picture with something in every cell.
    void paint() {
        // The colour changes every 3 pixels across and every 2 lines down, so a cell 8 pixels wide
        // holds more than one. In mode 12h pixel (3, 0) gets (1 + 0) % 16 = 1, which the PNG test
        // relies on. The remainder stays below the mode's colour count, so even 256 colours fit
        // the byte.
        const auto* m = fb.mode();
        for (int y = 0; y < m->height; ++y)
            for (int x = 0; x < m->width; ++x)
                fb.set_pixel(x, y, std::uint8_t((x / 3 + y / 2) % m->colours()));
    }
};

}  // namespace

TEST(GraphicsModes, SizesCellsAndColours) {
    struct Expect {
        std::uint8_t mode;
        int width, height, columns, rows, colours;
    };
    const Expect table[] = {
        {0x04, 320, 200, 40, 25, 4},  {0x05, 320, 200, 40, 25, 4},   {0x06, 640, 200, 80, 25, 2},
        {0x0D, 320, 200, 40, 25, 16}, {0x0E, 640, 200, 80, 25, 16},  {0x10, 640, 350, 80, 25, 16},
        {0x12, 640, 480, 80, 30, 16}, {0x13, 320, 200, 40, 25, 256}, {0x0F, 640, 350, 80, 25, 2},
        {0x11, 640, 480, 80, 30, 2},
    };
    for (const Expect& e : table) {
        const emu::GraphicsMode* m = emu::graphics_mode(e.mode);
        ASSERT_NE(m, nullptr) << int(e.mode);
        EXPECT_EQ(m->width, e.width);
        EXPECT_EQ(m->height, e.height);
        EXPECT_EQ(m->columns, e.columns);
        EXPECT_EQ(m->rows, e.rows);
        EXPECT_EQ(m->colours(), e.colours);
        // The character rows must fill the height with no line left over: 25 * 14 = 350, 30 * 16 =
        // 480, 25 * 8 = 200.
        EXPECT_EQ(m->rows * m->char_height, e.height == 350 ? 350 : e.height == 480 ? 480 : 200);
    }
    for (std::uint8_t text : {0x00, 0x03, 0x07, 0x01}) EXPECT_EQ(emu::graphics_mode(text), nullptr);
}

TEST(GraphicsModes, PixelsLieWhereTheAdaptersKeepThem) {
    // CGA modes: even lines from B800:0000, odd ones from B800:2000, 80
    // bytes a line, leftmost pixel in the high bits; mode 13h one byte a
    // pixel from A000:0000.
    Screen m4(0x04);
    m4.fb.set_pixel(5, 3, 2);
    EXPECT_EQ(m4.memory[0xB8000 + 0x2000 + 80 + 1], 0x02 << 4);
    Screen m6(0x06);
    m6.fb.set_pixel(9, 2, 1);
    EXPECT_EQ(m6.memory[0xB8000 + 80 + 1], 0x40);
    Screen m13(0x13);
    // 2 * 320 + 10 = 650.
    m13.fb.set_pixel(10, 2, 0xAB);
    EXPECT_EQ(m13.memory[0xA0000 + 650], 0xAB);
    // Modes 0Fh and 11h: one bit a pixel from A000:0000, 80 bytes a line.
    for (std::uint8_t mode : {0x0F, 0x11}) {
        Screen m(mode);
        m.fb.set_pixel(9, 2, 1);
        EXPECT_EQ(m.memory[0xA0000 + 160 + 1], 0x40) << int(mode);
        // Stored straight into memory: the last byte of the last line, whose lowest bit is x 639.
        // pixel() has to find it there without any set_pixel call.
        m.memory[0xA0000 + 80 * (m.fb.mode()->height - 1) + 79] = 0x01;
        EXPECT_EQ(m.fb.pixel(639, m.fb.mode()->height - 1), 1) << int(mode);
    }
    // A program's own stores are pixels too.
    m13.memory[0xA0000 + 320 * 199 + 319] = 0x42;
    EXPECT_EQ(m13.fb.pixel(319, 199), 0x42);
}

TEST(GraphicsModes, BitSevenCombinesByExclusiveOrExceptInMode13h) {
    for (std::uint8_t mode : kModes) {
        Screen s(mode);
        // The highest colour is also the mask of a pixel's bits: 3, 15 or 1, and 255 in mode 13h.
        const int top = s.fb.mode()->colours() - 1;
        s.fb.write_pixel(7, 7, std::uint8_t(1));
        // The first write had bit 7 clear and stored 1 plainly. This one combines: with 4 colours
        // 1 ^ 3 = 2, and the same write again gives 2 ^ 3 = 1, the value before.
        s.fb.write_pixel(7, 7, std::uint8_t(0x80 | top));
        if (mode == 0x13) {
            EXPECT_EQ(s.fb.pixel(7, 7), 0x80 | top) << "mode 13h takes the whole byte";
        } else {
            EXPECT_EQ(s.fb.pixel(7, 7), (1 ^ top) & top) << int(mode);
            s.fb.write_pixel(7, 7, std::uint8_t(0x80 | top));
            EXPECT_EQ(s.fb.pixel(7, 7), 1) << int(mode);
        }
    }
}

// Mode 6 draws a character's pixels whatever the colour's low bits; in
// modes 0Fh and 11h only bit 0 reaches the plane shown. Bit 7 combines by
// exclusive-or in all three.
TEST(GraphicsModes, TwoColourModesDrawCharactersByTheirColourRule) {
    struct Case {
        std::uint8_t mode, colour;
        bool shows;
    };
    const Case cases[] = {
        {0x06, 0x01, true}, {0x06, 0x02, true}, {0x06, 0x06, true},  {0x06, 0x70, true},
        {0x0F, 0x01, true}, {0x0F, 0x09, true}, {0x0F, 0x06, false}, {0x0F, 0x70, false},
        {0x11, 0x01, true}, {0x11, 0x0F, true}, {0x11, 0x06, false}, {0x11, 0x02, false},
    };
    for (const Case& k : cases) {
        Screen s(k.mode);
        // The first draw is plain, on an empty cell. The second has bit 7 set and cancels the same
        // pixels, and the third brings them back. A colour that does not reach the plane leaves
        // the cell blank through all three, so char_at reads a space each time.
        s.fb.draw_char(1, 2, 'A', k.colour);
        EXPECT_EQ(s.fb.char_at(1, 2), k.shows ? 'A' : ' ') << int(k.mode) << " colour " << int(k.colour);
        s.fb.draw_char(1, 2, 'A', std::uint8_t(0x80 | k.colour));
        EXPECT_EQ(s.fb.char_at(1, 2), ' ') << int(k.mode) << " colour " << int(k.colour);
        s.fb.draw_char(1, 2, 'A', std::uint8_t(0x80 | k.colour));
        EXPECT_EQ(s.fb.char_at(1, 2), k.shows ? 'A' : ' ') << int(k.mode) << " colour " << int(k.colour);
    }
}

TEST(GraphicsModes, ExclusiveOrTextTwiceLeavesThePictureAsItWas) {
    for (std::uint8_t mode : kModes) {
        if (mode == 0x13) continue;
        SCOPED_TRACE(int(mode));
        Screen s(mode);
        s.paint();
        const emu::Picture before = s.fb.picture();
        // 19 characters, drawn in columns 1 to 19. The comparison below takes columns 0 to 20, so
        // it also shows that the cells on either side were left alone.
        const std::string text = "TAM-MIX function : ";
        const int row = 24;
        for (int pass = 0; pass < 2; ++pass) {
            for (std::size_t i = 0; i < text.size(); ++i)
                s.fb.draw_char(row, int(1 + i), std::uint8_t(text[i]), 0x8F);
            if (pass == 0) {
                EXPECT_NE(s.fb.picture(), before);
                // Given the earlier picture as a base, row_text reads the characters from what has
                // changed since. Without it the glyphs would be mixed with the painted colours
                // under them.
                EXPECT_EQ(s.fb.row_text(row, &before).substr(0, 21), " " + text + " ") << int(mode);
            }
        }
        EXPECT_EQ(s.fb.picture(), before) << int(mode);
    }
}

TEST(GraphicsModes, Mode13hOverwritesCellsAndTextReadsBackWithoutABase) {
    Screen s(0x13);
    s.paint();
    // The blank after \xBF also ends the hex escape: without it the digits that follow would be
    // taken into the escape.
    const std::string text = " Exit  \xDA\xC4\xBF 0123";
    for (std::size_t i = 0; i < text.size(); ++i)
        s.fb.draw_char(24, int(18 + i), std::uint8_t(text[i]), 0xEE);
    EXPECT_EQ(s.fb.row_text(24).substr(18, text.size()), text);
    // Column 18 holds the text's leading blank. The painted picture had 144 to 147 at these
    // pixels, so finding only 0 or 0xEE shows that the blank replaced what was under it.
    for (int y = 24 * 8; y < 200; ++y) {
        EXPECT_TRUE(s.fb.pixel(18 * 8, y) == 0 || s.fb.pixel(18 * 8, y) == 0xEE);
    }
    // The cell at the origin still holds the painted colours 0 to 5, which match no glyph in one
    // colour on a background. read_char reports that as -1 and char_at turns it into a question
    // mark.
    EXPECT_EQ(s.fb.read_char(0, 0), -1) << "a cell of the picture is no character";
    EXPECT_EQ(s.fb.char_at(0, 0), '?');
}

TEST(GraphicsModes, ScrollMovesCellRowsAndFills) {
    Screen s(0x12);
    s.fb.draw_char(5, 3, 'A', 0x0F);
    s.fb.draw_char(6, 3, 'B', 0x0E);
    // The arguments are direction (true is up), lines, top, left, bottom and right cell, then the
    // fill colour. Rows 29 and 79 as last row and column take in the whole 80 by 30 screen.
    s.fb.scroll(true, 1, 0, 0, 29, 79, 0);
    EXPECT_EQ(s.fb.char_at(4, 3), 'A');
    EXPECT_EQ(s.fb.char_at(5, 3), 'B');
    EXPECT_EQ(s.fb.char_at(6, 3), ' ');
    // Down by two takes 'A' from row 4 to row 6, and the two rows freed at the top are filled with
    // colour 1.
    s.fb.scroll(false, 2, 0, 0, 29, 79, 1);
    EXPECT_EQ(s.fb.char_at(6, 3), 'A');
    EXPECT_EQ(s.fb.pixel(0, 0), 1);
    s.fb.scroll(true, 0, 0, 0, 29, 79, 0);  // 0 lines: the window is blanked
    EXPECT_EQ(s.fb.picture().pixels, std::vector<std::uint8_t>(640 * 480, 0));
}

TEST(ConsoleFont, CodePage437ShapesAtEveryHeight) {
    for (int h : {8, 14, 16}) {
        const emu::Font& f = emu::font(h);
        EXPECT_EQ(f.height, h);
        const std::uint8_t* block = f.glyph(0xDB);
        // A glyph is one byte for each of its rows, eight pixels wide, so the full block is 0xFF
        // throughout.
        for (int r = 0; r < h; ++r) EXPECT_EQ(block[r], 0xFF) << h;
        const std::uint8_t* bar = f.glyph(0xB3);  // the vertical line runs through every row
        for (int r = 0; r < h; ++r) EXPECT_NE(bar[r], 0) << h;
        const std::uint8_t* blank = f.glyph(' ');
        for (int r = 0; r < h; ++r) EXPECT_EQ(blank[r], 0) << h;
    }
    EXPECT_THROW(emu::load_psf("/nonexistent/font.psf.gz"), emu::FontError);
    // A font in another code page's order is refused.
    EXPECT_THROW(emu::load_psf(std::string(emu::kConsoleFontDir) + "/lat9w-16.psf.gz"), emu::FontError);
}

// The two-colour modes in a screenshot: the whole picture, its pixels
// white on black.
TEST(Screenshot, TwoColourModesShowWhiteOnBlack) {
    for (std::uint8_t mode : {0x06, 0x0F, 0x11}) {
        Screen s(mode);
        s.fb.set_pixel(5, 7, 1);
        // The bottom right pixel shows that the image keeps the mode's full size, with no line cut
        // off or doubled.
        s.fb.set_pixel(639, s.fb.mode()->height - 1, 1);
        const emu::Image img = emu::render_picture(s.fb.picture(), *s.fb.mode(), emu::default_vga_palette());
        ASSERT_EQ(img.width, 640) << int(mode);
        ASSERT_EQ(img.height, s.fb.mode()->height) << int(mode);
        EXPECT_EQ(img.at(5, 7), (emu::Rgb{255, 255, 255})) << int(mode);
        EXPECT_EQ(img.at(639, img.height - 1), (emu::Rgb{255, 255, 255})) << int(mode);
        EXPECT_EQ(img.at(6, 7), (emu::Rgb{0, 0, 0})) << int(mode);
    }
}

TEST(Screenshot, PngOfTextAndGraphics) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() /
                         ("tam-shot-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::create_directories(dir);
    std::vector<std::uint8_t> cells(80 * 25 * 2, 0);
    cells[0] = 'A';
    cells[1] = 0x1E;  // yellow on blue
    emu::Image text = emu::render_text(cells.data(), 80, 25, false, emu::font(16));
    EXPECT_EQ(text.width, 640);
    EXPECT_EQ(text.height, 400);
    // The corner of the cell lies outside the 'A', so it shows the background: the attribute's
    // high nibble, 1, which is blue.
    EXPECT_EQ(text.at(0, 0), (emu::Rgb{0, 0, 170}));
    Screen s(0x12);
    s.paint();
    emu::Image g = emu::render_picture(s.fb.picture(), *s.fb.mode(), emu::default_vga_palette());
    // paint() gave this pixel colour 1.
    EXPECT_EQ(g.at(3, 0), emu::text_colours()[1]);

    for (const emu::Image* img : {&text, &g}) {
        // Both images go to the same name, so the second pass also needs write_png to replace an
        // existing file.
        const fs::path file = dir / "shot.png";
        std::string error;
        ASSERT_TRUE(emu::write_png(*img, file.string(), &error)) << error;
        png_image read{};
        // libpng's simplified API checks the version before it reads anything, so it must be set
        // first.
        read.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&read, file.c_str()));
        // Beginning the read fills in the file's own format. Setting RGB here, before
        // PNG_IMAGE_SIZE is worked out, makes the buffer three bytes a pixel, the layout compared
        // with img->rgb.
        read.format = PNG_FORMAT_RGB;
        std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(read));
        ASSERT_TRUE(png_image_finish_read(&read, nullptr, pixels.data(), 0, nullptr));
        EXPECT_EQ(int(read.width), img->width);
        EXPECT_EQ(int(read.height), img->height);
        EXPECT_EQ(pixels, img->rgb);
    }
    std::string error;
    // The folder does not exist, so the write has to fail and leave a message in error.
    EXPECT_FALSE(emu::write_png(text, (dir / "no-such-folder" / "x.png").string(), &error));
    EXPECT_FALSE(error.empty());
    fs::remove_all(dir);
}
