// The four option panels, FM steering, the converter's input and filter,
// the input test and stereo/mono: what each lights when it opens, what
// each key and click chooses and writes, the clicks that do nothing, the
// pointer before keys, and the input test's area after the panel closes.
#include <gtest/gtest.h>

#include "tests/system/mix_panels_support.h"

namespace {

using namespace mixpanels;

struct Option {
    int row, col, width, hot_col;
};
const std::vector<Option> kFmOptions = {
    {12, 52, 13, 53}, {15, 52, 13, 59}, {18, 52, 13, 59}, {21, 52, 13, 53}};
// MIC, CD, LINE, then LOW and HIGH.
const std::vector<Option> kAdcOptions = {
    {12, 52, 13, 55}, {15, 52, 13, 55}, {18, 52, 13, 55}, {21, 46, 10, 50}, {21, 62, 10, 64}};
const std::vector<Option> kAdcTestOptions = {{15, 52, 13, 55}, {19, 52, 13, 57}};
const std::vector<Option> kStereoOptions = {{15, 52, 13, 53}, {19, 52, 13, 55}};

// One character per option: '*' lit (its text in 5Eh), '.' not lit (17h
// with the hot letter in 1Bh), '?' anything else. The cell under the shown
// pointer has its colours inverted by the driver and is not looked at.
std::string lit(emu::TestPC& pc, const std::vector<Option>& options) {
    int pointer_row = -1, pointer_col = -1;
    if (mouse(pc).visibility() == 0) {
        pointer_row = mouse(pc).position().y / 8;
        pointer_col = mouse(pc).position().x / 8;
    }
    std::string s;
    for (const auto& o : options) {
        bool on = true, off = true;
        for (int c = o.col; c < o.col + o.width; ++c) {
            if (o.row == pointer_row && c == pointer_col) continue;
            std::uint8_t a = pc.cell(o.row, c).attr;
            on = on && a == 0x5E;
            off = off && a == (c == o.hot_col ? 0x1B : 0x17);
        }
        s += on ? '*' : (off ? '.' : '?');
    }
    return s;
}

constexpr int kSwitch = -1;  // the input test's switch instead of a register
constexpr int kNoWrite = -1;
constexpr std::uint8_t kMarker = 0x7F;  // put there before each step

struct Panel {
    const char* name;
    PanelEntry entry;
    int reg;
    const std::vector<Option>* options;
};
const Panel kFmPanel{"FM steering", kFmChannel, 0x06, &kFmOptions};
const Panel kAdcPanel{"ADC input", kAdcChannel, 0x0C, &kAdcOptions};
const Panel kAdcTestPanel{"ADC test", kAdcTest, kSwitch, &kAdcTestOptions};
const Panel kStereoPanel{"stereo/mono", kStereo, 0x0E, &kStereoOptions};

std::uint8_t setting(emu::TestPC& pc, const Panel& p) {
    return p.reg == kSwitch ? var<std::uint8_t>(pc, "adc_test_on") : pc.mixer(std::uint8_t(p.reg));
}
void set_setting(emu::TestPC& pc, const Panel& p, std::uint8_t v) {
    if (p.reg == kSwitch)
        set_var<std::uint8_t>(pc, "adc_test_on", v);
    else
        set_mixer(pc, std::uint8_t(p.reg), v);
}

void start_with(emu::TestPC& pc, const Panel& p, std::uint8_t value) {
    install(pc);
    ASSERT_TRUE(open_window(pc)) << pc.fault_report();
    set_setting(pc, p, value);
    ASSERT_TRUE(open_panel(pc, p.entry)) << p.name << "\n" << pc.fault_report();
}

TEST(OptionPanels, EachOpensWithItsLayoutAndNothingWritten) {
    struct Case {
        const Panel& panel;
        std::uint8_t value;
        const char* lit;
        int top, title_col;
        const char* title;
        std::vector<const char*> texts;
    } cases[] = {
        {kFmPanel,
         0x9B,
         "*...",
         10,
         48,
         "<FM STEERING CONTROL>",
         {" NO STEERING ", " ST TO LEFT  ", " ST TO RIGHT ", " MUTE        "}},
        {kFmPanel, 0x60, "...*", 10, 48, "<FM STEERING CONTROL>", {}},
        {kFmPanel, 0xDF, "..*.", 10, 48, "<FM STEERING CONTROL>", {}},
        {kAdcPanel,
         0x00,
         "*..*.",
         10,
         50,
         "<ADC INPUT SELECT>",
         {"   M I C     ", "   C D       ", "   L I N E   ", "  L O W   ", "  H I G H "}},
        {kAdcPanel, 0x2E, "..*.*", 10, 50, "<ADC INPUT SELECT>", {}},
        {kAdcPanel, 0x0A, ".*..*", 10, 50, "<ADC INPUT SELECT>", {}},
        {kAdcPanel, 0x04, "...*.", 10, 50, "<ADC INPUT SELECT>", {}},  // source 10 lights no input
        {kAdcTestPanel, 0, ".*", 12, 50, "<ADC INPUT TEST>", {"   O N       ", "   O F F     "}},
        {kAdcTestPanel, 1, "*.", 12, 50, "<ADC INPUT TEST>", {}},
        {kStereoPanel, 0x22, "*.", 12, 50, "<STEREO/MONO SET>", {" S T E R E O ", "   M O N O   "}},
        {kStereoPanel, 0x20, ".*", 12, 50, "<STEREO/MONO SET>", {}},
    };
    for (const auto& c : cases) {
        emu::TestPC pc;
        start_with(pc, c.panel, c.value);
        const auto& options = *c.panel.options;
        EXPECT_EQ(c.lit, lit(pc, options)) << c.panel.name << " " << int(c.value);
        EXPECT_EQ(c.value, setting(pc, c.panel)) << c.panel.name << " " << int(c.value);
        EXPECT_EQ(c.title, text_row(pc, c.top, c.title_col, int(std::string(c.title).size())))
            << c.panel.name;
        EXPECT_EQ(0x34, attr_at(pc, c.top, c.title_col)) << c.panel.name;
        EXPECT_EQ("< OK >", text_row(pc, c.top + 1, 41, 6)) << c.panel.name;
        EXPECT_EQ(0x31, attr_at(pc, c.top + 1, 42)) << c.panel.name;  // the pointer may sit on column 41
        // The frame's corners, and the buttons' frames around the texts on
        // columns 51-65.
        EXPECT_EQ(0xDA, pc.cell(c.top, 40).ch) << c.panel.name;
        EXPECT_EQ(0xD9, pc.cell(23, 77).ch) << c.panel.name;
        EXPECT_EQ(0x34, attr_at(pc, 23, 77)) << c.panel.name;
        for (std::size_t i = 0; i < c.texts.size(); ++i) {
            const auto& o = options[i];
            EXPECT_EQ(c.texts[i], text_row(pc, o.row, o.col, o.width)) << c.panel.name << " " << i;
            if (o.col == 52) {
                EXPECT_EQ(0xDA, pc.cell(o.row - 1, 51).ch) << c.panel.name << " " << i;
                EXPECT_EQ(0xD9, pc.cell(o.row + 1, 65).ch) << c.panel.name << " " << i;
                EXPECT_EQ(0x31, attr_at(pc, o.row, 51)) << c.panel.name << " " << i;
            }
        }
    }
}

TEST(OptionPanels, AdcInputHasAFilterFrame) {
    emu::TestPC pc;
    start_with(pc, kAdcPanel, 0x00);
    EXPECT_EQ("<FILTER>", text_row(pc, 20, 55, 8));
    EXPECT_EQ(0xDA, pc.cell(20, 42).ch);
    EXPECT_EQ(0xD9, pc.cell(22, 75).ch);
    EXPECT_EQ(0x34, attr_at(pc, 22, 75));
}

// Steps within one panel, each from the state the step before left. Keys
// are key names; `typed` is text typed with the keys that make it.
struct Step {
    const char* keys;
    const char* typed;
    int written;  // kNoWrite: the marker stays
    const char* lit;
};

void run_steps(const Panel& p, std::uint8_t start, const std::vector<Step>& steps) {
    emu::TestPC pc;
    start_with(pc, p, start);
    for (const auto& s : steps) {
        std::string what = std::string(p.name) + " after " + s.keys + s.typed;
        set_setting(pc, p, kMarker);
        pc.keys(s.keys);
        pc.type(s.typed, 50);
        EXPECT_EQ(s.written == kNoWrite ? kMarker : s.written, setting(pc, p)) << what;
        EXPECT_EQ(s.lit, lit(pc, *p.options)) << what;
        EXPECT_TRUE(title_shown(pc, p.entry)) << what;
    }
}

TEST(OptionKeys, FmSteering) {
    // Bits 3-1 of the opening value are carried over, bits 7, 4 and 0 are not.
    run_steps(kFmPanel, 0x9B,
              {
                  {"", "L", 0x2A, ".*.."},
                  {"Up", "", 0x0A, "*..."},
                  {"Up", "", 0x6A, "...*"},    // from the top to the bottom
                  {"Down", "", 0x0A, "*..."},  // and back
                  {"Down", "", 0x2A, ".*.."},
                  {"", "r", 0x4A, "..*."},
                  {"", "R", 0x4A, "..*."},  // the current option again: written again
                  {"", "m", 0x6A, "...*"},
                  {"", "N", 0x0A, "*..."},
                  {"Left Right PgDn F1", "x5 ", kNoWrite, "*..."},
              });
}

TEST(OptionKeys, AdcInputAndFilter) {
    run_steps(kAdcPanel, 0x00,
              {
                  {"", "L", 0x06, "..**."},
                  {"", "H", 0x0E, "..*.*"},
                  {"Up", "", 0x0A, ".*..*"},  // LINE, CD, MIC upwards
                  {"Up", "", 0x08, "*...*"},
                  {"Up", "", 0x0E, "..*.*"},  // wraps
                  {"Down", "", 0x08, "*...*"},
                  {"Down", "", 0x0A, ".*..*"},
                  {"Left", "", 0x02, ".*.*."},
                  {"Left", "", 0x02, ".*.*."},
                  {"Right", "", 0x0A, ".*..*"},
                  {"", "o", 0x02, ".*.*."},
                  {"", "h", 0x0A, ".*..*"},
                  {"", "m", 0x08, "*...*"},
                  {"", "c", 0x0A, ".*..*"},
                  {"", "l", 0x0E, "..*.*"},
                  {"PgUp End", "xS", kNoWrite, "..*.*"},
              });
    // A choice clears every bit outside the two fields.
    run_steps(kAdcPanel, 0x2E, {{"", "C", 0x0A, ".*..*"}});
    run_steps(kAdcPanel, 0xF1, {{"", "m", 0x00, "*..*."}});
    // Source 10: no input lit, Up and Down do nothing, the filter keeps the
    // source as it is, and a hot key lights an input.
    run_steps(kAdcPanel, 0x04,
              {
                  {"Up Down", "", kNoWrite, "...*."},
                  {"", "H", 0x0C, "....*"},
                  {"Left", "", 0x04, "...*."},
                  {"Down", "", kNoWrite, "...*."},
                  {"", "M", 0x00, "*..*."},
              });
}

TEST(OptionKeys, AdcTestSwitch) {
    run_steps(kAdcTestPanel, 0,
              {
                  {"", "O", 1, "*."},
                  {"", "F", 0, ".*"},
                  {"", "o", 1, "*."},
                  {"", "f", 0, ".*"},
                  // One code per key: "H" is Up's code, "P" Down's, End's is "O".
                  {"", "H", 1, "*."},
                  {"", "P", 0, ".*"},
                  {"End", "", 1, "*."},
                  {"Down", "", 0, ".*"},
                  {"Up", "", 1, "*."},
                  {"Up", "", 1, "*."},
                  {"Left Right PgDn", "hpx", kNoWrite, "*."},
              });
}

TEST(OptionKeys, StereoMono) {
    run_steps(kStereoPanel, 0x22,
              {
                  {"", "S", 0x02, "*."},  // the lit option again: bit 5 cleared
                  {"", "m", 0x00, ".*"},
                  {"", "H", 0x02, "*."},
                  {"", "P", 0x00, ".*"},
                  {"Del", "", 0x02, "*."},    // Del's code is "S"
                  {"Right", "", 0x00, ".*"},  // Right's is "M"
                  {"Up", "", 0x02, "*."},
                  {"Down", "", 0x00, ".*"},
                  {"Down", "", 0x00, ".*"},
                  {"", "s", 0x02, "*."},
                  {"Left PgDn", "hx", kNoWrite, "*."},
              });
    run_steps(kStereoPanel, 0x20, {{"", "M", 0x00, ".*"}});
}

TEST(OptionKeys, EscAndEnterClose) {
    for (const Panel* p : {&kFmPanel, &kAdcPanel, &kAdcTestPanel, &kStereoPanel}) {
        for (const char* key : {"Esc", "Enter"}) {
            emu::TestPC pc;
            start_with(pc, *p, 0);
            pc.keys(key);
            EXPECT_FALSE(title_shown(pc, p->entry)) << p->name << " " << key;
            EXPECT_TRUE(in_popup(pc)) << p->name << " " << key;
        }
    }
}

// FM steering and the input panel park the pointer in the corner before
// every key; the two-option panels leave it where it is.
TEST(OptionKeys, PointerBeforeAKey) {
    struct Case {
        const Panel& panel;
        bool parked;
    } cases[] = {{kFmPanel, true}, {kAdcPanel, true}, {kAdcTestPanel, false}, {kStereoPanel, false}};
    for (const auto& c : cases) {
        emu::TestPC pc;
        start_with(pc, c.panel, 0);
        EXPECT_EQ(std::make_pair(328, 616), mouse(pc).limits_x()) << c.panel.name;
        EXPECT_EQ(std::make_pair((c.panel.entry.title_row + 1) * 8, 176), mouse(pc).limits_y())
            << c.panel.name;
        EXPECT_EQ(0, mouse(pc).visibility()) << c.panel.name;
        pc.mouse_move(x_of(60), y_of(17));
        pc.keys("PgDn");
        int want_x = c.parked ? 328 : x_of(60),
            want_y = c.parked ? (c.panel.entry.title_row + 1) * 8 : y_of(17);
        EXPECT_EQ(want_x, mouse(pc).position().x) << c.panel.name;
        EXPECT_EQ(want_y, mouse(pc).position().y) << c.panel.name;
    }
}

// Clicks in one panel, each from the state the one before left.
struct Click {
    int col, row;
    int written;      // kNoWrite: nothing chosen
    const char* lit;  // nullptr: the panel closes
};

void run_clicks(const Panel& p, std::uint8_t start, const std::vector<Click>& clicks) {
    emu::TestPC pc;
    start_with(pc, p, start);
    for (const auto& c : clicks) {
        std::string what =
            std::string(p.name) + " click " + std::to_string(c.col) + "," + std::to_string(c.row);
        set_setting(pc, p, kMarker);
        click_at(pc, c.col, c.row);
        EXPECT_EQ(c.written == kNoWrite ? kMarker : c.written, setting(pc, p)) << what;
        if (!c.lit) {
            EXPECT_FALSE(title_shown(pc, p.entry)) << what;
            EXPECT_TRUE(in_popup(pc)) << what;
            return;
        }
        EXPECT_TRUE(title_shown(pc, p.entry)) << what;
        EXPECT_EQ(c.lit, lit(pc, *p.options)) << what;
        if (c.written != kNoWrite) {
            // The pointer is put back where it was clicked.
            EXPECT_EQ(x_of(c.col), mouse(pc).position().x) << what;
            EXPECT_EQ(y_of(c.row), mouse(pc).position().y) << what;
        }
    }
}

TEST(OptionMouse, FmSteering) {
    run_clicks(kFmPanel, 0x00,
               {
                   {55, 10, kNoWrite, "*..."},  // towards the title: the pointer stops on row 11
                   {58, 13, kNoWrite, "*..."},  // between two buttons
                   {58, 14, kNoWrite, "*..."},
                   {51, 15, kNoWrite, "*..."},  // a button's frame
                   {65, 18, kNoWrite, "*..."},
                   {46, 11, kNoWrite, "*..."},  // the last character of "< OK >"
                   {52, 15, 0x20, ".*.."},
                   {64, 18, 0x40, "..*."},
                   {58, 21, 0x60, "...*"},
                   {60, 12, 0x00, "*..."},
                   {60, 12, 0x00, "*..."},  // the lit option again
                   {45, 11, kNoWrite, nullptr},
               });
    run_clicks(kFmPanel, 0x00, {{41, 11, kNoWrite, nullptr}});
}

TEST(OptionMouse, AdcInputAndFilter) {
    run_clicks(kAdcPanel, 0x00,
               {
                   {52, 18, 0x06, "..**."},
                   {64, 15, 0x02, ".*.*."},
                   {63, 21, 0x0A, ".*..*"},
                   {47, 21, 0x02, ".*.*."},
                   {71, 21, 0x0A, ".*..*"},
                   {55, 21, 0x02, ".*.*."},
                   {46, 21, kNoWrite, ".*.*."},  // the LOW text's first column
                   {56, 21, kNoWrite, ".*.*."},  // between the two filter texts
                   {62, 21, kNoWrite, ".*.*."},
                   {72, 21, kNoWrite, ".*.*."},
                   {51, 12, kNoWrite, ".*.*."},
                   {65, 12, kNoWrite, ".*.*."},
                   {52, 12, 0x00, "*..*."},
                   {46, 11, kNoWrite, "*..*."},
                   {41, 11, kNoWrite, nullptr},
               });
}

TEST(OptionMouse, TwoOptionPanels) {
    run_clicks(kAdcTestPanel, 0,
               {
                   {52, 15, 1, "*."},
                   {64, 19, 0, ".*"},
                   {52, 17, kNoWrite, ".*"},
                   {65, 15, kNoWrite, ".*"},
                   {46, 13, kNoWrite, ".*"},
                   {45, 13, kNoWrite, nullptr},
               });
    run_clicks(kStereoPanel, 0x20,
               {
                   {52, 15, 0x02, "*."},
                   {64, 19, 0x00, ".*"},
                   {58, 16, kNoWrite, ".*"},
                   {41, 13, kNoWrite, nullptr},
               });
}

TEST(OptionMouse, RightClickCloses) {
    for (const Panel* p : {&kFmPanel, &kAdcPanel, &kAdcTestPanel, &kStereoPanel}) {
        emu::TestPC pc;
        start_with(pc, *p, 0);
        click_at(pc, 58, 15, "right");
        EXPECT_FALSE(title_shown(pc, p->entry)) << p->name;
        EXPECT_TRUE(in_popup(pc)) << p->name;
    }
}

// After the input test panel the bottom of the window is drawn again: the
// test area's frame, which takes every mark away, and the "OFF" line only
// when the test is off.
TEST(AdcTestPanel, LeavingRedrawsTheTestArea) {
    emu::TestPC pc;
    start_with(pc, kAdcTestPanel, 0);
    pc.type("O");
    pc.keys("Esc");
    ASSERT_EQ(1, var<std::uint8_t>(pc, "adc_test_on"));
    EXPECT_NE("The ADC input test is OFF", text_row(pc, 22, 28, 25));
    // The main window's loop marks the silent input's samples in column 38.
    ASSERT_TRUE(pc.run_until([&] { return pc.cell(22, 38).ch == 0x0E; }, 1000));

    ASSERT_TRUE(open_panel(pc, kAdcTest));
    pc.type("F");
    pc.keys("Esc");
    EXPECT_EQ("The ADC input test is OFF", text_row(pc, 22, 28, 25));
    EXPECT_EQ(0x01, attr_at(pc, 22, 28));
    for (int col = 3; col < 77; ++col) {
        if (col < 28 || col >= 53) {
            EXPECT_EQ(' ', pc.cell(22, col).ch) << col;
            EXPECT_EQ(0x01, attr_at(pc, 22, col)) << col;
        }
    }
    struct Cell {
        int row, col;
        std::uint8_t ch;
    } frame[] = {{21, 2, 0xDA},  {21, 77, 0xBF}, {22, 2, 0xB3}, {23, 2, 0xC0}, {23, 40, 0xC4},
                 {23, 77, 0xD9}, {23, 0, 0xB3},  {23, 1, ' '},  {23, 78, ' '}, {23, 79, 0xB3},
                 {24, 0, 0xC0},  {24, 50, 0xC4}, {24, 79, 0xD9}};
    for (const auto& f : frame) {
        EXPECT_EQ(f.ch, pc.cell(f.row, f.col).ch) << f.row << "," << f.col;
        EXPECT_EQ(0x01, attr_at(pc, f.row, f.col)) << f.row << "," << f.col;
    }
}

}  // namespace
