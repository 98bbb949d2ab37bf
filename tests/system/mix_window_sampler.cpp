// The input test's sampler in the main window: where each sample's mark
// goes, its colour, the error text when no DSP answers, and the switch
// being off after every close. The test panel is not there yet, so the
// switch is set in memory while the window is open.
#include <gtest/gtest.h>

#include "tests/system/mix_window_support.h"

namespace {

using namespace mixwin;

emu::MachineOptions mic_constant(std::uint8_t level) {
    emu::MachineOptions o;
    o.card.mic = emu::InputSignal::constant(level);
    return o;
}

// Switches the test on with the loop counter at `passes`, lets the loop
// turn a little, and returns the counter then.
std::uint16_t sample_from(emu::TestPC& pc, std::uint16_t passes) {
    set_var<std::uint16_t>(pc, "pass_count", passes);
    set_var<std::uint8_t>(pc, "adc_test_on", 1);
    EXPECT_TRUE(pc.wait_ms(2));
    return var<std::uint16_t>(pc, "pass_count");
}

TEST(InputTestSampler, MarksTheSampleOnRow22) {
    struct Case {
        std::uint8_t sample;
        int column;
    } cases[] = {{0x00, 6}, {0x80, 38}, {0xFF, 69}};
    for (const auto& c : cases) {
        emu::TestPC pc(mic_constant(c.sample));
        install(pc);
        ASSERT_TRUE(open_window(pc));
        auto before = snapshot(pc);
        std::uint16_t passes = sample_from(pc, 0x0100);
        ASSERT_LT(passes, 0x0200) << "the loop ran too long for the colour to be known";
        EXPECT_EQ(0x0E, pc.cell(22, c.column).ch) << (int)c.sample;
        EXPECT_EQ(0x01, pc.cell(22, c.column).attr) << (int)c.sample;
        // Nothing else on the screen changed.
        auto after = snapshot(pc);
        for (int i = 0; i < 2000; ++i)
            if (i != 22 * 80 + c.column) {
                EXPECT_TRUE(before[i] == after[i]) << (int)c.sample << " cell " << i;
            }
    }
}

TEST(InputTestSampler, ColourFollowsTheLoopCounter) {
    emu::TestPC pc(mic_constant(0x80));
    install(pc);
    ASSERT_TRUE(open_window(pc));
    struct Case {
        std::uint16_t from;
        std::uint8_t attr;
    } cases[] = {{0x00FF, 0x01}, {0x7FFF, 0x00}, {0x1DFF, 0x1E}};
    for (const auto& c : cases) {
        std::uint16_t passes = sample_from(pc, c.from);
        // Every tick since the switch had the same high byte.
        ASSERT_EQ((c.from + 1) >> 8, passes >> 8) << std::hex << passes;
        EXPECT_EQ(0x0E, pc.cell(22, 38).ch) << std::hex << c.from;
        EXPECT_EQ(c.attr, pc.cell(22, 38).attr) << std::hex << c.from;
    }
}

TEST(InputTestSampler, ErrorTextWhenNoDspAnswers) {
    emu::MachineOptions silent, elsewhere;
    silent.card.dsp_silent = true;
    elsewhere.card.base = 0x240;  // TAM-MIX looks at 220h
    for (const auto& options : {silent, elsewhere}) {
        emu::TestPC pc(options);
        install(pc);
        ASSERT_TRUE(open_window(pc));
        sample_from(pc, 0x0100);
        EXPECT_EQ("ERROR : Invalid enviroment setting.", text_at(pc, 22, 23, 35));
        for (int col = 23; col < 23 + 35; ++col) EXPECT_EQ(0x01, pc.cell(22, col).attr) << col;
        // Written again at every turn: wipe it, and it is back.
        pc.machine().wr8(0xB800, 22 * 160 + 23 * 2, ' ');
        ASSERT_TRUE(pc.wait_ms(2));
        EXPECT_EQ('E', pc.cell(22, 23).ch);
        EXPECT_TRUE(in_popup(pc));
    }
}

TEST(InputTestSampler, SwitchIsOffAfterEveryClose) {
    emu::TestPC pc;
    install(pc);
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(open_window(pc));
        set_var<std::uint8_t>(pc, "adc_test_on", 1);
        pc.keys("Esc Enter");
        ASSERT_TRUE(wait_closed(pc));
        EXPECT_EQ(0, var<std::uint8_t>(pc, "adc_test_on")) << round;
    }
}

}  // namespace
