// The DSP and the mixer as a program reaches them at the card's ports.
#include "emu_card_support.h"

using namespace card_test;

TEST(CardDsp, ResetVersionAndIdentificationAtTheJumperedBase) {
    for (std::uint16_t base : {0x220, 0x240}) {
        SCOPED_TRACE(base);
        CardPC pc(card(base));
        ASSERT_TRUE(pc.booted());
        // The program is told where to look by its B argument; the machine's jumpers stay as set
        // by card(base).
        const std::string here = base == 0x220 ? "B220" : "B240";
        const std::string there = base == 0x220 ? "B240" : "B220";
        EXPECT_EQ(pc.run(here + " R V E"),
                  (std::vector<std::string>{"reset=AA", "version=3.02", "ident=39"}));
        // Nothing answers at the other address.
        EXPECT_EQ(pc.run(there + " R")[0], "reset=none");
    }
}

TEST(CardDsp, MachinesWithoutACardOrWithADspThatNeverAnswers) {
    struct Case {
        const char* what;
        bool present, silent;
        std::vector<std::string> answers;
    };
    // Without a card the ports read as FFh, hence ident=FF. A silent DSP gives the same two DSP
    // answers, but the FM timers and the mixer on the card go on working.
    const Case cases[] = {
        {"no card", false, false, {"reset=none", "ident=FF", "fm1=E0,E0"}},
        {"silent DSP", true, true, {"reset=none", "ident=FF", "fm1=00,C0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        emu::CardOptions o = card();
        o.present = c.present;
        o.dsp_silent = c.silent;
        CardPC pc(o);
        ASSERT_TRUE(pc.booted());
        EXPECT_EQ(pc.run("R E F"), c.answers);
        EXPECT_EQ(pc.pc().mixer(0x22), c.present ? 0x99 : 0xFF);
    }
}

TEST(CardDsp, TheConverterSamplesTheInputTheMixerSelects) {
    emu::CardOptions o = card();
    o.mic = emu::InputSignal::constant(0x30);
    o.cd = emu::InputSignal::constant(0x60);
    o.line = emu::InputSignal::constant(0xA0);
    CardPC pc(o);
    ASSERT_TRUE(pc.booted());
    // Samples once before any change and once after each, so the source must follow the register
    // at once. 04 and 28 both lead back to the microphone.
    EXPECT_EQ(pc.run("R S M0C=02 S M0C=06 S M0C=04 S M0C=28 S"),
              (std::vector<std::string>{"reset=AA", "sample=30", "mixer0C=02", "sample=60", "mixer0C=06",
                                        "sample=A0", "mixer0C=04", "sample=30", "mixer0C=28", "sample=30"}));
}

TEST(CardDsp, ATonesLoudnessBoundsItsSamples) {
    emu::CardOptions o = card();
    o.line = emu::InputSignal::tone(64, 440);
    CardPC pc(o);
    ASSERT_TRUE(pc.booted());
    std::string args = "R M0C=06";
    for (int i = 0; i < 24; ++i) args += " S";
    std::vector<std::string> lines = pc.run(args);
    // One line for the reset, one for the mixer write and 24 samples; the loop below therefore
    // starts at index 2.
    ASSERT_EQ(lines.size(), 26u);
    int lo = 255, hi = 0;
    for (std::size_t i = 2; i < lines.size(); ++i) {
        int s = std::stoi(fields(lines[i])["sample"], nullptr, 16);
        lo = std::min(lo, s);
        hi = std::max(hi, s);
    }
    EXPECT_GE(lo, 128 - 64);
    EXPECT_LE(hi, 128 + 64);
    // The limits alone would also accept a constant input.
    EXPECT_LT(lo, hi) << "the samples follow the tone";
}

TEST(CardMixer, RegistersKeepWhatIsWrittenUntilTheReset) {
    CardPC pc(card(0x240));
    ASSERT_TRUE(pc.booted());
    // An M with a value writes the register and reports it, one without only reads. After the
    // write to register 0, both volumes are back at 99, not at 9C and 31.
    EXPECT_EQ(pc.run("B240 M22=9C M22 M04=31 M00=00 M22 M04"),
              (std::vector<std::string>{"mixer22=9C", "mixer22=9C", "mixer04=31", "mixer00=00", "mixer22=99",
                                        "mixer04=99"}));
    // The same register seen from outside the guest must agree with what the program read.
    EXPECT_EQ(pc.pc().mixer(0x22), 0x99);
}
