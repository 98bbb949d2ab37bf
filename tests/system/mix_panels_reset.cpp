// The card reset question: its window, Enter and clicks on the upper box
// resetting the mixer, Esc and every other click leaving it alone, keys
// that do nothing, and the question without a mouse.
#include <gtest/gtest.h>

#include "tests/system/mix_panels_support.h"

namespace {

using namespace mixpanels;

// Registers away from their power-on values; a reset brings back 99h, 99h
// and 00h.
void detune(emu::TestPC& pc) {
    // Each value differs from the one a reset leaves, so was_reset and untouched can never both
    // hold. If only some of the registers change, both are false.
    set_mixer(pc, 0x22, 0x33);
    set_mixer(pc, 0x04, 0x11);
    set_mixer(pc, 0x06, 0x60);
}
bool was_reset(const emu::TestPC& pc) {
    return pc.mixer(0x22) == 0x99 && pc.mixer(0x04) == 0x99 && pc.mixer(0x06) == 0x00;
}
bool untouched(const emu::TestPC& pc) {
    return pc.mixer(0x22) == 0x33 && pc.mixer(0x04) == 0x11 && pc.mixer(0x06) == 0x60;
}

// Each test gets its own fixture and so its own machine. pc is null until open() has run, so
// open() must come before anything else that uses it.
class CardReset : public ::testing::Test {
  protected:
    void open(emu::MachineOptions o = {}) {
        pc = std::make_unique<emu::TestPC>(o);
        install(*pc);
        ASSERT_TRUE(open_window(*pc)) << pc->fault_report();
        reopen();
    }
    // Registers are set before the question opens, so a write made by the opening itself would
    // show up in untouched. The menu must be in front, since open_panel starts from its
    // highlighted entry.
    void reopen() {
        detune(*pc);
        ASSERT_TRUE(open_panel(*pc, kCardReset)) << pc->fault_report();
    }
    bool open_now() const { return title_shown(*pc, kCardReset); }
    std::unique_ptr<emu::TestPC> pc;
};

TEST_F(CardReset, Window) {
    open();
    struct Text {
        int row, col;
        const char* text;
        std::uint8_t attr;
    } texts[] = {
        {12, 55, "<RESET>", 0x5E},
        {15, 48, " To RESET the card: ", 0x5F},
        {16, 48, "   press <ENTER>    ", 0x5F},
        {17, 48, "   or click here    ", 0x5F},
        {20, 48, "To EXIT without reset", 0x57},
        {21, 48, "   press <ESC> or    ", 0x57},
        {22, 48, "     click here      ", 0x57},
    };
    for (const auto& t : texts) {
        EXPECT_EQ(t.text, text_row(*pc, t.row, t.col, int(std::string(t.text).size()))) << t.row;
        EXPECT_EQ(t.attr, attr_at(*pc, t.row, t.col + 1)) << t.row;
    }
    struct Corner {
        int row, col;
        std::uint8_t ch, attr;
    } corners[] = {{12, 40, 0xDA, 0x50}, {23, 77, 0xD9, 0x50}, {14, 47, 0xDA, 0x53}, {18, 68, 0xD9, 0x53}};
    // DAh and D9h are the top left and bottom right corners of a single line box: the window spans
    // columns 40-77 and rows 12-23, the upper box columns 47-68 and rows 14-18.
    for (const auto& c : corners) {
        EXPECT_EQ(c.ch, pc->cell(c.row, c.col).ch) << c.row << "," << c.col;
        EXPECT_EQ(c.attr, attr_at(*pc, c.row, c.col)) << c.row << "," << c.col;
    }
    // Limits are in driver units, eight to a cell: 328 / 8 = 41 and 616 / 8 = 77, rows 13 to 22.
    // The pointer can therefore reach the right frame but not the left one.
    EXPECT_EQ(std::make_pair(328, 616), mouse(*pc).limits_x());
    EXPECT_EQ(std::make_pair(104, 176), mouse(*pc).limits_y());
    EXPECT_EQ(0, mouse(*pc).visibility());
    EXPECT_TRUE(untouched(*pc)) << "opening resets nothing";
}

TEST_F(CardReset, EnterResetsAndEscDoesNot) {
    open();
    pc->keys("Enter");
    EXPECT_FALSE(open_now());
    EXPECT_TRUE(was_reset(*pc));
    // Enter left the reset values behind; without detuning again, untouched would fail after Esc.
    reopen();
    pc->keys("Esc");
    EXPECT_FALSE(open_now());
    EXPECT_TRUE(untouched(*pc));
    EXPECT_TRUE(in_popup(*pc));
}

TEST_F(CardReset, OtherKeysDoNothing) {
    open();
    pc->keys("A Up Down Left Right F1 F10 Space Tab PgDn Home");
    pc->type("yY1");
    EXPECT_TRUE(open_now());
    EXPECT_TRUE(untouched(*pc));
}

TEST_F(CardReset, ClicksResetOnlyOnTheUpperBoxLines) {
    open();
    // Column comes first here, as click_at takes it, unlike the row-first tables above. The
    // resetting cells tried lie within columns 49-67 and rows 15-17, though the text itself starts
    // at column 48.
    struct Case {
        int col, row;
        const char* button;
        bool resets;
    } cases[] = {
        {49, 15, "left", true},  {67, 17, "left", true},
        {58, 16, "left", true},  {48, 15, "left", false},  // the lines' first column
        {68, 16, "left", false},                           // the box's right edge
        {49, 14, "left", false}, {49, 18, "left", false},  // its top and bottom edges
        {54, 22, "left", false},                           // "click here" of the lower box
        {77, 15, "left", false},                           // the window's frame
        {41, 13, "left", false}, {58, 16, "right", false},
    };
    // Every click closes the question, resetting or not, so each round ends by reopening it with
    // fresh register values.
    for (const auto& c : cases) {
        click_at(*pc, c.col, c.row, c.button);
        EXPECT_FALSE(open_now()) << c.col << "," << c.row << " " << c.button;
        EXPECT_EQ(c.resets, was_reset(*pc)) << c.col << "," << c.row << " " << c.button;
        EXPECT_EQ(!c.resets, untouched(*pc)) << c.col << "," << c.row << " " << c.button;
        ASSERT_TRUE(in_popup(*pc));
        reopen();
    }
}

TEST_F(CardReset, WithoutAMouseDriverOnlyEnterAndEscClose) {
    emu::MachineOptions o;
    // The driver is chosen before open(), because the machine is built from these options.
    o.mouse.driver = emu::MouseOptions::Driver::None;
    open(o);
    pc->keys("Up A");
    EXPECT_TRUE(open_now());
    pc->keys("Enter");
    EXPECT_FALSE(open_now());
    EXPECT_TRUE(was_reset(*pc));
    reopen();
    pc->keys("Esc");
    EXPECT_FALSE(open_now());
    EXPECT_TRUE(untouched(*pc));
}

}  // namespace
