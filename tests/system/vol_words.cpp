// TAM-VOL on the emulated PC: what each command line writes to the mixer,
// the line it prints, and the lines it refuses without touching the card.
#include <random>

#include "tests/system/vol_support.h"

namespace {

using namespace vol_test;
using W = std::vector<std::pair<int, int>>;

// The writes a run made after its card check (the check reads 04h, writes
// it turned and reads it back, then puts it back).
W writes_after_check(const Result& r) {
    // The base is fixed at 220h, so this suits only a card placed there; an access at 240h comes
    // out as a pair of -1.
    W all = register_writes(r.log, 0x220);
    EXPECT_GE(all.size(), 2u) << "no card check";
    // EXPECT_GE records the failure but goes on, so a short list has to stop here: begin() + 2
    // would lie past its end.
    if (all.size() < 2) return {};
    return W(all.begin() + 2, all.end());
}

TEST(VolCommandLine, EachCommandLineWritesItsRegisters) {
    struct Case {
        const char* line;
        // In the order the program makes them, which need not be the order typed: OUTPUT=MONO FM=1
        // MASTER=2,3 writes 22h, 26h, then 0Eh. The left level sits in the high four bits and the
        // right one in the low four, so 13,7 is D7h; a single level fills both, so 5 is 55h.
        W writes;
    } cases[] = {
        {"TAM-VOL MASTER=13,7", {{0x22, 0xD7}}},
        {"TAM-VOL master=5", {{0x22, 0x55}}},
        {"TAM-VOL VOC=0,15", {{0x04, 0x0F}}},
        {"TAM-VOL Line=12", {{0x2E, 0xCC}}},
        {"TAM-VOL CD=3,4", {{0x28, 0x34}}},
        {"TAM-VOL MIC=5", {{0x0A, 0x55}}},
        {"TAM-VOL FM=15,1", {{0x26, 0xF1}}},
        {"TAM-VOL FMOUT=left", {{0x06, 0x2B}}},
        {"TAM-VOL FMOUT=MUTE", {{0x06, 0x6B}}},
        {"TAM-VOL INPUT=LINE", {{0x0C, 0x0E}}},
        {"TAM-VOL filter=low", {{0x0C, 0x02}}},
        {"TAM-VOL FILTER=HIGH INPUT=MIC", {{0x0C, 0x08}}},
        {"TAM-VOL OUTPUT=MONO", {{0x0E, 0x00}}},
        {"TAM-VOL output=Stereo", {{0x0E, 0x02}}},
        {"TAM-VOL OUTPUT=MONO FM=1 MASTER=2,3", {{0x22, 0x23}, {0x26, 0x11}, {0x0E, 0x00}}},
        // The reset first; FMOUT then keeps the reset value's bits 3-0.
        {"TAM-VOL FMOUT=RIGHT RESET", {{0x00, 0x00}, {0x06, 0x40}}},
        {"TAM-VOL RESET", {{0x00, 0x00}}},
    };
    for (const Case& c : cases) {
        VolPC v;
        ASSERT_TRUE(v.booted());
        // Every bit of the steering register's own settings and of the
        // converter's set, so that what is carried over and what is not shows.
        v.mixer().set_reg(0x06, 0x9B);
        // FAh shows how two words share 0Ch: INPUT=LINE sets bits 2-1 and keeps bit 3, giving 0Eh;
        // FILTER=LOW clears bit 3 and keeps bits 2-1, giving 02h. Bits 7-4 are dropped. In 06h,
        // FMOUT=LEFT turns 9Bh into 2Bh, keeping just bits 3-0.
        v.mixer().set_reg(0x0C, 0xFA);
        Result r = v.run(c.line);
        EXPECT_EQ(r.status, 0) << c.line << "\n" << r.text();
        EXPECT_EQ(writes_after_check(r), c.writes) << c.line;
        for (auto [reg, value] : c.writes) {
            if (reg == 0) continue;  // the reset register keeps nothing
            EXPECT_EQ(v.mixer().reg((uint8_t)reg), value) << c.line;
        }
        ASSERT_EQ(r.lines.size(), 1u) << c.line << "\n" << r.text();
        EXPECT_EQ(r.lines[0].rfind("TAM-VOL MASTER=", 0), 0u) << r.lines[0];
    }
}

TEST(VolCommandLine, TheCardCheckPutsItsRegisterBack) {
    VolPC v;
    ASSERT_TRUE(v.booted());
    v.mixer().set_reg(0x04, 0x5A);
    Result r = v.run("TAM-VOL /Q");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.lines.empty()) << r.text();
    // The whole log, not just what follows the check: 5Ah with its bits turned is A5h, then 5Ah
    // again. An access outside the index and data ports would add a pair of -1 and fail the
    // comparison.
    EXPECT_EQ(register_writes(r.log, 0x220), (W{{0x04, 0xA5}, {0x04, 0x5A}}));
    EXPECT_EQ(v.mixer().reg(0x04), 0x5A);
}

TEST(VolCommandLine, ShowPrintsTheLineAndWritesNothingElse) {
    VolPC v;
    ASSERT_TRUE(v.booted());
    // Each register the line is made from gets a value, so the expected text does not hang on the
    // power-on state. DDh reads as 13,13, and 0Ch at 0 supplies both INPUT=MIC and FILTER=LOW.
    for (auto [reg, value] : W{{0x22, 0xDD},
                               {0x04, 0xDD},
                               {0x2E, 0x00},
                               {0x28, 0x00},
                               {0x0A, 0x00},
                               {0x26, 0xDD},
                               {0x06, 0x00},
                               {0x0C, 0x00},
                               {0x0E, 0x02}})
        v.mixer().set_reg((uint8_t)reg, (uint8_t)value);
    auto before = v.mixer().regs();
    Result r = v.run("TAM-VOL");
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.lines.size(), 1u) << r.text();
    EXPECT_EQ(r.lines[0],
              "TAM-VOL MASTER=13,13 VOC=13,13 LINE=0,0 CD=0,0 MIC=0 FM=13,13 FMOUT=BOTH INPUT=MIC FILTER=LOW "
              "OUTPUT=STEREO");
    EXPECT_TRUE(writes_after_check(r).empty());
    EXPECT_EQ(v.mixer().regs(), before);
}

TEST(VolCommandLine, QuietSetsAndPrintsNothing) {
    VolPC v;
    ASSERT_TRUE(v.booted());
    Result r = v.run("TAM-VOL /Q MASTER=3");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.lines.empty()) << r.text();
    EXPECT_EQ(v.mixer().reg(0x22), 0x33);
}

// Settings as the window writes them, at random; TAM-VOL's line read off
// the screen, the card reset, the line typed: every register as before.
TEST(VolCommandLine, ThePrintedLineBringsTheSettingsBack) {
    std::mt19937 rng(2026);
    // Gives 0 to n - 1. The standard fixes the sequence of mt19937, so a plain remainder yields
    // the same settings on each platform; a library distribution could differ.
    auto any = [&](int n) { return (std::uint8_t)(rng() % n); };
    for (int round = 0; round < 6; ++round) {
        VolPC v;
        ASSERT_TRUE(v.booted());
        emu::MixerChip& chip = v.mixer();
        for (std::uint8_t reg : {0x22, 0x04, 0x2E, 0x28, 0x26}) chip.set_reg(reg, any(256));
        std::uint8_t mic = any(8);
        // One level in both halves, the form MIC= writes: 5 gives 55h. Two different halves could
        // not be brought back by a line that holds one number.
        chip.set_reg(0x0A, (std::uint8_t)(mic << 4 | mic));
        // Bits 6-5 hold the steering: 0 is BOTH, 20h LEFT, 40h RIGHT, 60h MUTE. The other bits
        // stay 0 because the line has no word for them.
        chip.set_reg(0x06, (std::uint8_t)(any(4) << 5));
        // Three inputs in bits 2-1, each with the filter bit 3 clear and set; 06h and 0Eh are LINE
        // with LOW and HIGH. 04h and 0Ch are absent, as INPUT has just three values.
        const std::uint8_t adc[] = {0x00, 0x02, 0x06, 0x08, 0x0A, 0x0E};
        chip.set_reg(0x0C, adc[any(6)]);
        chip.set_reg(0x0E, any(2) ? 0x02 : 0x00);
        auto before = chip.regs();
        Result shown = v.run("TAM-VOL");
        ASSERT_EQ(shown.lines.size(), 1u) << shown.text();
        chip.reset();
        ASSERT_NE(chip.regs(), before) << "the settings equal the reset values: nothing would be shown";
        Result again = v.run(shown.lines[0]);
        EXPECT_EQ(again.status, 0) << again.text();
        EXPECT_EQ(chip.regs(), before) << shown.lines[0];
        ASSERT_EQ(again.lines.size(), 1u);
        EXPECT_EQ(again.lines[0], shown.lines[0]);
    }
}

// The round trip a user makes: the line into LEVELS.BAT, a restart (the
// mixer back at its power-on values), LEVELS.
TEST(VolCommandLine, LevelsBatBringsTheSettingsBackAfterARestart) {
    VolPC v;
    ASSERT_TRUE(v.booted());
    Result set = v.run(
        "TAM-VOL MASTER=12,10 VOC=5 LINE=3,4 CD=8 MIC=6 FM=0,15 FMOUT=MUTE INPUT=LINE FILTER=HIGH "
        "OUTPUT=STEREO");
    ASSERT_EQ(set.status, 0) << set.text();
    auto before = v.mixer().regs();
    Result kept = v.run("TAM-VOL > LEVELS.BAT");
    EXPECT_EQ(kept.status, 0);
    EXPECT_TRUE(kept.lines.empty()) << "on the screen:\n" << kept.text();
    // The run that set the levels and the one that only shows them must print the same line; in
    // the file it ends in CR LF.
    EXPECT_EQ(v.pc().read_file("LEVELS.BAT"), set.lines.at(0) + "\r\n");
    ASSERT_TRUE(v.pc().boot());
    ASSERT_NE(v.mixer().regs(), before);
    Result again = v.run("LEVELS");
    EXPECT_EQ(again.status, 0) << again.text();
    EXPECT_EQ(v.mixer().regs(), before);
}

// A line that does not fit on the disk is not a success: status 3, and
// the message on the screen, not in the file.
TEST(VolCommandLine, ALineTheDiskCannotTakeFails) {
    emu::MachineOptions o;
    // Too small for the line: even with one-digit levels the text up to LINE=0,0 and its space
    // takes 36 characters, and CD=0,0 runs past 40.
    o.dos.disk_full_after = 40;
    VolPC v(o);
    ASSERT_TRUE(v.booted());
    Result r = v.run("TAM-VOL > LEVELS.BAT");
    EXPECT_EQ(r.status, 3);
    ASSERT_EQ(r.lines.size(), 1u) << r.text();
    EXPECT_EQ(r.lines[0], "TAM-VOL: the line could not be written (disk full?)");
    auto file = v.pc().read_file("LEVELS.BAT");
    ASSERT_TRUE(file.has_value());
    EXPECT_LE(file->size(), 40u);
}

TEST(VolCommandLine, ABadLineTouchesNoPortAndSaysWhy) {
    struct Case {
        const char* line;
        const char* error;
    } cases[] = {
        {"TAM-VOL BASS=3", "BASS=3: no such word (the words are below)"},
        {"TAM-VOL MASTER=16", "MASTER=16: give a level 0-15, or two as L,R"},
        {"TAM-VOL MASTER=5 VOC=1,2,3", "VOC=1,2,3: give a level 0-15, or two as L,R"},
        {"TAM-VOL CD=", "CD=: give a level 0-15, or two as L,R"},
        {"TAM-VOL MIC=8", "MIC=8: give a level 0-7"},
        {"TAM-VOL RESET FMOUT=UP", "FMOUT=UP: give BOTH, LEFT, RIGHT or MUTE"},
        {"TAM-VOL INPUT=AUX", "INPUT=AUX: give MIC, CD or LINE"},
        {"TAM-VOL FILTER=", "FILTER=: give LOW or HIGH"},
        {"TAM-VOL OUTPUT=QUAD", "OUTPUT=QUAD: give STEREO or MONO"},
        {"TAM-VOL RESET=1", "RESET=1: takes no value"},
        {"TAM-VOL FM=1 fm=2", "fm=2: give each word once"},
        {"TAM-VOL /A230 MASTER=1", "/A230: give /A220 or /A240"},
        {"TAM-VOL /X", "/X: no such word (the words are below)"},
    };
    for (const Case& c : cases) {
        VolPC v;
        ASSERT_TRUE(v.booted());
        auto before = v.mixer().regs();
        Result r = v.run(c.line);
        EXPECT_EQ(r.status, 1) << c.line;
        // Reads count too, so the line must be found bad before even the card check. In MASTER=5
        // VOC=1,2,3 the valid first word therefore has no effect.
        EXPECT_TRUE(r.log.empty()) << c.line << ": " << r.log.size() << " port accesses";
        EXPECT_EQ(v.mixer().regs(), before) << c.line;
        ASSERT_GE(r.lines.size(), 2u) << r.text();
        // The message quotes the word as typed: fm=2 stays in lower case though it counts as a
        // repeat of FM=1.
        EXPECT_EQ(r.lines[0], c.error) << c.line;
        EXPECT_EQ(r.lines[1].rfind("TAM-VOL [/A220 | /A240]", 0), 0u) << r.text();
    }
}

TEST(VolCommandLine, RunsOnEveryDosVersion) {
    for (auto [major, minor] : {std::pair{2, 11}, {3, 0}, {3, 10}, {3, 30}, {5, 0}, {6, 22}}) {
        emu::MachineOptions o;
        o.dos.major = major;
        o.dos.minor = minor;
        VolPC v(o);
        ASSERT_TRUE(v.booted()) << major << "." << minor;
        // 220h is also the port used without the variable; setting it makes the run on each
        // version find and read its environment.
        ASSERT_TRUE(v.pc().run("SET TAMBREL=A220 I7 D1 T2"));
        Result r = v.run("TAM-VOL RESET MASTER=3,4");
        EXPECT_EQ(r.status, 0) << major << "." << minor << "\n" << r.text();
        EXPECT_EQ(v.mixer().reg(0x22), 0x34) << major << "." << minor;
        ASSERT_EQ(r.lines.size(), 1u) << major << "." << minor << "\n" << r.text();
        // RESET is carried out first, so MASTER holds the new 3,4 while VOC shows its reset value
        // of 9,9.
        EXPECT_EQ(r.lines[0].rfind("TAM-VOL MASTER=3,4 VOC=9,9 ", 0), 0u) << r.lines[0];
        r = v.run("TAM-VOL MIC=9");
        EXPECT_EQ(r.status, 1) << major << "." << minor;
        EXPECT_EQ(r.lines.at(0), "MIC=9: give a level 0-7");
    }
}

TEST(VolCommandLine, HelpPrintsTheUsage) {
    VolPC v;
    ASSERT_TRUE(v.booted());
    Result r = v.run("TAM-VOL /?");
    EXPECT_EQ(r.status, 0);
    // Help is answered without the card check, and unlike a bad line it ends with status 0.
    EXPECT_TRUE(r.log.empty());
    ASSERT_GE(r.lines.size(), 5u) << r.text();
    EXPECT_EQ(r.lines[0], "TAM-VOL [/A220 | /A240] [/Q] [RESET] [WORD=VALUE ...]");
    EXPECT_NE(r.text().find("TAM-VOL > LEVELS.BAT"), std::string::npos) << r.text();
}

}  // namespace
