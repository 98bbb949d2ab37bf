// TAM-SET's base address test on the emulated card: the DSP identifies
// itself (4), the FM chip's first timer runs (2), or nothing answers (0).
#include <gtest/gtest.h>

#include "tests/system/set_detect_support.h"

using namespace set_detect;

namespace {

TEST(SetDetectPort, CardAnswersAtItsAddressOnly) {
    struct Case {
        bool present;
        std::uint16_t card_base;
        const char* probe;
        const char* result;
    } cases[] = {
        {true, 0x220, "P220", "6"}, {true, 0x220, "P240", "0"},  {true, 0x240, "P240", "6"},
        {true, 0x240, "P220", "0"}, {false, 0x220, "P220", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.probe) + " with the card at " + std::to_string(c.card_base));
        emu::CardOptions card = card_at(c.card_base);
        card.present = c.present;
        DetectPC pc(card);
        ASSERT_TRUE(pc.booted());
        Report r = pc.probe_one(c.probe);
        EXPECT_EQ(r["result"], c.result);
        // The address test touches no vector and no controller mask.
        EXPECT_EQ(r["table"], "kept");
        EXPECT_TRUE(masks_kept(r)) << r["pic"];
    }
}

TEST(SetDetectPort, EitherChipAloneIsEnough) {
    struct Case {
        const char* what;
        bool dsp_silent, no_fm;
        const char* result;
    } cases[] = {
        {"DSP without FM chip", false, true, "4"},
        {"FM chip without DSP", true, false, "2"},
        {"neither", true, true, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        emu::CardOptions card = card_at(0x220);
        card.dsp_silent = c.dsp_silent;
        card.no_fm = c.no_fm;
        DetectPC pc(card);
        ASSERT_TRUE(pc.booted());
        EXPECT_EQ(pc.probe_one("P220")["result"], c.result);
    }
}

// The reset is read up to 32 times; bytes other than AAh use up attempts.
TEST(SetDetectPort, ResetMayAnswerOtherBytesBeforeReady) {
    struct Case {
        int junk;
        const char* result;
    } cases[] = {{1, "6"}, {31, "6"}, {32, "2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.junk) + " other bytes before AAh");
        DetectPC pc(card_at(0x220));
        ASSERT_TRUE(pc.booted());
        FaultyDsp dsp(pc.machine(), 0x220);
        dsp.junk_before_ready = c.junk;
        EXPECT_EQ(pc.probe_one("P220")["result"], c.result);
    }
}

TEST(SetDetectPort, WrongIdentificationGetsNoDspCredit) {
    for (int answer : {0x38, 0xC6, 0x00, 0xAA}) {
        SCOPED_TRACE("identification answered " + std::to_string(answer));
        DetectPC pc(card_at(0x220));
        ASSERT_TRUE(pc.booted());
        FaultyDsp dsp(pc.machine(), 0x220);
        dsp.identify_answer = answer;
        EXPECT_EQ(pc.probe_one("P220")["result"], "2");
    }
}

// Every wait is bounded: 32 reset attempts of at most 512 status polls,
// at most 512 polls before each command byte, 64 FM status reads per wait.
// Whatever sits at the address, the test ends after that many reads.
TEST(SetDetectPort, EveryWaitGivesUpAfterItsPollLimit) {
    struct Case {
        const char* what;
        std::uint16_t probe_base;
        bool dsp_silent, no_fm, busy_for_commands;
        const char* result;
        int status_reads, data_reads, write_status_reads, fm_status_reads;
    } cases[] = {
        // The open bus reads FFh: every attempt finds "a byte" that is not AAh.
        {"nothing at the address", 0x240, false, false, false, "0", 32, 32, 0, 64},
        // Never a byte: 32 attempts of 512 polls each.
        {"a DSP that never answers, no FM chip", 0x220, true, true, false, "0", 32 * 512, 0, 0, 64},
        // Reset answered (after as many polls as it takes, not checked), then
        // the identification command never taken.
        {"a DSP that takes no command, no FM chip", 0x220, false, true, true, "0", -1, -1, 512, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        emu::CardOptions card = card_at(0x220);
        card.dsp_silent = c.dsp_silent;
        card.no_fm = c.no_fm;
        DetectPC pc(card);
        ASSERT_TRUE(pc.booted());
        FaultyDsp dsp(pc.machine(), c.probe_base);
        dsp.busy_for_commands = c.busy_for_commands;
        std::uint16_t b = c.probe_base;
        PortSpy spy(pc.machine(), {std::uint16_t(b + 0x0E), std::uint16_t(b + 0x0A), std::uint16_t(b + 0x0C),
                                   std::uint16_t(b + 0x08)});
        EXPECT_EQ(pc.probe_one(std::string("P") + (b == 0x220 ? "220" : "240"))["result"], c.result);
        auto reads_of = [&](int off) {
            int n = 0;
            for (const Access& a : spy.log()) n += !a.out && a.port == b + off;
            return n;
        };
        if (c.status_reads >= 0) {
            EXPECT_EQ(reads_of(0x0E), c.status_reads);
            EXPECT_EQ(reads_of(0x0A), c.data_reads);
        }
        EXPECT_EQ(reads_of(0x0C), c.write_status_reads);
        EXPECT_EQ(reads_of(0x08), c.fm_status_reads);  // the first wait failed, the test stopped
    }
}

}  // namespace
