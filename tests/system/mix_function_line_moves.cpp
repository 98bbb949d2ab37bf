// The function line over a graphics picture: opening on Exit, walking the
// entries with the cursor keys, closing, and what the picture looks like
// afterwards in each kind of mode.
#include "emu/terminal/bios_text.h"
#include "emu/video/graphics_bios.h"
#include "tests/system/mix_function_line_support.h"

namespace {

using namespace fline;

std::string padded(const std::string& s, std::size_t width) { return s + std::string(width - s.size(), ' '); }

TEST(FunctionLine, OpensOnExitOverAMode12hPictureAndLeavesItExactlyAsItWas) {
    LinePC l;
    l.start_graphics(0x12);
    ASSERT_TRUE(l.open()) << l.pc.fault_report();
    // The label's leading blank falls on the colon, which stays.
    EXPECT_EQ(padded(" TAM-MIX function :Exit", 80), l.line());
    EXPECT_EQ(11, var<std::int16_t>(l.pc, "current_item"));
    EXPECT_TRUE(in_popup(l.pc)) << "the line waits on Exit";
    ASSERT_TRUE(l.close());
    EXPECT_TRUE(l.pc.picture() == l.before);
    EXPECT_EQ(0x12, l.pc.video_mode());
    ASSERT_TRUE(l.finish());
}

TEST(FunctionLine, CursorKeysWalkTheEntriesAndSkipTheInputTest) {
    LinePC l;
    l.start_graphics(0x12);
    ASSERT_TRUE(l.open());
    struct Step {
        const char* keys;
        const char* shown;  // label and setting, at power-on values
    } steps[] = {
        {"Up", "Stereo on/off   OFF"},
        {"Up", "ADC channel MIC  L"},
        {"Up", "FM channel BOTH"},
        {"Down", "ADC channel MIC  L"},
        {"Down", "Stereo on/off   OFF"},
        {"Down", "Exit"},
        {"Down", "Exit"},  // the end: Exit stays
        {"Up Up Up Up", "FM volume          9"},
        {"Up", "MIC volume         0"},
        {"Up", "CD volume          0"},
        {"Up", "LINE volume        0"},
        {"Up", "VOC volume         9"},
        {"Up", "MASTER volume      9"},
        {"Up", "Card reset        OK"},
        {"Left", "Card reset        NO"},
        {"Up", "Card reset        OK"},  // the end: Card reset is entered afresh
        {"Down Down Down Down Down Down Down Down", "ADC channel MIC  L"},
        {"Esc", "Exit"},
    };
    for (const Step& s : steps) {
        l.keys(s.keys);
        EXPECT_EQ(s.shown, l.shown()) << "after " << s.keys;
        EXPECT_EQ(" TAM-MIX function :", l.line().substr(0, 19)) << "after " << s.keys;
        EXPECT_NE(9, var<std::int16_t>(l.pc, "current_item")) << "after " << s.keys;
    }
    ASSERT_TRUE(l.close());
    EXPECT_TRUE(l.pc.picture() == l.before);
}

TEST(FunctionLine, EnterOnExitWithUpTypedAheadRunsStereoFirstAndClosesBackOnExit) {
    LinePC l;
    l.start_graphics(0x12);
    ASSERT_TRUE(l.open());
    type_ahead(l.pc, {kEnter, kUp});
    l.pc.wait_ms(20);
    EXPECT_TRUE(in_popup(l.pc)) << "the line does not close away from Exit";
    EXPECT_EQ("Stereo on/off   OFF", l.shown());
    // Back on Exit with nothing waiting, the earlier Enter closes the line.
    l.pc.press("Esc", 0);
    ASSERT_TRUE(wait_closed(l.pc));
    EXPECT_TRUE(l.pc.picture() == l.before);
}

TEST(FunctionLine, KeysTypedAfterALeavingKeyStayWithTheSameAdjuster) {
    LinePC l;
    l.start_graphics(0x12);
    ASSERT_TRUE(l.open());
    l.walk_up(1);
    ASSERT_EQ("Stereo on/off   OFF", l.shown());
    // Up would move on, but Left and Esc follow before the adjuster looks
    // again: the last leaving key decides.
    type_ahead(l.pc, {kUp, 0x4B00, kEsc});
    l.pc.wait_ms(20);
    EXPECT_EQ("Exit", l.shown());
    EXPECT_EQ(0x1B, var<std::uint16_t>(l.pc, "line_key"));
    EXPECT_EQ(0x02, l.pc.mixer(0x0E));
    std::vector<MixerWriteLog::Write> writes = {{0x0E, 0x00}, {0x0E, 0x02}, {0x0E, 0x02}};
    EXPECT_EQ(writes, l.log.writes);
    ASSERT_TRUE(l.close());
}

// What the line shows on opening, on the screen and in the terminal, as
// each mode's colours reach its picture: mode 6 draws every text whatever
// its colour; in modes 0Fh and 11h only colours with bit 0 set reach the
// plane shown, so of the texts (colour 6) and the label (colour 9) only
// the label appears.
TEST(FunctionLine, ShowsItsTextsAsEachModesColoursReachThePicture) {
    struct Case {
        std::uint8_t mode;
        const char* line;
    };
    const Case cases[] = {
        {0x04, " TAM-MIX function :Exit"}, {0x06, " TAM-MIX function :Exit"},
        {0x0F, "                   Exit"}, {0x10, " TAM-MIX function :Exit"},
        {0x11, "                   Exit"}, {0x12, " TAM-MIX function :Exit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.mode));
        LinePC l;
        emu::terminal::BiosText terminal(l.pc.machine(), emu::graphics(l.pc.machine()));
        l.start_graphics(c.mode);
        ASSERT_TRUE(l.open()) << l.pc.fault_report();
        EXPECT_EQ(c.line, rtrim(l.line()));
        EXPECT_EQ(c.line, rtrim(terminal.row(24)));
        ASSERT_TRUE(l.close());
        EXPECT_TRUE(l.pc.picture() == l.before);
        EXPECT_EQ("", rtrim(terminal.row(24)));
        ASSERT_TRUE(l.finish());
    }
}

// Every exclusive-or mode gets its picture back whole, whatever was shown
// and changed meanwhile.
TEST(FunctionLine, EveryExclusiveOrModeGetsItsPictureBack) {
    for (std::uint8_t mode : {0x04, 0x05, 0x06, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12}) {
        SCOPED_TRACE(hex(mode));
        LinePC l;
        l.start_graphics(mode);
        ASSERT_TRUE(l.open());
        EXPECT_NE(l.pc.picture(), l.before);
        l.keys("Up Left Up Right Up Left Up Right Up Up Up Up Up Up Up Esc");
        EXPECT_NE(l.pc.picture(), l.before);
        ASSERT_TRUE(l.close());
        EXPECT_TRUE(l.pc.picture() == l.before);
        EXPECT_EQ(0x02, l.pc.mixer(0x0E)) << "the changes stay on the card";
        EXPECT_EQ(0x0E, l.pc.mixer(0x0C));
        EXPECT_EQ(0x20, l.pc.mixer(0x06));
        EXPECT_EQ(0xAA, l.pc.mixer(0x26));
        EXPECT_EQ(mode, l.pc.video_mode());
        ASSERT_TRUE(l.finish());
    }
}

// Mode 13h draws characters over their cells instead: the line blanks
// columns 0 to 38 when it opens, and each value field is blanked when its
// adjuster is left; when it closes, the picture under it comes back.
TEST(FunctionLine, Mode13hBlanksTheLineWhileOpenAndGivesThePictureBack) {
    LinePC l;
    l.start_graphics(0x13);
    ASSERT_TRUE(l.open());
    EXPECT_EQ(padded(" TAM-MIX function  Exit", 39), l.line().substr(0, 39))
        << "the label's blank covers the colon";
    l.keys("Up Up Up");
    EXPECT_EQ("FM channel BOTH", l.shown());
    l.keys("Up");
    EXPECT_EQ("FM volume          9", l.shown()) << "the FM channel's field was blanked";
    l.keys("Esc");
    EXPECT_EQ(padded(" TAM-MIX function  Exit", 39), l.line().substr(0, 39));
    ASSERT_TRUE(l.close());
    emu::Picture after = l.pc.picture();
    ASSERT_EQ(320, after.width);
    for (int y = 0; y < after.height; ++y)
        for (int x = 0; x < after.width; ++x) ASSERT_EQ(l.before.at(x, y), after.at(x, y)) << x << "," << y;
    ASSERT_TRUE(l.finish());
}

// In the text modes the attribute's bit 7 is only blink: a second write
// would change nothing, so the line puts row 24 back as it was instead.
TEST(FunctionLine, TextModes0To2PutRow24BackAfterClosing) {
    for (std::uint8_t mode : {0, 1, 2}) {
        SCOPED_TRACE(int(mode));
        LinePC l;
        l.start_text(mode);
        auto before = snapshot(l.pc);
        const std::size_t columns = mode == 2 ? 80 : 40;
        const std::string row24 = l.line();
        ASSERT_TRUE(l.open());
        EXPECT_EQ(padded(" TAM-MIX function  Exit", columns), l.line()) << "the label covers the colon";
        EXPECT_EQ(0x86, attr_at(l.pc, 24, 1)) << "06h with bit 7";
        EXPECT_EQ(0x89, attr_at(l.pc, 24, 19)) << "09h with bit 7";
        ASSERT_TRUE(l.close());
        EXPECT_EQ(row24, l.line());
        auto after = snapshot(l.pc);
        for (int row = 0; row < 25; ++row)
            for (std::size_t col = 0; col < columns; ++col)
                ASSERT_TRUE(before[row * 80 + col] == after[row * 80 + col]) << row << "," << col;
        EXPECT_EQ(mode, l.pc.video_mode());
        ASSERT_TRUE(l.pc.run("ECHO after"));
    }
}

}  // namespace
