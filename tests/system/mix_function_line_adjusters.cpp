// The function line's adjusters on the card: what each entry shows from its
// register, what the left and right keys make of it, and what is written to
// the mixer after each key.
#include "tests/system/mix_function_line_support.h"

namespace {

using namespace fline;
using Writes = std::vector<MixerWriteLog::Write>;

struct Case {
    const char* what;
    int ups;                  // from Exit to the entry
    std::uint8_t reg, value;  // set on the card before the line opens
    const char* shown;        // label and setting on arrival
    const char* keys;         // then pressed on the entry
    const char* shown_after;
    Writes writes;  // made for those keys, in order
};

class Adjusters : public ::testing::TestWithParam<Case> {};

TEST_P(Adjusters, ShowChangeAndWrite) {
    const Case& c = GetParam();
    LinePC l;
    l.start_graphics(0x12);
    l.mixer().set_reg(c.reg, c.value);
    ASSERT_TRUE(l.open());
    l.walk_up(c.ups);
    EXPECT_EQ(c.shown, l.shown());
    l.keys(c.keys);
    EXPECT_EQ(c.shown_after, l.shown());
    EXPECT_EQ(c.writes, l.log.writes);
    l.keys("Esc");
    ASSERT_TRUE(l.close());
    EXPECT_TRUE(l.pc.picture() == l.before);
}

const Case kCases[] = {
    // Levels: the right channel's nibble is shown, both channels written.
    {"master_esc_at_once", 9, 0x22, 0x9C, "MASTER volume     12", "Esc", "Exit", {{0x22, 0xCC}}},
    {"mic_stops_at_7",
     5,
     0x0A,
     0x07,
     "MIC volume         7",
     "Right",
     "MIC volume         7",
     {{0x0A, 0x77}}},
    {"level_stops_at_0",
     6,
     0x28,
     0x50,
     "CD volume          0",
     "Left",
     "CD volume          0",
     {{0x28, 0x00}}},
    {"level_stops_at_15",
     8,
     0x04,
     0x3F,
     "VOC volume        15",
     "Right",
     "VOC volume        15",
     {{0x04, 0xFF}}},
    {"level_steps",
     7,
     0x2E,
     0x05,
     "LINE volume        5",
     "Right Right Left",
     "LINE volume        6",
     {{0x2E, 0x66}, {0x2E, 0x77}, {0x2E, 0x66}}},
    {"mic_reads_three_bits",
     5,
     0x0A,
     0x0E,
     "MIC volume         6",
     "Left",
     "MIC volume         5",
     {{0x0A, 0x55}}},
    // FM steering: bits 6-5, bits 3-0 carried over, bits 7 and 4 written 0.
    {"fm_left_to_right", 3, 0x06, 0x3B, "FM channel LEFT", "Left", "FM channel RIGHT", {{0x06, 0x4B}}},
    {"fm_right_wraps", 3, 0x06, 0x0F, "FM channel BOTH", "Right", "FM channel MUTE", {{0x06, 0x6F}}},
    {"fm_any_key_writes", 3, 0x06, 0xBB, "FM channel LEFT", "A", "FM channel LEFT", {{0x06, 0x2B}}},
    // The converter's input: bits 3-1, every other bit written 0.
    {"adc_right_from_mic_h",
     2,
     0x0C,
     0x28,
     "ADC channel MIC  H",
     "Right",
     "ADC channel LINE L",
     {{0x0C, 0x06}}},
    {"adc_second_mic_left",
     2,
     0x0C,
     0x04,
     "ADC channel MIC  L",
     "Left",
     "ADC channel LINE L",
     {{0x0C, 0x06}}},
    {"adc_second_mic_right",
     2,
     0x0C,
     0x0C,
     "ADC channel MIC  H",
     "Right",
     "ADC channel CD   H",
     {{0x0C, 0x0A}}},
    // Stereo: bit 1, the whole byte written.
    {"stereo_on_to_off", 1, 0x0E, 0x02, "Stereo on/off   ON", "Left", "Stereo on/off   OFF", {{0x0E, 0x00}}},
    {"stereo_other_bits_cleared",
     1,
     0x0E,
     0xFD,
     "Stereo on/off   OFF",
     "Right",
     "Stereo on/off   ON",
     {{0x0E, 0x02}}},
    // Card reset: only Enter on "OK" writes, and the entry starts again.
    {"reset_no", 10, 0x22, 0x33, "Card reset        OK", "Left Right Left Enter", "Card reset        OK", {}},
    {"reset_ok", 10, 0x22, 0x33, "Card reset        OK", "Enter", "Card reset        OK", {{0x00, 0x00}}},
};

INSTANTIATE_TEST_SUITE_P(FunctionLine, Adjusters, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.what); });

TEST(FunctionLineAdjusters, EscOnMasterReturnsWithTheEscKey) {
    LinePC l;
    l.start_graphics(0x12);
    l.mixer().set_reg(0x22, 0x9C);
    ASSERT_TRUE(l.open());
    l.walk_up(9);
    EXPECT_EQ(0, var<std::uint16_t>(l.pc, "line_key")) << "while the adjuster runs";
    l.keys("Esc");
    EXPECT_EQ(0x1B, var<std::uint16_t>(l.pc, "line_key"));
    EXPECT_EQ(11, var<std::int16_t>(l.pc, "current_item"));
    EXPECT_EQ(0xCC, l.pc.mixer(0x22));
    ASSERT_TRUE(l.close());
}

TEST(FunctionLineAdjusters, CardResetOnOkPutsTheMixerBackToItsPowerOnValues) {
    LinePC l;
    l.start_graphics(0x12);
    // Values the entries passed on the way write back unchanged.
    l.mixer().set_reg(0x22, 0x33);
    l.mixer().set_reg(0x04, 0x44);
    l.mixer().set_reg(0x0E, 0x02);
    ASSERT_TRUE(l.open());
    l.walk_up(10);
    l.keys("Left Enter");
    EXPECT_EQ(0x33, l.pc.mixer(0x22)) << "NO resets nothing";
    EXPECT_EQ(0x44, l.pc.mixer(0x04));
    EXPECT_EQ(0x02, l.pc.mixer(0x0E));
    l.keys("Enter");
    EXPECT_EQ(0x99, l.pc.mixer(0x22));
    EXPECT_EQ(0x99, l.pc.mixer(0x04));
    EXPECT_EQ(0x00, l.pc.mixer(0x0E));
    EXPECT_EQ("Card reset        OK", l.shown()) << "entered afresh";
    EXPECT_EQ(0, var<std::int16_t>(l.pc, "current_item"));
    l.keys("Esc");
    ASSERT_TRUE(l.close());
}

// Left steps through the six distinct inputs in one order, right in the
// other; each step is written at once.
TEST(FunctionLineAdjusters, AdcChannelCyclesThroughTheSixInputs) {
    LinePC l;
    l.start_graphics(0x12);
    ASSERT_TRUE(l.open());
    l.walk_up(2);
    struct Step {
        const char* key;
        const char* shown;
        std::uint8_t written;
    } steps[] = {
        {"Left", "ADC channel CD   L", 0x02},  {"Left", "ADC channel LINE L", 0x06},
        {"Left", "ADC channel MIC  H", 0x08},  {"Left", "ADC channel CD   H", 0x0A},
        {"Left", "ADC channel LINE H", 0x0E},  {"Left", "ADC channel MIC  L", 0x00},
        {"Right", "ADC channel LINE H", 0x0E}, {"Right", "ADC channel CD   H", 0x0A},
        {"Right", "ADC channel MIC  H", 0x08}, {"Right", "ADC channel LINE L", 0x06},
        {"Right", "ADC channel CD   L", 0x02}, {"Right", "ADC channel MIC  L", 0x00},
    };
    for (const Step& s : steps) {
        l.log.writes.clear();
        l.keys(s.key);
        EXPECT_EQ(s.shown, l.shown()) << s.key << " to " << s.shown;
        EXPECT_EQ((Writes{{0x0C, s.written}}), l.log.writes) << s.key << " to " << s.shown;
    }
    l.keys("Esc");
    ASSERT_TRUE(l.close());
    EXPECT_TRUE(l.pc.picture() == l.before);
}

}  // namespace
