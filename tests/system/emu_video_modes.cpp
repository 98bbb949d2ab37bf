// The graphics modes through the video BIOS, as GFXDEMO uses them: mode
// sets, pixels, and strings written by exclusive-or over a picture.
#include <gtest/gtest.h>

#include <string>

#include "emu/board.h"
#include "emu/testpc.h"

namespace {

// A machine with GFXDEMO.COM copied to it before it boots. Each start() is paired with a finish(),
// with the key presses the program waits for in between.
struct GfxPC {
    emu::TestPC pc;
    // Kept for the test to check, because the ASSERT macros return from their function and cannot
    // be used in a constructor.
    bool booted;
    std::uint64_t prompts = 0;
    explicit GfxPC(emu::MachineOptions o = {}) : pc(o) {
        pc.copy_program("GFXDEMO.COM");
        booted = pc.boot();
    }
    // Starts GFXDEMO and lets it draw; it then waits for a key.
    void start(const std::string& args) {
        // Counted before the command is typed, so that finish() accepts only a prompt that appears
        // after this run and not the one the command was typed at.
        prompts = pc.prompts();
        pc.type("GFXDEMO " + args);
        pc.press("Enter", 1500);
    }
    bool finish() {
        return pc.run_until([&] { return pc.at_prompt_since(prompts); }, 5000);
    }
};

}  // namespace

TEST(VideoModes, EveryGraphicsModeShowsTheTestPicture) {
    struct Case {
        std::uint8_t mode;
        // bright is the colour of the frame: the highest of the mode, except in mode 13h, where it
        // is 15 out of 256.
        int width, height, columns, rows, bright;
    };
    const Case cases[] = {
        {0x04, 320, 200, 40, 25, 3},  {0x05, 320, 200, 40, 25, 3},  {0x06, 640, 200, 80, 25, 1},
        {0x0D, 320, 200, 40, 25, 15}, {0x0E, 640, 200, 80, 25, 15}, {0x10, 640, 350, 80, 25, 15},
        {0x12, 640, 480, 80, 30, 15}, {0x13, 320, 200, 40, 25, 15}, {0x0F, 640, 350, 80, 25, 1},
        {0x11, 640, 480, 80, 30, 1},
    };
    // One machine runs all the modes in turn, so each pass must end back at the prompt in mode 3
    // before the next begins.
    GfxPC g;
    ASSERT_TRUE(g.booted);
    for (const Case& c : cases) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%X", c.mode);
        SCOPED_TRACE(hex);
        g.start(hex);
        EXPECT_EQ(g.pc.video_mode(), c.mode);
        // The BIOS data area keeps the column count at 40:4A and the number of the last row, one
        // less than the row count, at 40:84.
        EXPECT_EQ(g.pc.word(0x40, 0x4A), c.columns);
        EXPECT_EQ(g.pc.byte(0x40, 0x84) + 1, c.rows);
        emu::Picture p = g.pc.picture();
        ASSERT_EQ(p.width, c.width);
        ASSERT_EQ(p.height, c.height);
        // The frame round the screen in the brightest colour, the corner to
        // corner diagonal through the middle.
        EXPECT_EQ(p.at(c.width / 2, 0), c.bright);
        EXPECT_EQ(p.at(c.width - 1, c.height / 4), c.bright);
        EXPECT_NE(p.at(c.width / 2, (c.height - 1) / 2), 0);
        g.pc.press("Enter");
        ASSERT_TRUE(g.finish()) << g.pc.fault_report();
        EXPECT_EQ(g.pc.exit_status("GFXDEMO"), 0);
        EXPECT_EQ(g.pc.video_mode(), 3);
        // Text mode has no pixels, so an empty picture confirms that the graphics mode was left.
        EXPECT_TRUE(g.pc.picture().pixels.empty());
    }
}

TEST(VideoModes, AStringWrittenTwiceByExclusiveOrLeavesTheMode12hPictureAsItWas) {
    GfxPC g;
    ASSERT_TRUE(g.booted);
    g.start("12 X");
    const emu::Picture before = g.pc.picture();
    // Two empty pictures would compare equal and make the checks below pass without a graphics
    // mode.
    ASSERT_FALSE(before.pixels.empty());
    // The first Enter writes the string, the second writes it again, and the third ends the
    // program.
    g.pc.press("Enter", 200);
    EXPECT_NE(g.pc.picture(), before);
    // The string's 20 characters fill columns 1 to 20; the blanks at 0 and 21 are untouched cells,
    // which read as spaces against the base. The cursor therefore stops at column 21.
    EXPECT_EQ(g.pc.screen_row(24, &before).substr(0, 22), " XOR over the picture ");
    EXPECT_EQ(g.pc.cursor(), std::make_pair(24, 21)) << "the cursor ends after the string";
    g.pc.press("Enter", 200);
    EXPECT_EQ(g.pc.picture(), before);
    EXPECT_EQ(g.pc.screen_row(24, &before), std::string(80, ' '));
    g.pc.press("Enter");
    ASSERT_TRUE(g.finish());
}

TEST(VideoModes, InMode13hTheStringOverwritesItsCells) {
    GfxPC g;
    ASSERT_TRUE(g.booted);
    g.start("13 X");
    const emu::Picture before = g.pc.picture();
    g.pc.press("Enter", 200);
    const emu::Picture once = g.pc.picture();
    // No base picture is needed here: the characters replaced their cells, background included, so
    // they can be read directly.
    EXPECT_EQ(g.pc.screen_row(24).substr(1, 20), "XOR over the picture");
    // The colour is the whole byte, 8Fh.
    EXPECT_EQ(once.at(1 * 8 + 1, 24 * 8 + 1), 0x8F);
    g.pc.press("Enter", 200);
    EXPECT_EQ(g.pc.picture(), once) << "a second write changes nothing";
    EXPECT_NE(g.pc.picture(), before);
    g.pc.press("Enter");
    ASSERT_TRUE(g.finish());
}

TEST(VideoModes, TheMonochromeAdapterHasNoGraphicsModes) {
    emu::MachineOptions o;
    // Set before GfxPC is built, since its constructor already boots the machine with these
    // options.
    o.video.mono = true;
    GfxPC g(o);
    ASSERT_TRUE(g.booted);
    // The search below starts from this length, so only what this run prints can match.
    std::size_t at = g.pc.transcript().size();
    // run() is used instead of start() and finish() because the refused program ends by itself,
    // with status 1, and waits for no key.
    ASSERT_TRUE(g.pc.run("GFXDEMO 12"));
    EXPECT_NE(g.pc.transcript().find("mode 12 refused", at), std::string::npos);
    EXPECT_EQ(g.pc.exit_status("GFXDEMO"), 1);
    EXPECT_EQ(g.pc.video_mode(), 7);
}
