// TAM-SET's boxes and menus as the user sees them: run through SETSCR on an
// emulated PC, then the cells on the screen are read.
#include <gtest/gtest.h>

#include <string>

#include "tests/system/set_screens_support.h"

using namespace set_screens;

namespace {

// Checks the frame, the shadow and the bottom border of a box `w` columns
// wide from column `left` with `lines` text rows, row 8 down (row 9 holds
// the title band when `titled`).
void expect_frame(const Setscr& s, int left, int w, int lines, bool wait, bool titled = false) {
    const int right = left + w - 1;
    // Top border, no shadow beside it.
    EXPECT_EQ(0xDA, s.ch(8, left));
    EXPECT_EQ(0xBF, s.ch(8, right));
    for (int c = left + 1; c < right; ++c) EXPECT_EQ(0xC4, s.ch(8, c)) << "column " << c;
    for (int c = left; c <= right; ++c) EXPECT_EQ(kBox, s.attr(8, c));
    EXPECT_EQ(kShade, s.ch(8, right + 1));
    EXPECT_EQ(kBackground, s.attr(8, right + 1));
    EXPECT_EQ(kBackground, s.attr(8, left - 1));

    // Box lines: frame on both sides, the right-hand shadow after it.
    const int bottom = 11 + lines;
    for (int r = 9; r < bottom; ++r) {
        EXPECT_EQ(0xB3, s.ch(r, left)) << "row " << r;
        EXPECT_EQ(0xB3, s.ch(r, right)) << "row " << r;
        EXPECT_EQ(r == 9 && titled ? kTitle : kBox, s.attr(r, left + 1));
        for (int c : {right + 1, right + 2}) {
            EXPECT_EQ(kShade, s.ch(r, c)) << "row " << r;
            EXPECT_EQ(kPlain, s.attr(r, c)) << "row " << r;
        }
        EXPECT_EQ(kBackground, s.attr(r, right + 3));
    }

    // Bottom border: double with the prompt on it when waiting.
    EXPECT_EQ(wait ? 0xD4 : 0xC0, s.ch(bottom, left));
    EXPECT_EQ(wait ? 0xBE : 0xD9, s.ch(bottom, right));
    for (int c = left + 1; c < right; ++c) {
        if (wait && c >= 26 && c <= 52) continue;
        EXPECT_EQ(wait ? 0xCD : 0xC4, s.ch(bottom, c)) << "column " << c;
    }
    if (wait) {
        EXPECT_EQ(kEnterPrompt, s.text(bottom, 26, 27));
        for (int c = 26; c <= 52; ++c) EXPECT_EQ(kBox, s.attr(bottom, c));
    } else {
        EXPECT_EQ(std::string::npos, s.text(bottom, 0, 80).find("Press"));
    }
    EXPECT_EQ(kShade, s.ch(bottom, right + 1));
    EXPECT_EQ(kPlain, s.attr(bottom, right + 2));

    // Bottom shadow, two columns to the right.
    EXPECT_EQ(kBackground, s.attr(bottom + 1, left + 1));
    for (int c = left + 2; c <= right + 2; ++c) {
        EXPECT_EQ(kShade, s.ch(bottom + 1, c)) << "column " << c;
        EXPECT_EQ(kPlain, s.attr(bottom + 1, c)) << "column " << c;
    }
    EXPECT_EQ(kBackground, s.attr(bottom + 1, right + 3));
}

TEST(SetScreens, WaitingBoxIsAtLeast36Wide) {
    struct Case {
        std::string line;
        int width, left;
    } cases[] = {
        {"Short", 36, 21},
        {std::string(28, 'x'), 36, 21},
        {std::string(32, 'y'), 40, 19},
    };
    Setscr s;
    ASSERT_TRUE(s.boot());
    for (const Case& c : cases) {
        s.start("BOX 1 " + c.line);
        ASSERT_TRUE(s.wait_for_enter_prompt()) << s.pc.fault_report() << s.pc.screen_text();
        expect_frame(s, c.left, c.width, 1, true);
        EXPECT_EQ(c.line, s.text(10, c.left + 4, (int)c.line.size()));
        EXPECT_EQ(' ', s.ch(10, c.left + 3));
        s.pc.press("Enter");
        EXPECT_EQ(c.width, s.finish());
    }
}

TEST(SetScreens, TitleBandAndSingleBottomBorder) {
    // The interrupt step's testing box during a scan, without its third line.
    const std::string title = "Testing Interrupt 7";
    const std::string last = "Run this program again and select the other options manually.";
    Setscr s;
    ASSERT_TRUE(s.boot());
    s.start(
        "BOX 0 ~Testing_Interrupt_7 . this_program_may_halt. . "
        "Run_this_program_again_and_select_the_other_options_manually.");
    const int w = (int)last.size() + 8, left = (80 - w) / 2 - 1;
    ASSERT_EQ(w, s.finish());

    // The title takes row 9: red band exactly inside the frame.
    EXPECT_EQ(0xB3, s.ch(9, left));
    EXPECT_EQ(kBox, s.attr(9, left));
    EXPECT_EQ(0xB3, s.ch(9, left + w - 1));
    for (int c = left + 1; c <= left + w - 2; ++c) EXPECT_EQ(kTitle, s.attr(9, c)) << "column " << c;
    const int title_col = left + (w - (int)title.size()) / 2;
    EXPECT_EQ(title, s.text(9, title_col, (int)title.size()));
    EXPECT_EQ(' ', s.ch(9, title_col - 1));
    EXPECT_EQ(std::string::npos, s.text(9, 0, 80).find('~'));

    EXPECT_EQ("this program may halt.", s.text(11, left + 4, 22));
    EXPECT_EQ(last, s.text(13, left + 4, (int)last.size()));
    expect_frame(s, left, w, 4, false, true);
}

const char* kPortMenu = "MENU 1 ~Base_I/O_Port . 220_Hex_(Default) 240_Hex Auto_Scan";

TEST(SetScreens, MenuHighlightAndKeyHelp) {
    Setscr s;
    ASSERT_TRUE(s.boot());
    s.start(kPortMenu);
    ASSERT_TRUE(s.pc.wait_for_text("change option", 24));
    // w = 17 + 8, the highlight starts at (80 - 25) / 2 + 1.
    const int col = 28;
    EXPECT_EQ("> 220 Hex (Default) <", s.text(11, col, 21));
    for (int c = col; c < col + 21; ++c) EXPECT_EQ(kHighlight, s.attr(11, c));
    EXPECT_EQ("  240 Hex", s.text(12, col, 9));
    EXPECT_EQ(kBox, s.attr(12, col));
    EXPECT_EQ("Base I/O Port", s.text(9, 32, 13));

    const std::string help = "\x18\x19\x1B\x1A - change option [Enter] - select  [Esc] - exit";
    EXPECT_EQ(help, s.text(24, 1, (int)help.size()));
    for (int c = 0; c < 80; ++c) EXPECT_EQ(kHighlight, s.attr(24, c));

    s.pc.press("Up");
    EXPECT_EQ("> Auto Scan", s.text(13, col, 11));
    EXPECT_EQ(kHighlight, s.attr(13, col));
    EXPECT_EQ("  220 Hex (Default)  ", s.text(11, col, 21));
    EXPECT_EQ(kBox, s.attr(11, col));

    s.pc.press("Enter");
    EXPECT_EQ(3, s.finish());
    // Leaving the menu repaints the work area, key help line included.
    for (int r = 8; r < 25; ++r) {
        EXPECT_EQ(kShade, s.ch(r, 40));
        EXPECT_EQ(kBackground, s.attr(r, 40));
    }
    EXPECT_EQ(kShade, s.ch(24, 1));
}

TEST(SetScreens, MenuKeys) {
    struct Case {
        const char* keys;
        int choice;
    } cases[] = {
        {"Enter", 1},
        {"Up Enter", 3},       // up from the first option: the last
        {"Up Down Enter", 1},  // down from the last: the first
        {"Down Down Down Enter", 1},
        {"Right Left Left Enter", 3},
        {"x Space Tab Enter", 1},  // other keys do nothing
        {"Down Esc", 0},
    };
    Setscr s;
    ASSERT_TRUE(s.boot());
    for (const Case& c : cases) {
        s.start(kPortMenu);
        ASSERT_TRUE(s.pc.wait_for_text("change option", 24));
        s.pc.keys(c.keys);
        EXPECT_EQ(c.choice, s.finish()) << c.keys;
    }
}

TEST(SetScreens, KeysTypedBeforeAWaitingBoxDoNotCloseIt) {
    Setscr s;
    ASSERT_TRUE(s.boot());
    std::uint64_t prompts = s.pc.prompts();
    // SETSCR waits until keys have been typed, then shows the box.
    s.start("KEYWAIT BOX 1 Hello");
    ASSERT_TRUE(s.pc.wait_for_text("Tambrel Pro", 1));
    s.pc.keys("Enter Space Enter");
    ASSERT_TRUE(s.wait_for_enter_prompt());
    s.pc.wait_ms(500);
    EXPECT_FALSE(s.pc.at_prompt_since(prompts));
    EXPECT_EQ(kEnterPrompt, s.text(12, 26, 27));

    // Only Enter closes it; Ctrl-M gives a carriage return with another
    // scan code and is ignored.
    s.pc.keys("Esc Space Ctrl+M");
    s.pc.wait_ms(200);
    EXPECT_FALSE(s.pc.at_prompt_since(prompts));
    s.pc.press("Enter");
    EXPECT_EQ(36, s.finish());
}

TEST(SetScreens, MonochromeDisplay) {
    emu::MachineOptions options;
    options.video.mono = true;
    Setscr s(options);
    ASSERT_TRUE(s.boot());
    StatusPortCounter counter(s.pc.machine());
    s.segment = 0xB000;
    s.start("BOX 0 Hello");
    EXPECT_EQ(13, s.finish());  // "Hello" alone: 5 + 8
    expect_frame(s, (80 - 13) / 2 - 1, 13, 1, false);
    EXPECT_EQ("Hello", s.text(10, (80 - 13) / 2 - 1 + 4, 5));
    EXPECT_GT(counter.mono_reads, 0);
    EXPECT_EQ(0, counter.colour_reads);
}

TEST(SetScreens, Header) {
    Setscr s;
    ASSERT_TRUE(s.boot());
    s.start("BOX 0 x");
    ASSERT_EQ(9, s.finish());
    EXPECT_EQ(0xC9, s.ch(0, 0));
    EXPECT_EQ(std::string(78, '\xCD'), s.text(0, 1, 78));
    EXPECT_EQ(0xBB, s.ch(0, 79));
    EXPECT_EQ(0xBA, s.ch(1, 0));
    const std::string title = " Tambrel Pro Environment Setup Program   Version 1.03";
    EXPECT_EQ(title, s.text(1, 1, (int)title.size()));
    EXPECT_EQ(' ', s.ch(1, 78));
    EXPECT_EQ(0xBA, s.ch(1, 79));
    EXPECT_EQ(0xBA, s.ch(2, 0));
    EXPECT_EQ(0xC8, s.ch(3, 0));
    EXPECT_EQ(0xBC, s.ch(3, 79));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 80; ++c) EXPECT_EQ(0x1E, s.attr(r, c)) << r << "," << c;
    // The background below the header.
    EXPECT_EQ(kShade, s.ch(7, 40));
    EXPECT_EQ(kBackground, s.attr(7, 40));
}

}  // namespace
