// The pieces of tam-emu's terminal mode that need no terminal: what the
// terminal's keys become on the PC keyboard, how attributes look, the
// mixer line, the text read off a graphics screen, where the screen goes
// on a terminal of any size and the key prompt.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "emu/board.h"
#include "emu/devices/mixer_chip.h"
#include "emu/key_names.h"
#include "emu/machine.h"
#include "emu/terminal/bios_text.h"
#include "emu/terminal/graphics_text.h"
#include "emu/terminal/key_prompt.h"
#include "emu/terminal/layout.h"
#include "emu/terminal/mixer_line.h"
#include "emu/terminal/palette.h"
#include "emu/terminal/terminal.h"
#include "emu/terminal/terminal_keys.h"
#include "emu/testpc.h"
#include "emu/video/framebuffer.h"

namespace {

using emu::terminal::TerminalKey;
using emu::terminal::Translation;

// Checks the parts of the terminal front end one at a time, going from keys typed to text shown.
// Key tests compare the bytes the PC keyboard would send; bytes_of makes the expected ones from a
// readable name such as Ctrl+C, and reports a failure and returns nothing if the name does not
// parse. The layout, key prompt, colour and mixer line tests call their part directly, without a
// machine. The tests at the end draw text on graphics screens and read it back, first in plain
// memory and then on a booted PC running a demo program.
std::vector<std::uint8_t> bytes_of(const std::string& combo) {
    auto c = emu::parse_combo(combo);
    EXPECT_TRUE(c) << combo;
    return c ? emu::combo_bytes(*c) : std::vector<std::uint8_t>{};
}

// One table row: a key as the terminal delivers it, whether an ESC came just before it, and the PC
// combination expected.
struct KeyCase {
    TerminalKey key;
    bool alt;
    const char* pc;  // the combination the PC keyboard sees
};

// Function key numbers go up by 12 for each modifier group: 14 is 12 + 2, Shift+F2; 25 is 24 + 1,
// Ctrl+F1; 48 is 36 + 12, Ctrl+Shift+F12; 53 is 48 + 5, Alt+F5. The digit ending a cursor key name
// is one more than a sum of Shift 1, Alt 2 and Ctrl 4, so kHOM7 gives 6, Ctrl+Alt+Home.
TEST(TerminalKeys, TerminalKeysBecomeThePcKeysTheyStandFor) {
    // Control characters count letters from 1, so 03h is Ctrl+C and 1Ah Ctrl+Z. Tab, Enter,
    // Backspace and Esc lie in the same range and have to win over Ctrl+I, Ctrl+M, Ctrl+H and
    // Ctrl+[, which a terminal sends as the same codes.
    const KeyCase cases[] = {
        {TerminalKey::character('a'), false, "A"},
        {TerminalKey::character('A'), false, "Shift+A"},
        {TerminalKey::character('1'), false, "1"},
        {TerminalKey::character('!'), false, "Shift+1"},
        {TerminalKey::character(' '), false, "Space"},
        {TerminalKey::character('\r'), false, "Enter"},
        {TerminalKey::character('\n'), false, "Enter"},
        {TerminalKey::character(0x7F), false, "Backspace"},
        {TerminalKey::character('\b'), false, "Backspace"},
        {TerminalKey::character('\t'), false, "Tab"},
        {TerminalKey::character(0x1B), false, "Esc"},
        {TerminalKey::character(0x03), false, "Ctrl+C"},
        {TerminalKey::character(0x1A), false, "Ctrl+Z"},
        {TerminalKey::character(0x1C), false, "Ctrl+\\"},
        // Alt arrives as an ESC before the key.
        {TerminalKey::character('1'), true, "Alt+1"},
        {TerminalKey::character('x'), true, "Alt+X"},
        {TerminalKey::character('X'), true, "Alt+Shift+X"},
        {TerminalKey::character(0x01), true, "Ctrl+Alt+A"},
        {TerminalKey::code("KEY_UP"), true, "Alt+Up"},
        // Key codes of the terminal library.
        {TerminalKey::code("KEY_UP"), false, "Up"},
        {TerminalKey::code("KEY_DOWN"), false, "Down"},
        {TerminalKey::code("KEY_LEFT"), false, "Left"},
        {TerminalKey::code("KEY_RIGHT"), false, "Right"},
        {TerminalKey::code("KEY_HOME"), false, "Home"},
        {TerminalKey::code("KEY_END"), false, "End"},
        {TerminalKey::code("KEY_PPAGE"), false, "PgUp"},
        {TerminalKey::code("KEY_NPAGE"), false, "PgDn"},
        {TerminalKey::code("KEY_IC"), false, "Ins"},
        {TerminalKey::code("KEY_DC"), false, "Del"},
        {TerminalKey::code("KEY_BACKSPACE"), false, "Backspace"},
        {TerminalKey::code("KEY_BTAB"), false, "Shift+Tab"},
        {TerminalKey::code("KEY_SR"), false, "Shift+Up"},
        {TerminalKey::code("KEY_F(1)"), false, "F1"},
        {TerminalKey::code("KEY_F(12)"), false, "F12"},
        // Modified function keys, as terminals number them on.
        {TerminalKey::code("KEY_F(14)"), false, "Shift+F2"},
        {TerminalKey::code("KEY_F(25)"), false, "Ctrl+F1"},
        {TerminalKey::code("KEY_F(48)"), false, "Ctrl+Shift+F12"},
        {TerminalKey::code("KEY_F(53)"), false, "Alt+F5"},
        // Modified cursor keys by their terminal names.
        {TerminalKey::code("kUP5"), false, "Ctrl+Up"},
        {TerminalKey::code("kLFT3"), false, "Alt+Left"},
        {TerminalKey::code("kRIT2"), false, "Shift+Right"},
        {TerminalKey::code("kDC5"), false, "Ctrl+Del"},
        {TerminalKey::code("kHOM7"), false, "Ctrl+Alt+Home"},
        {TerminalKey::code("kNXT6"), false, "Ctrl+Shift+PgDn"},
    };
    for (const auto& c : cases) {
        Translation t = emu::terminal::translate(c.key, c.alt);
        SCOPED_TRACE(std::string(c.pc));
        // Fatal, as the combination is compared only for a key that is to be pressed.
        ASSERT_EQ(t.action, Translation::Action::Press);
        // Comparing the bytes sent covers the order of the keys going down and up as well as which
        // keys they are.
        EXPECT_EQ(emu::combo_bytes(t.combo), bytes_of(c.pc));
    }
}

// The sequences are given without their leading ESC. Cursor keys come with either [ or O in front,
// depending on the terminal's mode. A number after the semicolon is a modifier coded as in the
// cursor key names: [1;5A gives 5 - 1 = 4, Ctrl, and A is Up.
TEST(TerminalKeys, SequencesTheTerminalLibraryDidNotKnowStillMakeTheirKeys) {
    struct Case {
        const char* seq;
        const char* pc;
    } const cases[] = {
        {"[A", "Up"},
        {"OB", "Down"},
        {"[C", "Right"},
        {"OD", "Left"},
        {"[H", "Home"},
        {"OF", "End"},
        {"[2~", "Ins"},
        {"[3~", "Del"},
        {"[5~", "PgUp"},
        {"[6~", "PgDn"},
        {"OP", "F1"},
        {"[15~", "F5"},
        {"[24~", "F12"},
        {"[Z", "Shift+Tab"},
        {"[1;5A", "Ctrl+Up"},
        {"[1;3D", "Alt+Left"},
        {"[3;5~", "Ctrl+Del"},
        {"[1;2P", "Shift+F1"},
        {"[15;6~", "Ctrl+Shift+F5"},
    };
    for (const auto& c : cases) {
        Translation t = emu::terminal::translate_sequence(c.seq);
        SCOPED_TRACE(std::string(c.seq));
        ASSERT_EQ(t.action, Translation::Action::Press);
        EXPECT_EQ(emu::combo_bytes(t.combo), bytes_of(c.pc));
    }
    // These are a bare introducer, a number no key has, a sequence cut off before its final
    // letter, an unknown letter, a mode setting and the start of a bracketed paste. They must be
    // dropped whole; their characters may not reach the PC as typing.
    for (const char* unknown : {"[", "[99~", "[1;5", "Ox", "[?1h", "[200~"})
        EXPECT_EQ(emu::terminal::translate_sequence(unknown).action, Translation::Action::Ignore) << unknown;
}

TEST(TerminalKeys, AltOneReachesTheKeyboardAsAltHeldWithOne) {
    Translation t = emu::terminal::translate(TerminalKey::character('1'), true);
    // Alt (38h) down, 1 (02h) down and up, Alt up.
    EXPECT_EQ(emu::combo_bytes(t.combo), (std::vector<std::uint8_t>{0x38, 0x02, 0x82, 0xB8}));
}

TEST(TerminalKeys, CtrlRightBracketOpensTheKeyPromptWithOrWithoutAlt) {
    for (bool alt : {false, true})
        EXPECT_EQ(emu::terminal::translate(TerminalKey::character(emu::terminal::kPromptChar), alt).action,
                  Translation::Action::Prompt);
}

// Two characters lie outside ASCII and one code is no keyboard key. Function key 70 is beyond the
// modifier groups, and kUP9 leaves 9 - 1 = 8, which is none of Shift, Alt and Ctrl.
TEST(TerminalKeys, WhatTheUsKeyboardCannotTypeIsDropped) {
    for (const auto& k :
         {TerminalKey::character(0xE9), TerminalKey::character(0x20AC), TerminalKey::code("KEY_MOUSE_X"),
          TerminalKey::code("KEY_F(70)"), TerminalKey::code("kUP9")})
        EXPECT_EQ(emu::terminal::translate(k, false).action, Translation::Action::Ignore) << k.name << k.ch;
}

// ---- attributes ---------------------------------------------------------------------

using emu::terminal::ColourDepth;
using emu::terminal::look_of;

// ---- the layout on terminals of every size ----------------------------------------

std::vector<int> rows(int from, int to) {
    // Both ends are included, so 0 to 24 gives 25 rows; a start above the end gives an empty list.
    std::vector<int> v;
    for (int r = from; r <= to; ++r) v.push_back(r);
    return v;
}
// The first list is taken by value, so appending to it leaves the caller's list alone. The order
// is kept, which matters because the layout's rows are compared in sequence.
std::vector<int> join(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct LayoutCase {
    int lines, cols, cursor_row, cursor_col;
    bool prompt;
    std::vector<int> pc_rows;
    int first_column, columns, status_row, mixer_row;
    const char* notice;  // empty: nothing is left out
    int screen_rows = 25;
};

TEST(TerminalLayout, ASmallTerminalDropsTheLinesBelowFirstThenKeepsTheCursorsRowAndRow24) {
    using emu::terminal::layout_for;
    const LayoutCase cases[] = {
        // Room for all, and more.
        {27, 80, 3, 10, false, rows(0, 24), 0, 80, 25, 26, ""},
        {40, 132, 3, 10, false, rows(0, 24), 0, 80, 25, 26, ""},
        // The mixer line goes first, then the status line.
        {26, 80, 3, 10, false, rows(0, 24), 0, 80, 25, -1, "80 x 27 shows the mixer line too"},
        {25, 80, 3, 10, false, rows(0, 24), 0, 80, -1, -1, "80 x 27 shows the mixer line too"},
        // The key prompt needs the status line back.
        {25, 80, 3, 10, true, join(rows(0, 22), {24}), 0, 80, 24, -1,
         "rows 0-22 and 24 of 25 shown, 80 x 27 shows all"},
        // 80 x 24 without a cursor (the pop-up's window), or with it on row
        // 23 or 24: the bottom rows.
        {24, 80, -1, -1, false, rows(2, 24), 0, 80, 23, -1, "rows 2-24 of 25 shown, 80 x 27 shows all"},
        {24, 80, 23, 10, false, rows(2, 24), 0, 80, 23, -1, "rows 2-24 of 25 shown, 80 x 27 shows all"},
        {24, 80, 24, 10, false, rows(2, 24), 0, 80, 23, -1, "rows 2-24 of 25 shown, 80 x 27 shows all"},
        // The cursor higher up: the rows from the top, or up to the
        // cursor's, and row 24 under them.
        {24, 80, 0, 4, false, join(rows(0, 21), {24}), 0, 80, 23, -1,
         "rows 0-21 and 24 of 25 shown, 80 x 27 shows all"},
        {24, 80, 12, 4, false, join(rows(0, 21), {24}), 0, 80, 23, -1,
         "rows 0-21 and 24 of 25 shown, 80 x 27 shows all"},
        {24, 80, 22, 4, false, join(rows(1, 22), {24}), 0, 80, 23, -1,
         "rows 1-22 and 24 of 25 shown, 80 x 27 shows all"},
        {12, 80, 5, 0, false, join(rows(0, 9), {24}), 0, 80, 11, -1,
         "rows 0-9 and 24 of 25 shown, 80 x 27 shows all"},
        {12, 80, 11, 0, false, join(rows(2, 11), {24}), 0, 80, 11, -1,
         "rows 2-11 and 24 of 25 shown, 80 x 27 shows all"},
        // Narrow: the columns up to the cursor's, with the status line.
        {30, 60, 3, 70, false, rows(0, 24), 11, 60, 25, 26,
         "rows 0-24 of 25, columns 11-70 of 80 shown, 80 x 27 shows all"},
        {30, 60, 3, 10, false, rows(0, 24), 0, 60, 25, 26,
         "rows 0-24 of 25, columns 0-59 of 80 shown, 80 x 27 shows all"},
        // Next to nothing.
        {2, 80, 0, 0, false, {24}, 0, 80, 1, -1, "row 24 of 25 shown, 80 x 27 shows all"},
        {1, 80, 0, 0, false, {}, 0, 80, 0, -1, "no row of 25 shown, 80 x 27 shows all"},
        {0, 0, 0, 0, false, {}, 0, 0, -1, -1, "no row of 25, no column shown, 80 x 27 shows all"},
        // 50 rows (the 8x8 font): everything on 80 x 52; on 80 x 27 the
        // cursor's row, row 24 and what lies between or next to them.
        {52, 80, 3, 10, false, rows(0, 49), 0, 80, 50, 51, "", 50},
        {51, 80, 3, 10, false, rows(0, 49), 0, 80, 50, -1, "80 x 52 shows the mixer line too", 50},
        {27, 80, 49, 0, false, rows(24, 49), 0, 80, 26, -1, "rows 24-49 of 50 shown, 80 x 52 shows all", 50},
        {27, 80, 30, 0, false, rows(5, 30), 0, 80, 26, -1, "rows 5-30 of 50 shown, 80 x 52 shows all", 50},
        {27, 80, 3, 0, false, rows(0, 25), 0, 80, 26, -1, "rows 0-25 of 50 shown, 80 x 52 shows all", 50},
        {27, 80, -1, -1, false, rows(0, 25), 0, 80, 26, -1, "rows 0-25 of 50 shown, 80 x 52 shows all", 50},
        {12, 80, 40, 0, false, join({24}, rows(31, 40)), 0, 80, 11, -1,
         "rows 24 and 31-40 of 50 shown, 80 x 52 shows all", 50},
        {12, 80, 10, 0, false, join(rows(1, 10), {24}), 0, 80, 11, -1,
         "rows 1-10 and 24 of 50 shown, 80 x 52 shows all", 50},
        // 28 rows (8x14), and 21 (8x16 on monochrome): its last row stays.
        {27, 80, 27, 0, false, rows(2, 27), 0, 80, 26, -1, "rows 2-27 of 28 shown, 80 x 30 shows all", 28},
        {20, 80, 5, 0, false, join(rows(0, 17), {20}), 0, 80, 19, -1,
         "rows 0-17 and 20 of 21 shown, 80 x 23 shows all", 21},
    };
    for (const auto& c : cases) {
        const auto l = layout_for(c.lines, c.cols, c.cursor_row, c.cursor_col, c.prompt, c.screen_rows);
        const std::string where = std::to_string(c.cols) + " x " + std::to_string(c.lines) + ", cursor " +
                                  std::to_string(c.cursor_row) + "," + std::to_string(c.cursor_col);
        EXPECT_EQ(l.pc_rows, c.pc_rows) << where;
        EXPECT_EQ(l.first_column, c.first_column) << where;
        EXPECT_EQ(l.columns, c.columns) << where;
        EXPECT_EQ(l.status_row, c.status_row) << where;
        EXPECT_EQ(l.mixer_row, c.mixer_row) << where;
        EXPECT_EQ(l.notice(), c.notice) << where;
        // Never the same row twice, and always in screen order.
        for (std::size_t i = 1; i < l.pc_rows.size(); ++i) EXPECT_LT(l.pc_rows[i - 1], l.pc_rows[i]) << where;
        if (c.cursor_row >= 0 && l.pc_rows.size() >= 2) {
            EXPECT_GE(l.terminal_row(c.cursor_row), 0) << where;
        }
    }
}

// ---- the key prompt -----------------------------------------------------------------

using emu::terminal::KeyPrompt;

// Feeds the text one character at a time and returns the outcome of the last one; earlier outcomes
// are dropped, so the deciding key belongs at the end. The cast keeps characters above 7Fh from
// turning negative.
KeyPrompt::Outcome type_into(KeyPrompt& p, const std::string& text) {
    KeyPrompt::Outcome last;
    for (char ch : text) last = p.take(TerminalKey::character(std::uint8_t(ch)), false);
    return last;
}

// Names may be in either case, and several separated by blanks are pressed in the order typed.
// Nothing counts until Enter, so corrections can still be made.
TEST(TerminalKeyPrompt, ANameAndEnterPressTheCombinationsTheTerminalCannotSend) {
    struct Case {
        const char* typed;  // Enter ends each
        std::vector<std::string> pressed;
    };
    // Two strings are written in pieces because a hex escape takes in as many hex digits as
    // follow: \x7f directly before 3 would be read as one longer number. In the first, two deletes
    // cut Ctrl+Q3 back to Ctrl+ before the 3 is added; in the second, F1 is erased entirely.
    const Case cases[] = {
        {"Ctrl+3\r", {"Ctrl+3"}},
        {"ctrl+alt+1\r", {"Ctrl+Alt+1"}},
        {"Alt+1  Enter\r", {"Alt+1", "Enter"}},
        {"Ctrl+]\r", {"Ctrl+]"}},  // the prompt's own key, for the PC
        {"Ctrl+Q3\x7f\x7f"
         "3\r",
         {"Ctrl+3"}},  // typing errors put right
        {"F1\x08\x08"
         "2\r",
         {"2"}},
    };
    for (const auto& c : cases) {
        KeyPrompt p;
        // The prompt starts closed, so it is opened before text is fed to it.
        p.open();
        const auto out = type_into(p, c.typed);
        ASSERT_EQ(out.action, KeyPrompt::Outcome::Action::Press) << c.typed;
        // Fatal, because the loop below indexes the result by the expected count.
        ASSERT_EQ(out.keys.size(), c.pressed.size()) << c.typed;
        for (std::size_t i = 0; i < c.pressed.size(); ++i)
            EXPECT_EQ(emu::combo_bytes(out.keys[i]), bytes_of(c.pressed[i])) << c.typed;
        EXPECT_FALSE(p.is_open());
    }
}

TEST(TerminalKeyPrompt, CtrlRightBracketQuitsEscGoesBackAndAnUnknownNameIsSaid) {
    using Action = KeyPrompt::Outcome::Action;
    KeyPrompt p;
    p.open();
    EXPECT_NE(p.line(80).find("Ctrl+3"), std::string::npos) << p.line(80);
    EXPECT_NE(p.line(80).find("Ctrl-] again quits"), std::string::npos) << p.line(80);
    type_into(p, "Ctrl+");
    EXPECT_NE(p.line(80).find("Ctrl+_"), std::string::npos) << p.line(80);
    EXPECT_EQ(p.take(TerminalKey::character(emu::terminal::kPromptChar), false).action, Action::Quit);
    EXPECT_FALSE(p.is_open());

    for (bool alt : {false, true}) {
        p.open();
        type_into(p, "Ctrl+3");
        // A lone Esc, or an Esc with a key behind it, goes back pressing nothing.
        const auto out = p.take(TerminalKey::character(alt ? 'x' : 0x1B), alt);
        EXPECT_EQ(out.action, Action::Closed);
        EXPECT_TRUE(out.keys.empty());
        EXPECT_FALSE(p.is_open());
    }

    p.open();
    auto out = type_into(p, "Ctrl+3 Ctrl+Q3\r");
    EXPECT_EQ(out.action, Action::Closed);
    EXPECT_TRUE(out.keys.empty());  // none of them
    EXPECT_NE(out.message.find("\"Ctrl+Q3\""), std::string::npos) << out.message;

    p.open();
    out = type_into(p, "\r");
    EXPECT_EQ(out.action, Action::Closed);
    EXPECT_TRUE(out.message.empty());
    // Cursor keys and the like are no text.
    p.open();
    p.take(TerminalKey::code("KEY_UP"), false);
    EXPECT_EQ(type_into(p, "\r").action, Action::Closed);
}

// Characters as the terminal library gives them: Unicode code points.
KeyPrompt::Outcome type_chars(KeyPrompt& p, const std::u32string& text) {
    KeyPrompt::Outcome last;
    for (char32_t ch : text) last = p.take(TerminalKey::character(std::uint32_t(ch)), false);
    return last;
}

TEST(TerminalKeyPrompt, ANameNoKeyHasPressesNothingAndTheMessageSaysWhatWasTyped) {
    struct Case {
        std::u32string typed;  // Enter ends each
        const char* said;      // in the message, as UTF-8
    };
    const Case cases[] = {
        // Characters no key name holds stay in the name: "1" alone would
        // be a key, "Alt+" would be read as Alt with "+".
        {U"é1", "no key is named \"é1\""},
        {U"Alt+ü", "no key is named \"ü\" (in \"Alt+ü\")"},
        {U"€", "no key is named \"€\""},
        {U"Ctrl+😀", "no key is named \"😀\" (in \"Ctrl+😀\")"},
        {U"F13", "no key is named \"F13\""},
        {U"Alt+", "no key is named \"Alt+\""},
        {U"Ctrl+Q3", "no key is named \"Q3\" (in \"Ctrl+Q3\")"},
        // A control character shows as ^ and its letter.
        {U"Ctrl+\x01", "no key is named \"^A\" (in \"Ctrl+^A\")"},
        // One bad name among good ones: none of them is pressed.
        {U"Alt+1 é1 Enter", "\"é1\""},
    };
    for (const auto& c : cases) {
        KeyPrompt p;
        p.open();
        const auto out = type_chars(p, c.typed + U"\r");
        EXPECT_EQ(out.action, KeyPrompt::Outcome::Action::Closed) << c.said;
        EXPECT_TRUE(out.keys.empty()) << c.said;
        EXPECT_NE(out.message.find(c.said), std::string::npos) << out.message;
        EXPECT_NE(out.message.find("tam-emu --help lists all"), std::string::npos) << out.message;
    }
    // What was typed shows in the prompt as typed, and Backspace takes
    // back a whole character.
    KeyPrompt p;
    p.open();
    type_chars(p, U"Alt+ü");
    EXPECT_NE(p.line(80).find("Alt+ü_"), std::string::npos) << p.line(80);
    type_chars(p,
               U"\x7f"
               U"1");
    EXPECT_NE(p.line(80).find("Alt+1_"), std::string::npos) << p.line(80);
    const auto out = type_chars(p, U"\r");
    ASSERT_EQ(out.action, KeyPrompt::Outcome::Action::Press);
    EXPECT_EQ(emu::combo_bytes(out.keys.at(0)), bytes_of("Alt+1"));
}

TEST(TerminalKeyPrompt, ThePromptLineFillsTheTerminalsWidthAndShowsTheEndOfALongName) {
    using emu::terminal::fit_columns;
    KeyPrompt p;
    p.open();
    for (std::size_t width : {40u, 80u, 200u}) {
        // One column a character, the accent too.
        type_chars(p, U"é");
        EXPECT_EQ(emu::terminal::fit_columns(p.line(width), width), p.line(width)) << width;
        type_chars(p, U"\x7f");
    }
    EXPECT_EQ(fit_columns("abé", 5), "abé  ");
    EXPECT_EQ(fit_columns("abécd", 3), "abé");
    // 60 characters typed: on 80 columns the end of the name and the
    // cursor show, on 200 the whole name and the help after it.
    const std::string name = "Ctrl+Alt+Shift+RCtrl+RAlt+RShift+LCtrl+LAlt+LShift+Control+1";
    ASSERT_EQ(name.size(), 60u);
    type_into(p, name);
    EXPECT_NE(p.line(80).find("Shift+Control+1_"), std::string::npos) << p.line(80);
    EXPECT_EQ(p.line(80).size(), 80u);
    EXPECT_NE(p.line(200).find(" " + name + "_  Esc back"), std::string::npos) << p.line(200);
    // More is not taken.
    type_into(p, "X");
    EXPECT_NE(p.line(200).find(name + "_"), std::string::npos) << p.line(200);
}

// ---- the start-up file of the fresh drive -------------------------------------------

TEST(TerminalStartUpFile, NamesEveryProgramOnTheDriveInTheOrderOfUseAndHowToQuit) {
    using emu::terminal::starter_autoexec;
    struct Case {
        std::vector<std::string> programs;
        const char* holds;
    };
    const Case cases[] = {
        {{"TAM-MIX.COM", "TAM-SET.COM"}, "ECHO Drive C: holds TAM-SET.COM and TAM-MIX.COM.\r\n"},
        {{"GFXDEMO.COM", "TAM-MIX.COM", "TAM-SET.COM"},
         "ECHO Drive C: holds TAM-SET.COM, TAM-MIX.COM and GFXDEMO.COM.\r\n"},
        {{"TAM-VOL.COM", "GFXDEMO.COM", "TAM-MIX.COM", "TAM-SET.COM", "ZED.COM", "ABC.COM"},
         // Over two lines when one cannot hold the list.
         "ECHO Drive C: holds TAM-SET.COM, TAM-MIX.COM, TAM-VOL.COM, GFXDEMO.COM, ABC.COM\r\n"
         "ECHO and ZED.COM.\r\n"},
    };
    for (const auto& c : cases) {
        const std::string text = starter_autoexec(c.programs);
        EXPECT_EQ(text.rfind("@ECHO OFF\r\n", 0), 0u) << text;
        EXPECT_NE(text.find(c.holds), std::string::npos) << text;
        // What to type for each program that is there, and nothing for one
        // that is not.
        for (const char* p : {"TAM-VOL", "GFXDEMO"}) {
            const bool there =
                std::find(c.programs.begin(), c.programs.end(), std::string(p) + ".COM") != c.programs.end();
            EXPECT_EQ(text.find(std::string("ECHO ") + p) != std::string::npos, there) << p << "\n" << text;
        }
        EXPECT_NE(text.find("ECHO Type TAM-SET"), std::string::npos) << text;
        EXPECT_NE(text.find("ECHO Ctrl-] twice quits tam-emu.\r\n"), std::string::npos) << text;
        // Every line fits the PC's 80 columns once echoed, with DOS line ends.
        std::size_t at = 0;
        for (std::size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
            const std::string line = text.substr(at, end - at);
            EXPECT_LE(line.size(), 5u + 79u) << line;
            EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        }
        EXPECT_EQ(at, text.size()) << text;
    }
}

// In monochrome the attribute's bits choose a look and not a colour. A foreground of 1 means
// underlined and is drawn in the normal 7; the intensity bit adds 8, making it 15; 70h swaps the
// two. In 00h and 08h foreground and background are both black, so intensity alone does not make
// text visible.
TEST(TerminalLooks, MonochromeAttributesBecomeUnderlineIntensityAndReverse) {
    struct Case {
        std::uint8_t attr;
        bool hidden, underline;
        int fg, bg;
    } const cases[] = {
        {0x07, false, false, 7, 0},   // normal
        {0x0F, false, false, 15, 0},  // intense
        {0x01, false, true, 7, 0},    // underlined
        {0x09, false, true, 15, 0},   // intense underlined
        {0x70, false, false, 0, 7},   // reverse video
        {0x00, true, false, 0, 0},    // nothing shows
        {0x08, true, false, 0, 0},
    };
    for (const auto& c : cases) {
        auto l = look_of(c.attr, ColourDepth::Full, true);
        // Shown as a number; the attribute's own type would print as a character.
        SCOPED_TRACE(int(c.attr));
        EXPECT_EQ(l.hidden, c.hidden);
        EXPECT_EQ(l.underline, c.underline);
        EXPECT_EQ(l.fg, c.fg);
        EXPECT_EQ(l.bg, c.bg);
    }
    // 87h is the normal 07h with the top bit set, which asks for blinking.
    EXPECT_TRUE(look_of(0x87, ColourDepth::Full, true).blink);
}

TEST(TerminalLooks, IntensityShowsAsBoldWhereTheTerminalHasOnlyEightColours) {
    // 1Eh is background 1 and foreground 0Eh, which is 8 + 6. Eight colours cannot express the 8,
    // so bold stands for it and the colour drawn is that of 6.
    auto eight = look_of(0x1E, ColourDepth::Eight, false);  // yellow on blue
    EXPECT_TRUE(eight.bold);
    EXPECT_EQ(emu::terminal::terminal_colour(eight.fg, ColourDepth::Eight),
              emu::terminal::terminal_colour(0x06, ColourDepth::Eight));
    // Sixteen colours have a bright yellow of their own, so bold on top is not wanted.
    EXPECT_FALSE(look_of(0x1E, ColourDepth::Sixteen, false).bold);
    // Without colours, a light background is reverse video.
    EXPECT_TRUE(look_of(0x70, ColourDepth::None, false).reverse);
    // Light on black is how the terminal looks anyway, so it stays as it is.
    EXPECT_FALSE(look_of(0x07, ColourDepth::None, false).reverse);
}

TEST(TerminalLooks, TheSixteenColoursStayDistinctAtEveryDepthThatHasThem) {
    // Each depth has 120 pairs to compare. Eight colours are left out, since there a bright colour
    // and its dark partner share a number and differ by bold.
    for (ColourDepth d : {ColourDepth::Sixteen, ColourDepth::Full})
        for (int a = 0; a < 16; ++a)
            for (int b = a + 1; b < 16; ++b)
                EXPECT_NE(emu::terminal::terminal_colour(a, d), emu::terminal::terminal_colour(b, d))
                    << a << " " << b;
}

// ---- the mixer line -------------------------------------------------------------------

std::array<std::uint8_t, 256> power_on_registers() {
    // The braces set the registers to zero, so those without an entry in the power-on table read
    // 00.
    std::array<std::uint8_t, 256> r{};
    for (const auto& p : emu::MixerChip::kPowerOn) r[p.index] = p.value;
    return r;
}

TEST(TerminalMixerLine, ShowsTheChipsRegistersInIndexOrder) {
    emu::terminal::MixerLine line;
    line.update(power_on_registers(), 1000);
    // Registers holding 00 are listed as well: what puts them on the line is their place in the
    // standard set, not their value.
    EXPECT_EQ(line.text(1000), "Mixer 04h=99 06h=00 0Ah=00 0Ch=00 0Eh=00 22h=99 26h=99 28h=00 2Eh=00");
}

TEST(TerminalMixerLine, AChangeIsMarkedForAMoment) {
    emu::terminal::MixerLine line;
    auto regs = power_on_registers();
    // This first update gives the line something to compare with; a change shows up only against
    // an earlier state.
    line.update(regs, 1000);
    regs[0x22] = 0xBB;
    line.update(regs, 2000);
    // Collects the texts of the segments marked at the given time, so one comparison shows both
    // what is marked and that nothing else is.
    auto marked = [&](std::uint64_t now) {
        std::vector<std::string> m;
        for (const auto& s : line.segments(now))
            if (s.marked) m.push_back(s.text);
        return m;
    };
    EXPECT_EQ(marked(2000), std::vector<std::string>{"22h=BB"});
    // The mark is already gone when exactly kMarkMs have passed since the change.
    EXPECT_EQ(marked(2000 + emu::terminal::MixerLine::kMarkMs), std::vector<std::string>{});
    // Just the mark wears off; the new value stays on the line.
    EXPECT_NE(line.text(5000).find("22h=BB"), std::string::npos);
}

TEST(TerminalMixerLine, OtherRegistersAppearOnceAProgramChangesThem) {
    emu::terminal::MixerLine line;
    auto regs = power_on_registers();
    line.update(regs, 0);
    // A register outside the standard set stays off the line until a program changes it, so this
    // is the state the next update is measured against.
    EXPECT_EQ(line.text(0).find("3Ch"), std::string::npos);
    regs[0x3C] = 0x1F;
    line.update(regs, 10);
    EXPECT_NE(line.text(10).find("3Ch=1F"), std::string::npos);
    EXPECT_LE(line.text(10).size(), emu::terminal::MixerLine::kWidth);
    // Many of them: the newest stay in sight, the line stays in its width.
    for (int i = 0x40; i < 0x60; ++i) {
        // One register changes per update, each at a later time, which makes 5Fh the newest. The
        // 32 entries of seven characters with their blanks would need about 224 columns, so older
        // ones have to give way.
        regs[std::size_t(i)] = 1;
        line.update(regs, std::uint64_t(20 + i));
    }
    EXPECT_LE(line.text(200).size(), emu::terminal::MixerLine::kWidth);
    EXPECT_NE(line.text(200).find("5Fh=01"), std::string::npos);
}

TEST(TerminalMixerLine, SaysSoWhenTheMachineHasNoCard) {
    emu::terminal::MixerLine line;
    // No registers are passed in: the message has to work without an update.
    line.no_card();
    EXPECT_EQ(line.text(0), "Mixer: this machine has no sound card");
}

// ---- text on a graphics screen ----------------------------------------------------------

TEST(GraphicsRow, TextOnAPlainBackgroundReadsFromThePixels) {
    std::vector<std::uint8_t> mem(emu::kMemorySize, 0);
    // The framebuffer is handed a pointer into mem, so mem is declared first and outlives it.
    emu::Framebuffer fb(mem.data());
    // Mode 13h is 320 x 200 pixels, which with characters of 8 x 8 gives 40 columns and 25 rows,
    // so row 24 is the last.
    fb.set_mode(emu::graphics_mode(0x13));
    const std::string text = "TAM-MIX function :";
    for (std::size_t i = 0; i < text.size(); ++i) fb.draw_char(24, 1 + int(i), std::uint8_t(text[i]), 0x06);
    // The text fills columns 1 to 18. The first 20 characters take in one blank on either side,
    // which shows that the columns are kept and that nothing is read out of empty background.
    EXPECT_EQ(emu::terminal::readable_text(fb, 24).substr(0, 20), " TAM-MIX function : ");
}

// GFXDEMO 12 X: a picture in mode 12h with stripes through row 24; each
// key after the first two draws "XOR over the picture" there by
// exclusive-or, the third key ends the program.
class BiosTextRow : public ::testing::Test {
  protected:
    // The closing \r starts the program, and its command line is typed rather than run to the next
    // prompt, because the program waits for keys and gives none until it ends. A failed boot ends
    // this helper, not the test that called it.
    void start(emu::TestPC& pc) {
        pc.copy_program("GFXDEMO.COM");
        ASSERT_TRUE(pc.boot()) << pc.fault_report();
        pc.type("GFXDEMO 12 X\r");
    }
    // Looks at the bottom row alone, where the demo draws its text.
    static bool row_has(const emu::terminal::BiosText& t, const char* text) {
        return t.row(24).find(text) != std::string::npos;
    }
};

TEST_F(BiosTextRow, FollowsTextDrawnByExclusiveOrOverAPicture) {
    emu::TestPC pc;
    // Attached before the machine boots, so it is in place when the program sets its mode and
    // draws.
    emu::terminal::BiosText text(pc.machine(), emu::graphics(pc.machine()));
    start(pc);
    pc.press("Space", 0);
    ASSERT_TRUE(pc.run_until([&] { return row_has(text, "XOR over the picture"); }, 20000));
    // Found at column 1, the column it was drawn at.
    EXPECT_EQ(text.row(24).find("XOR"), 1u);
    // Drawn a second time, the text is gone from the screen and from here.
    pc.press("Space", 0);
    // Exclusive-or with the same text twice restores the pixels, so the row must read as blanks
    // although the picture's stripes are still there.
    ASSERT_TRUE(pc.run_until([&] { return text.row(24).find_first_not_of(' ') == std::string::npos; }, 5000));
    // Taken before the last key, so the prompt waited for is the one after the program's end and
    // not the one it was started from.
    const std::uint64_t prompts = pc.prompts();
    pc.press("Space", 0);
    EXPECT_TRUE(pc.run_until([&] { return pc.at_prompt_since(prompts); }, 5000));
}

TEST_F(BiosTextRow, PassesEveryCallOnUnchanged) {
    // The same run with and without it in between: the same picture.
    auto picture_after_first_key = [&](bool listen) {
        // Declared before the listener, which is therefore destroyed first and does not outlive
        // the machine it was given.
        emu::TestPC pc;
        std::unique_ptr<emu::terminal::BiosText> text;
        if (listen)
            text = std::make_unique<emu::terminal::BiosText>(pc.machine(), emu::graphics(pc.machine()));
        start(pc);
        pc.press("Space", 0);
        // Both runs wait the same time, so the pictures are taken at the same point of the demo.
        pc.wait_ms(15000);
        // The lambda returns the picture by value, so it remains valid after this machine is gone.
        return emu::graphics(pc.machine()).framebuffer().picture();
    };
    const emu::Picture with = picture_after_first_key(true), without = picture_after_first_key(false);
    // A width of 640 shows that the demo's graphics mode was reached; two equal text screens would
    // otherwise satisfy the comparison below.
    EXPECT_EQ(with.width, 640);
    EXPECT_TRUE(with == without);
}

}  // namespace
