// The video BIOS in the text modes: modes and the data area, cursor,
// scrolling, character writes, teletype and the string write; colour and
// monochrome adapters.
#include <gtest/gtest.h>

#include "emu/bios/video.h"
#include "emu/board.h"
#include "emu/video/font.h"
#include "emu/video/graphics_bios.h"
#include "emu_machine_asm.h"

using namespace emutest;

namespace {

// Run a list of INT 10h calls given as register sets, then report.
struct Call {
    // BP has no field because one value serves the whole list; run_calls takes it separately.
    std::uint16_t ax, bx, cx, dx;
};

// Assembles a guest program at offset 100h from the list. INT F0h follows each INT 10h call and
// records the registers, so reports[i] holds what call i left behind. INT F1h ends the program.
// The returned reference is the g passed in.
GuestRun& run_calls(GuestRun& g, std::initializer_list<Call> calls, std::uint16_t bp = 0) {
    Asm a(0x100);
    // AX, BX, CX, DX and BP are loaded afresh for each call, so a result left in a register never
    // leaks into the next one.
    for (const Call& c : calls) {
        a.mov(AX, c.ax).mov(BX, c.bx).mov(CX, c.cx).mov(DX, c.dx).mov(BP, bp).int_(0x10).int_(0xF0);
    }
    a.int_(0xF1);
    g.start(a);
    // ASSERT_TRUE returns void from the enclosing function, so it cannot be used in a helper that
    // returns a value.
    EXPECT_TRUE(g.run());
    return g;
}

// Takes the characters only; attributes are checked separately through cell(). The range is not
// clipped, so from + n must stay within the columns of the mode.
std::string row(emu::Machine& m, int r, int from = 0, int n = 80) {
    std::string s;
    for (int c = from; c < from + n; ++c) s += char(m.video().cell(r, c).ch);
    return s;
}

}  // namespace

// One adapter and what the BIOS must show for it. equipment_video is the equipment word already
// masked with 30h: 20h stands for 80-column colour, 30h for monochrome.
struct AdapterCase {
    bool mono;
    std::uint8_t mode;
    std::uint16_t segment, crt_port, equipment_video;
};

class VideoAdapters : public ::testing::TestWithParam<AdapterCase> {};

TEST_P(VideoAdapters, PowerOnStateAndEquipmentMatchTheAdapter) {
    const AdapterCase p = GetParam();
    emu::MachineOptions o;
    // The adapter is picked in the options before the machine is built from them; the guest
    // program sets no mode, so the results are the power-on state.
    o.video.mono = p.mono;
    GuestRun g(o);
    GuestRun& r = run_calls(g, {{0x0F00, 0, 0, 0}});
    EXPECT_EQ(r.reports[0].al, p.mode);
    EXPECT_EQ(r.reports[0].ah, 80);
    // 40:63 holds the index port of the CRT controller, which programs use to find the adapter's
    // registers.
    EXPECT_EQ(g.m.rd16(0x40, 0x63), p.crt_port);
    EXPECT_EQ(g.m.rd16(0x40, 0x10) & 0x30, p.equipment_video);
    EXPECT_EQ(g.m.video().text_segment(), p.segment);
    // The screen memory of the adapter holds blanks in 07h.
    EXPECT_EQ(g.m.rd16(p.segment, 0), 0x0720);
    // Its status port answers; the other adapter's does not exist.
    EXPECT_NE(g.m.ports().at(p.mono ? 0x3BA : 0x3DA), nullptr);
    EXPECT_EQ(g.m.ports().at(p.mono ? 0x3DA : 0x3BA), nullptr);
}

INSTANTIATE_TEST_SUITE_P(ColourAndMono, VideoAdapters,
                         ::testing::Values(AdapterCase{false, 3, 0xB800, 0x3D4, 0x20},
                                           AdapterCase{true, 7, 0xB000, 0x3B4, 0x30}));

TEST(VideoBios, SetModeClearsAndKeepsTheDataAreaCurrent) {
    // A page is the screen size rounded up to a multiple of 2 KB: 40 x 25 cells of 2 bytes are
    // 2000, giving 2048; 80 x 25 cells are 4000, giving 4096.
    struct ModeCase {
        std::uint8_t mode;
        std::uint16_t cols, page_bytes;
    };
    for (ModeCase mc :
         {ModeCase{0, 40, 2048}, ModeCase{1, 40, 2048}, ModeCase{2, 80, 4096}, ModeCase{3, 80, 4096}}) {
        GuestRun g;
        // An 'A' in 1Eh is planted so that the blank found later must come from the mode set.
        g.m.wr16(0xB800, 0, 0x1E41);
        // The cursor first goes to row 5, column 5; otherwise the check for the home position
        // would pass even if the mode set left the cursor alone.
        run_calls(g, {{0x0200, 0, 0, 0x0505}, {std::uint16_t(mc.mode), 0, 0, 0}, {0x0F00, 0, 0, 0}});
        EXPECT_EQ(g.reports[2].al, mc.mode);
        EXPECT_EQ(g.reports[2].ah, mc.cols);
        EXPECT_EQ(g.m.rd16(0x40, 0x4A), mc.cols);
        EXPECT_EQ(g.m.rd16(0x40, 0x4C), mc.page_bytes);
        EXPECT_EQ(g.m.rd16(0x40, 0x50), 0) << "cursor home";
        EXPECT_EQ(g.m.rd16(0x40, 0x63), 0x3D4);
        // 40:84 holds the number of rows less one.
        EXPECT_EQ(g.m.rd8(0x40, 0x84), 24);
        EXPECT_EQ(g.m.rd16(0xB800, 0), 0x0720);
    }
    // Bit 7 of AL keeps the screen.
    GuestRun g;
    g.m.wr16(0xB800, 0, 0x1E41);
    // 83h is mode 3 with bit 7 set.
    run_calls(g, {{0x0083, 0, 0, 0}});
    EXPECT_EQ(g.m.rd16(0xB800, 0), 0x1E41);
}

TEST(VideoBios, CursorPositionAndShapeReadBack) {
    GuestRun g;
    // Page 0 is read once before and once after page 1 gets its position, so a single cursor
    // shared by both pages would show up in reports[4]. BH selects the page; DH is the row and DL
    // the column.
    run_calls(g, {{0x0200, 0x0000, 0, 0x0C22},
                  {0x0100, 0, 0x2707, 0},
                  {0x0300, 0x0000, 0, 0},
                  {0x0200, 0x0100, 0, 0x0102},
                  {0x0300, 0x0000, 0, 0},
                  {0x0300, 0x0100, 0, 0}});
    EXPECT_EQ(g.reports[2].dx, 0x0C22);
    EXPECT_EQ(g.reports[2].cx, 0x2707);
    // The data area keeps the shape as the same word that CX carried, start line in the high byte,
    // including bit 5 of CH, which hides the cursor.
    EXPECT_EQ(g.m.rd16(0x40, 0x60), 0x2707);
    EXPECT_EQ(g.reports[4].dx, 0x0C22) << "page 1 has its own cursor";
    EXPECT_EQ(g.reports[5].dx, 0x0102);
}

TEST(VideoBios, ScrollWindowUpAndDown) {
    GuestRun g;
    // Each row is filled with its own letter, 'A' for row 0 to 'Y' for row 24, so a character
    // tells which row it came from.
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c)
            g.m.wr16(0xB800, std::uint16_t((r * 80 + c) * 2), std::uint16_t(0x0700 | ('A' + r)));
    // Up 2 lines in rows 5-10, columns 10-19, new lines in 1Fh.
    run_calls(g, {{0x0602, 0x1F00, 0x050A, 0x0A13}});
    // Row 5 now shows what was in row 7: 'A' + 7 is 'H'. In the same way row 8 shows row 10, a
    // 'K', and rows 9 and 10 are the new ones.
    EXPECT_EQ(row(g.m, 5, 10, 10), std::string(10, 'H'));
    EXPECT_EQ(row(g.m, 8, 10, 10), std::string(10, 'K'));
    EXPECT_EQ(row(g.m, 9, 10, 10), std::string(10, ' '));
    EXPECT_EQ(g.m.video().cell(10, 19).attr, 0x1F);
    EXPECT_EQ(g.m.video().cell(10, 20).ch, 'K');  // outside the window
    EXPECT_EQ(row(g.m, 5, 9, 1), "F");
    // Down 1 line in rows 0-2; AL = 0 clears a window.
    run_calls(g, {{0x0701, 0x0700, 0x0000, 0x024F}, {0x0600, 0x7000, 0x1800, 0x184F}});
    // Row 0 is the new line, rows 1 and 2 take over 'A' and 'B', and the 'C' of row 2 is pushed
    // out of the window.
    EXPECT_EQ(row(g.m, 0), std::string(80, ' '));
    EXPECT_EQ(row(g.m, 1), std::string(80, 'A'));
    EXPECT_EQ(row(g.m, 2), std::string(80, 'B'));
    EXPECT_EQ(row(g.m, 24), std::string(80, ' '));
    EXPECT_EQ(g.m.video().cell(24, 0).attr, 0x70);
}

TEST(VideoBios, CharacterWritesReadBackAndLeaveTheCursor) {
    GuestRun g;
    // Neither write moves the cursor, so both start at column 4: five X fill columns 4 to 8, then
    // two Y replace the first two. Column 9 keeps its blank.
    run_calls(g, {{0x0200, 0, 0, 0x0304},
                  {0x0958, 0x004E, 5, 0},
                  {0x0A59, 0x0000, 2, 0},
                  {0x0800, 0, 0, 0},
                  {0x0300, 0, 0, 0}});
    EXPECT_EQ(row(g.m, 3, 4, 6), "YYXXX ");
    EXPECT_EQ(g.m.video().cell(3, 4).attr, 0x4E);  // 0Ah keeps the attribute
    EXPECT_EQ(g.m.video().cell(3, 9).attr, 0x07);
    // Function 08h returns the attribute in AH and the character in AL.
    EXPECT_EQ(g.reports[3].ax, 0x4E59);
    EXPECT_EQ(g.reports[4].dx, 0x0304);
}

// The path: 'a' and 'b' fill columns 78 and 79 and the wrap scrolls; the line feed scrolls again,
// leaving "ab" in row 22. Then 'c' lands at column 0, backspace steps back, 'd' overwrites it and
// the bell moves nothing, so the cursor ends at row 24, column 1.
TEST(VideoBios, TeletypeWrapsAndScrollsAtTheBottom) {
    GuestRun g;
    Asm a(0x100);
    a.mov(AX, 0x0200).mov(BX, 0).mov(DX, 0x184E).int_(0x10);  // row 24, column 78
    // The literal is split because a hex escape takes as many hex digits as follow: an unbroken
    // \x08d would be one character.
    for (char ch : std::string("ab\r\nc\x08"
                               "d\x07"))
        a.mov(AX, std::uint16_t(0x0E00 | std::uint8_t(ch))).int_(0x10);
    a.mov(AX, 0x0300).int_(0x10).int_(0xF0).int_(0xF1);
    g.m.wr16(0xB800, 0, 0x0741);  // two scrolls: the wrap after "ab" and the line feed
    // Offset 320 is row 2, at 160 bytes a row; two scrolls bring this 'B' to row 0.
    g.m.wr16(0xB800, 320, 0x0742);
    g.start(a);
    ASSERT_TRUE(g.run());
    EXPECT_EQ(row(g.m, 0, 0, 1), "B");
    EXPECT_EQ(row(g.m, 22, 78, 2), "ab");
    EXPECT_EQ(row(g.m, 24, 0, 2), "d ");
    EXPECT_EQ(g.reports[0].dx, 0x1801);
}

TEST(VideoBios, StringWriteWithAndWithoutCursorMove) {
    GuestRun g;
    const char text[] = "Hi\r\nyou";
    // The terminating zero is left out; the 7 bytes match the CX of the call.
    g.m.write_linear(emu::linear(GuestRun::kSeg, 0x400), text, sizeof text - 1);
    const std::uint8_t cells[] = {'O', 0x1E, 'K', 0x4F};
    g.m.write_linear(emu::linear(GuestRun::kSeg, 0x500), cells, sizeof cells);
    Asm a(0x100);
    a.mov(AX, 0x0200).mov(BX, 0).mov(DX, 0x0000).int_(0x10);
    // The service reads the string at ES:BP. ES is not loaded here, so it must still hold the
    // guest's own segment, where the text was put.
    a.mov(AX, 0x1301).mov(BX, 0x00F0).mov(CX, 7).mov(DX, 0x0A05).mov(BP, 0x400).int_(0x10);
    a.mov(AX, 0x0300).mov(BX, 0).int_(0x10).int_(0xF0);
    // With AL = 2 each character is followed by its attribute, and CX counts characters: 2 for the
    // four bytes.
    a.mov(AX, 0x1302).mov(BX, 0).mov(CX, 2).mov(DX, 0x0100).mov(BP, 0x500).int_(0x10);
    a.mov(AX, 0x0300).mov(BX, 0).int_(0x10).int_(0xF0).int_(0xF1);
    g.start(a);
    ASSERT_TRUE(g.run());
    EXPECT_EQ(row(g.m, 10, 5, 2), "Hi");
    EXPECT_EQ(row(g.m, 11, 0, 3), "you");
    // In text modes bit 7 is the blink bit: the attribute is stored as given.
    EXPECT_EQ(g.m.video().cell(10, 5).attr, 0xF0);
    // "Hi" is followed by a carriage return and line feed to row 11, column 0; "you" then leaves
    // column 3.
    EXPECT_EQ(g.reports[0].dx, 0x0B03);  // AL bit 0: the cursor moved
    EXPECT_EQ(row(g.m, 1, 0, 2), "OK");
    EXPECT_EQ(g.m.video().cell(1, 1).attr, 0x4F);
    EXPECT_EQ(g.reports[1].dx, 0x0B03);  // AL = 2: the cursor stays
}

TEST(VideoBios, MonochromeModeSevenAtB000h) {
    emu::MachineOptions o;
    o.video.mono = true;
    GuestRun g(o);
    g.m.wr16(0xB000, 0, 0x0741);
    run_calls(g, {{0x0007, 0, 0, 0}, {0x0E5A, 0, 0, 0}, {0x0F00, 0, 0, 0}});
    EXPECT_EQ(g.reports[2].al, 7);
    // Teletype writes 'Z' (5Ah) in the home position and keeps the attribute 07h that the mode set
    // put there.
    EXPECT_EQ(g.m.rd16(0xB000, 0), 0x075A);
    EXPECT_EQ(g.m.rd16(0x40, 0x63), 0x3B4);
    EXPECT_EQ(g.m.video().cursor_shape(), std::make_pair(11, 12));
}

// AX=1111h, 1112h and 1114h in a text mode: the rows the font's cells give
// on the adapter's scan lines (400 on colour, 350 on monochrome), the data
// area as a BIOS leaves it, and the screen keeps what it holds. A mode set
// brings back 25 rows of 16 (or 14) lines.
TEST(VideoBios, FontLoadsGiveTheRowsOfTheirCellsUntilTheNextModeSet) {
    struct FontCase {
        bool mono;
        std::uint8_t mode;
        std::uint16_t ax;
        int rows, height;
        std::uint16_t page_bytes;
        int cursor_start, cursor_end;
    };
    const FontCase cases[] = {
        {false, 3, 0x1112, 50, 8, 50 * 160 + 256, 6, 7},
        {false, 3, 0x1111, 28, 14, 28 * 160 + 256, 11, 12},
        {false, 3, 0x1114, 25, 16, 25 * 160 + 256, 13, 14},
        {false, 1, 0x1112, 50, 8, 50 * 80 + 256, 6, 7},
        {true, 7, 0x1112, 43, 8, 43 * 160 + 256, 6, 7},
    };
    for (const FontCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.ax << " in mode " << int(c.mode));
        emu::MachineOptions o;
        o.video.mono = c.mono;
        GuestRun g(o);
        const std::uint16_t seg = c.mono ? 0xB000 : 0xB800;
        const std::uint16_t cols = c.mode == 1 ? 40 : 80;
        const std::uint16_t last = std::uint16_t(c.rows - 1);
        // A character on the last row; the cursor there, then a line feed.
        run_calls(g, {{c.mode, 0, 0, 0},
                      {0x0200, 0, 0, 0x0305},
                      {c.ax, 0, 0, 0},
                      {0x1130, 0, 0, 0},
                      {0x0300, 0, 0, 0},
                      {0x0200, 0, 0, std::uint16_t(last << 8)},
                      {0x0E41, 0, 0, 0},
                      {0x0E0A, 0, 0, 0},
                      {0x0300, 0, 0, 0}});
        EXPECT_EQ(g.m.rd8(0x40, 0x84), last);
        EXPECT_EQ(g.m.rd16(0x40, 0x85), c.height);
        EXPECT_EQ(g.m.rd16(0x40, 0x4C), c.page_bytes);
        EXPECT_EQ(g.m.rd16(0x40, 0x4A), cols);
        EXPECT_EQ(g.m.video().cursor_shape(), std::make_pair(c.cursor_start, c.cursor_end));
        EXPECT_EQ(g.reports[3].cx, c.height) << "AX=1130h reports the cell";
        EXPECT_EQ(g.reports[3].dl, last);
        EXPECT_EQ(g.reports[4].dx, 0x0305) << "the cursor stays where it was";
        // The line feed on the last row moved the screen up by one row.
        EXPECT_EQ(g.m.rd8(seg, std::uint16_t(((last - 1) * cols) * 2)), 'A');
        EXPECT_EQ(g.reports[8].dx, std::uint16_t(last << 8 | 1));
        // A mode set: 25 rows of the adapter's own cells again.
        run_calls(g, {{c.mode, 0, 0, 0}, {0x1130, 0, 0, 0}});
        EXPECT_EQ(g.m.rd8(0x40, 0x84), 24);
        EXPECT_EQ(g.m.rd16(0x40, 0x85), c.mono ? 14 : 16);
        EXPECT_EQ(g.reports[1].cx, c.mono ? 14 : 16);
        EXPECT_EQ(g.m.rd16(0x40, 0x4C), cols == 40 ? 2048 : 4096);
        EXPECT_EQ(g.m.video().cursor_shape(), c.mono ? std::make_pair(11, 12) : std::make_pair(6, 7));
    }
}

// A graphics mode set leaves its own cells in the data area; the text mode
// after it has 16 lines again, and a font load in a graphics mode changes
// nothing.
TEST(VideoBios, TextModesAfterAGraphicsModeHaveTheirOwnCells) {
    GuestRun g;
    run_calls(g, {{0x0013, 0, 0, 0}, {0x1130, 0, 0, 0}, {0x1112, 0, 0, 0}, {0x1130, 0, 0, 0}});
    EXPECT_EQ(g.reports[1].cx, 8);
    EXPECT_EQ(g.reports[3].cx, 8);
    EXPECT_EQ(g.reports[3].dl, 24);
    run_calls(g, {{0x0003, 0, 0, 0}, {0x1130, 0, 0, 0}});
    EXPECT_EQ(g.reports[1].cx, 16);
    EXPECT_EQ(g.reports[1].dl, 24);
}

// The screenshot of a 50-row screen: 640 x 400, the last row's characters
// in the 8x8 font.
TEST(VideoBios, AFiftyRowScreenshotShowsEveryRowInEightLineCells) {
    GuestRun g;
    run_calls(g, {{0x1112, 0, 0, 0}, {0x0200, 0, 0, 0x3100}, {0x0941, 0x000F, 1, 0}});
    const emu::Image shot = emu::graphics(g.m).screen_image();
    ASSERT_EQ(shot.width, 640);
    ASSERT_EQ(shot.height, 400);
    const std::uint8_t* glyph = emu::font(8).glyph('A');
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool on = (glyph[y] >> (7 - x)) & 1;
            EXPECT_EQ(shot.at(x, 392 + y).r != 0, on) << "pixel " << x << "," << y;
        }
}

// The screenshot shows what the adapter shows: the mode's columns and no
// more rows than its scan lines hold, whatever a program wrote into the
// data area (these values once asked for a picture of 6 GB).
TEST(VideoBios, AScreenshotKeepsToTheAdaptersSizeWhateverTheDataAreaSays) {
    struct Hostile {
        std::uint16_t columns;
        std::uint8_t rows_less_one, char_height;
        int width, height;
    };
    for (const Hostile& h : {Hostile{0xFFFF, 0xFF, 16, 640, 400}, Hostile{0xFFFF, 0xFF, 8, 640, 400},
                             Hostile{0, 0, 16, 640, 16}, Hostile{1, 49, 0xFF, 640, 400}}) {
        GuestRun g;
        g.m.wr16(0x40, 0x4A, h.columns);
        g.m.wr8(0x40, 0x84, h.rows_less_one);
        g.m.wr8(0x40, 0x85, h.char_height);
        const emu::Image shot = emu::graphics(g.m).screen_image();
        EXPECT_EQ(shot.width, h.width) << h.columns;
        EXPECT_EQ(shot.height, h.height) << int(h.rows_less_one);
    }
}
