// The pop-up's arithmetic: where the input test's marks go and in which
// colour, the pointer's cell, moving through the menu, and the clock.
#include <gtest/gtest.h>

#include <cstring>

#include "mixer/popup/adc_test.h"
#include "mixer/popup/clock.h"
#include "mixer/popup/menu.h"
#include "mixer/screen/mouse.h"

namespace {

TEST(InputTestMarks, SamplesSpreadOverColumns6To69) {
    // Four sample values share a column, 6 + sample / 4: 83h (131) gives 6 + 32 = 38, 84h gives
    // 39.
    struct Case {
        uint8_t sample;
        int16_t column;
    } cases[] = {{0x00, 6}, {0x80, 38}, {0x81, 38}, {0x83, 38}, {0x84, 39}, {0xFF, 69}};
    for (auto c : cases) EXPECT_EQ(c.column, adc_mark_column(c.sample)) << (int)c.sample;
}

TEST(InputTestMarks, ColourFollowsTheCountersHighByte) {
    // The attribute is the high byte without its top bit, which in a text cell can mean blinking:
    // FFFFh gives 7Fh, and 8000h gives 0.
    struct Case {
        uint16_t counter;
        uint8_t attribute;
    } cases[] = {{0x0001, 0x00}, {0x00FF, 0x00}, {0x0100, 0x01},
                 {0x1E42, 0x1E}, {0x8000, 0x00}, {0xFFFF, 0x7F}};
    for (auto c : cases) EXPECT_EQ(c.attribute, adc_mark_attribute(c.counter)) << c.counter;
}

TEST(Pointer, EightUnitsACell) {
    // The division rounds toward zero: -7 belongs to cell 0, where an arithmetic shift right by
    // three would give -1.
    struct Case {
        int16_t units, cell;
    } cases[] = {{0, 0}, {7, 0}, {215, 26}, {216, 27}, {408, 51}, {-7, 0}};
    for (auto c : cases) EXPECT_EQ(c.cell, pointer_cell(c.units)) << c.units;
}

TEST(Menu, LabelsFitTheFrame) {
    for (int i = 0; i < MENU_ENTRIES; ++i) EXPECT_EQ(18u, std::strlen(menu_labels[i])) << i;
    EXPECT_LE(std::strlen(TITLE_TEXT), 72u);
    EXPECT_EQ(0, std::strncmp(TITLE_TEXT, " TAMBREL PRO  Mixer Control", 27));
    // The version line must cover the credit line completely.
    EXPECT_EQ(std::strlen(VERSION_TEXT), std::strlen(CREDIT_TEXT));
}

TEST(Menu, UpAndDownWrapAround) {
    // Exit is the last entry, so going up from entry 0 lands on it and going down from it returns
    // to 0.
    EXPECT_EQ(MENU_EXIT, menu_entry_above(0));
    EXPECT_EQ(0, menu_entry_below(MENU_EXIT));
    EXPECT_EQ(4, menu_entry_above(5));
    EXPECT_EQ(6, menu_entry_below(5));
}

TEST(Menu, EntryUnderThePointer) {
    // Entries lie one to a row from row 7 to row 18, in columns 27 to 50 inclusive; the entry is
    // row - 7, so row 12 gives 5. A cell just outside on any side gives -1.
    struct Case {
        int16_t column, row, entry;
    } cases[] = {{27, 7, 0},  {50, 18, 11}, {26, 10, -1}, {51, 10, -1},
                 {30, 6, -1}, {30, 19, -1}, {40, 12, 5}};
    for (auto c : cases) EXPECT_EQ(c.entry, menu_entry_at(c.column, c.row)) << c.column << "," << c.row;
}

TEST(Clock, MillisecondsBetweenTwoReadings) {
    // The last field of a reading is in hundredths of a second: 10 to 65 is 55 hundredths, or 550
    // ms. The February rows cover the century rule: 2000 has a 29th, so noon on the 28th to noon
    // on 1 March is two days, but in 2100 it is one. In 1996 the span is one hour to midnight plus
    // the whole 29th, 25 hours.
    struct Case {
        const char* what;
        DosClock from, to;
        int32_t ms;
    } cases[] = {
        {"same second", dos_clock(1993, 5, 17, 10, 0, 0, 10), dos_clock(1993, 5, 17, 10, 0, 0, 65), 550},
        {"two seconds", dos_clock(1993, 5, 17, 10, 0, 58, 90), dos_clock(1993, 5, 17, 10, 1, 0, 95), 2050},
        {"midnight", dos_clock(1993, 5, 17, 23, 59, 59, 50), dos_clock(1993, 5, 18, 0, 0, 1, 0), 1500},
        {"end of February, leap year", dos_clock(1996, 2, 28, 23, 0, 0, 0), dos_clock(1996, 3, 1, 0, 0, 0, 0),
         25 * 3600 * 1000},
        {"end of February, 2000", dos_clock(2000, 2, 28, 12, 0, 0, 0), dos_clock(2000, 3, 1, 12, 0, 0, 0),
         2 * 86400 * 1000},
        {"end of February, 2100", dos_clock(2100, 2, 28, 12, 0, 0, 0), dos_clock(2100, 3, 1, 12, 0, 0, 0),
         86400 * 1000},
        {"new year", dos_clock(1999, 12, 31, 23, 59, 59, 0), dos_clock(2000, 1, 1, 0, 0, 0, 0), 1000},
    };
    for (const auto& c : cases) EXPECT_EQ(c.ms, clock_difference_ms(c.from, c.to)) << c.what;
}

}  // namespace
