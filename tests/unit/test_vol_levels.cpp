// From TAM-VOL's words to the register values it writes, and from register
// values to the line it prints; the line read back sets the same values.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "volume/levels.h"

namespace {

// The chip's registers, as the settings' rows see them.
using Chip = std::map<uint8_t, uint8_t>;

std::array<uint8_t, vol::kSettingCount> current_of(const Chip& chip) {
    std::array<uint8_t, vol::kSettingCount> c{};
    for (uint8_t i = 0; i < vol::kSettingCount; ++i) {
        auto it = chip.find(vol::kSettings[i].reg);
        c[i] = it == chip.end() ? 0 : it->second;
    }
    return c;
}

vol::Request request(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    vol::Request r;
    vol::WordError e{};
    EXPECT_TRUE(vol::parse_words((int)argv.size(), argv.data(), &r, &e))
        << line << ": " << (e.word ? e.word : "");
    return r;
}

// The writes for `line` on `chip`, as (register, value) pairs.
std::vector<std::pair<int, int>> writes(const std::string& line, const Chip& chip) {
    auto current = current_of(chip);
    vol::MixerWrite out[vol::kSettingCount];
    uint8_t n = vol::plan_writes(request(line), current.data(), out);
    std::vector<std::pair<int, int>> v;
    for (uint8_t i = 0; i < n; ++i) v.emplace_back(out[i].reg, out[i].value);
    return v;
}

std::string line_of(const Chip& chip) {
    auto current = current_of(chip);
    char buf[vol::LINE_SIZE];
    vol::Text t(buf, sizeof buf);
    vol::format_line(t, current.data());
    return buf;
}

using W = std::vector<std::pair<int, int>>;

TEST(VolLevels, EachWordWritesItsRegisterAsTheWindowDoes) {
    // Every bit set, so that any bit a write keeps by mistake shows.
    Chip full = {{0x04, 0xFF}, {0x06, 0xFF}, {0x0A, 0xFF}, {0x0C, 0xFF}, {0x0E, 0xFF},
                 {0x22, 0xFF}, {0x26, 0xFF}, {0x28, 0xFF}, {0x2E, 0xFF}};
    struct Case {
        const char* line;
        W expected;
    } cases[] = {
        {"MASTER=13,7", {{0x22, 0xD7}}},
        {"MASTER=0", {{0x22, 0x00}}},
        {"VOC=15,0", {{0x04, 0xF0}}},
        {"LINE=4", {{0x2E, 0x44}}},
        {"CD=1,2", {{0x28, 0x12}}},
        {"FM=9", {{0x26, 0x99}}},
        {"MIC=3", {{0x0A, 0x33}}},
        {"MIC=0", {{0x0A, 0x00}}},
        // Bits 3-0 carried over, 7 and 4 written 0.
        {"FMOUT=BOTH", {{0x06, 0x0F}}},
        {"FMOUT=LEFT", {{0x06, 0x2F}}},
        {"FMOUT=RIGHT", {{0x06, 0x4F}}},
        {"FMOUT=MUTE", {{0x06, 0x6F}}},
        // The filter kept (bit 3), everything else but the source 0.
        {"INPUT=MIC", {{0x0C, 0x08}}},
        {"INPUT=CD", {{0x0C, 0x0A}}},
        {"INPUT=LINE", {{0x0C, 0x0E}}},
        // The source kept (bits 2-1).
        {"FILTER=LOW", {{0x0C, 0x06}}},
        {"FILTER=HIGH", {{0x0C, 0x0E}}},
        {"INPUT=CD FILTER=LOW", {{0x0C, 0x02}}},
        {"FILTER=HIGH INPUT=MIC", {{0x0C, 0x08}}},
        {"OUTPUT=STEREO", {{0x0E, 0x02}}},
        {"OUTPUT=MONO", {{0x0E, 0x00}}},
        // Table order, one write a register, whatever the order typed.
        {"OUTPUT=MONO FM=1 MASTER=2", {{0x22, 0x22}, {0x26, 0x11}, {0x0E, 0x00}}},
        {"RESET /Q", {}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(writes(c.line, full), c.expected) << c.line;
}

TEST(VolLevels, AWordAloneKeepsTheOtherFieldOfItsRegister) {
    // The second encoding of the microphone (source 10) stays with FILTER.
    EXPECT_EQ(writes("FILTER=HIGH", {{0x0C, 0x04}}), (W{{0x0C, 0x0C}}));
    EXPECT_EQ(writes("FILTER=LOW", {{0x0C, 0xF4}}), (W{{0x0C, 0x04}}));
    EXPECT_EQ(writes("INPUT=LINE", {{0x0C, 0x00}}), (W{{0x0C, 0x06}}));
    EXPECT_EQ(writes("FMOUT=LEFT", {{0x06, 0x9B}}), (W{{0x06, 0x2B}}));
}

TEST(VolLevels, TheLineShowsEverySetting) {
    Chip chip = {{0x22, 0xDD}, {0x04, 0xDD}, {0x2E, 0x00}, {0x28, 0x00}, {0x0A, 0x00},
                 {0x26, 0xDD}, {0x06, 0x00}, {0x0C, 0x00}, {0x0E, 0x02}};
    EXPECT_EQ(line_of(chip),
              "TAM-VOL MASTER=13,13 VOC=13,13 LINE=0,0 CD=0,0 MIC=0 FM=13,13 FMOUT=BOTH INPUT=MIC "
              "FILTER=LOW OUTPUT=STEREO");
    chip = {{0x22, 0xF0}, {0x04, 0x0F}, {0x2E, 0x9A}, {0x28, 0x5C}, {0x0A, 0x7F},
            {0x26, 0x01}, {0x06, 0xFF}, {0x0C, 0xFF}, {0x0E, 0xFD}};
    EXPECT_EQ(line_of(chip),
              "TAM-VOL MASTER=15,0 VOC=0,15 LINE=9,10 CD=5,12 MIC=7 FM=0,1 FMOUT=MUTE INPUT=LINE "
              "FILTER=HIGH OUTPUT=MONO");
    // The microphone level is bits 2-0, as the volume panel's label shows it;
    // the second encoding of the microphone input shows as MIC.
    chip = {{0x0A, 0x03}, {0x0C, 0x04}, {0x06, 0x20}, {0x0E, 0x00}};
    EXPECT_NE(line_of(chip).find(" MIC=3 "), std::string::npos) << line_of(chip);
    EXPECT_NE(line_of(chip).find(" FMOUT=LEFT INPUT=MIC FILTER=LOW OUTPUT=MONO"), std::string::npos)
        << line_of(chip);
    chip = {{0x06, 0x40}, {0x0C, 0x02}};
    EXPECT_NE(line_of(chip).find(" FMOUT=RIGHT INPUT=CD "), std::string::npos) << line_of(chip);
}

TEST(VolLevels, TheLongestLineFitsACommandLine) {
    Chip chip = {{0x22, 0xFF}, {0x04, 0xFF}, {0x2E, 0xFF}, {0x28, 0xFF}, {0x0A, 0x77},
                 {0x26, 0xFF}, {0x06, 0x40}, {0x0C, 0x0E}, {0x0E, 0x02}};
    std::string line = line_of(chip);
    // DOS passes at most 126 characters after the program's name.
    EXPECT_LE(line.size() - std::string("TAM-VOL").size(), 126u) << line;
    EXPECT_LT(line.size(), vol::LINE_SIZE);
}

// What the window can set, as it writes it after a reset (FM output's own
// bits 3-0 are 0 then), printed and read back: the same registers.
TEST(VolLevels, ThePrintedLineSetsTheSameRegistersAgain) {
    std::mt19937 rng(26);
    const uint8_t fm_steering[] = {0x00, 0x20, 0x40, 0x60};
    const uint8_t adc[] = {0x00, 0x02, 0x06, 0x08, 0x0A, 0x0E};
    for (int round = 0; round < 200; ++round) {
        auto any = [&](int n) { return (uint8_t)(rng() % n); };
        uint8_t mic = any(8);
        Chip chip = {{0x22, any(256)},
                     {0x04, any(256)},
                     {0x2E, any(256)},
                     {0x28, any(256)},
                     {0x0A, (uint8_t)(mic << 4 | mic)},
                     {0x26, any(256)},
                     {0x06, fm_steering[any(4)]},
                     {0x0C, adc[any(6)]},
                     {0x0E, any(2) ? (uint8_t)2 : (uint8_t)0}};
        std::string line = line_of(chip);
        Chip after;  // a reset chip: the registers TAM-VOL writes start at 0 here
        for (auto [reg, value] : writes(line.substr(8), after)) after[(uint8_t)reg] = (uint8_t)value;
        EXPECT_EQ(after, chip) << line;
    }
}

}  // namespace
