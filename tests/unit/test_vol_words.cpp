// TAM-VOL's command line: which words it takes, what each sets in the
// request, and the one line it prints for a word it refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "volume/words.h"

namespace {

using vol::Fault;
using vol::Request;
using vol::WordError;

// The words of a command line, split at blanks as DOS hands them over.
struct Args {
    explicit Args(const std::string& line) {
        std::istringstream in(line);
        std::string w;
        while (in >> w) words.push_back(w);
        // Pointers are taken only now that words has stopped growing, as a push_back can move the
        // strings and leave earlier pointers dangling.
        for (auto& w : words) argv.push_back(w.data());
    }
    std::vector<std::string> words;
    std::vector<char*> argv;
};

// The error's word points into the words, which end with this call.
bool parse(const std::string& line, Request* r, WordError* e) {
    Args a(line);
    return vol::parse_words((int)a.argv.size(), a.argv.data(), r, e);
}

// Runs a refusal through both steps, parse_words and error_line. The Args stays alive until the
// text is in buf, since the error holds only a pointer to the refused word.
std::string error_text(const std::string& line) {
    Args a(line);
    Request r;
    WordError e{};
    EXPECT_FALSE(vol::parse_words((int)a.argv.size(), a.argv.data(), &r, &e)) << line;
    char buf[128];
    vol::Text t(buf, sizeof buf);
    vol::error_line(e, t);
    return buf;
}

constexpr uint16_t bit(int setting) { return (uint16_t)(1u << setting); }
// Must follow the row order of kSettings, because the values serve as shifts in given and as
// indexes into left, right and kSettings. OUTPUT, the last, is 9.
enum { MASTER, VOC, LINE, CD, MIC, FM, FMOUT, INPUT, FILTER, OUTPUT };

// Each case gives the whole given mask but the levels of one setting, so "FM=5 RESET MIC=2" checks
// FM's levels and, for MIC, only that it was given.
TEST(VolWords, TheSettingsInAnyCaseAndOrder) {
    struct Case {
        const char* line;
        uint16_t given;
        int setting;
        uint8_t left, right;
    } cases[] = {
        {"MASTER=13,7", bit(MASTER), MASTER, 13, 7},
        {"master=9", bit(MASTER), MASTER, 9, 9},
        {"VoC=0,15", bit(VOC), VOC, 0, 15},
        {"LINE=15", bit(LINE), LINE, 15, 15},
        {"cd=3,04", bit(CD), CD, 3, 4},
        {"MIC=7", bit(MIC), MIC, 7, 7},
        {"FM=1,2", bit(FM), FM, 1, 2},
        {"FMOUT=both", bit(FMOUT), FMOUT, 0, 0},
        {"FMOUT=Left", bit(FMOUT), FMOUT, 1, 1},
        {"FMOUT=RIGHT", bit(FMOUT), FMOUT, 2, 2},
        {"fmout=mute", bit(FMOUT), FMOUT, 3, 3},
        {"INPUT=MIC", bit(INPUT), INPUT, 0, 0},
        {"INPUT=cd", bit(INPUT), INPUT, 1, 1},
        {"input=LINE", bit(INPUT), INPUT, 3, 3},
        {"FILTER=LOW", bit(FILTER), FILTER, 0, 0},
        {"Filter=High", bit(FILTER), FILTER, 1, 1},
        {"OUTPUT=STEREO", bit(OUTPUT), OUTPUT, 1, 1},
        {"OUTPUT=mono", bit(OUTPUT), OUTPUT, 0, 0},
        {"FM=5 RESET MIC=2", bit(FM) | bit(MIC) | vol::GIVEN_RESET, FM, 5, 5},
        {"/q reset VOC=1,2 /A240", bit(VOC) | vol::GIVEN_RESET | vol::GIVEN_QUIET | vol::GIVEN_PORT, VOC, 1,
         2},
    };
    for (const Case& c : cases) {
        Request r;
        WordError e{};
        ASSERT_TRUE(parse(c.line, &r, &e)) << c.line;
        EXPECT_EQ(r.given, c.given) << c.line;
        EXPECT_EQ(r.left[c.setting], c.left) << c.line;
        // A choice is a single code and encode takes it from left, so right is not compared for
        // it.
        if (vol::kSettings[c.setting].kind != vol::Kind::Choice) {
            EXPECT_EQ(r.right[c.setting], c.right) << c.line;
        }
    }
}

// With argc 0 the parser's loop does not run, and the zero in given comes from the clearing at its
// start. For such a request plan_writes returns no writes, so dos_main only prints the settings.
TEST(VolWords, NoWordsAskForNothing) {
    Request r;
    WordError e{};
    ASSERT_TRUE(parse("", &r, &e));
    EXPECT_EQ(r.given, 0);
}

// One request goes through three lines: parse_words clears it each time, so nothing from an
// earlier line may show in a later one.
TEST(VolWords, ThePortOption) {
    Request r;
    WordError e{};
    ASSERT_TRUE(parse("/A220", &r, &e));
    EXPECT_EQ(r.port, 0x220);
    ASSERT_TRUE(parse("/a240 MASTER=1", &r, &e));
    EXPECT_EQ(r.port, 0x240);
    EXPECT_EQ(r.given, vol::GIVEN_PORT | bit(MASTER));
    ASSERT_TRUE(parse("/?", &r, &e));
    EXPECT_EQ(r.given, vol::GIVEN_HELP);
}

// The expected text begins with the word as it was typed, case kept, so "MASTER=1 master=2" must
// name master=2. In a line of several words the parser stops at the first it cannot take;
// "MASTER=1 2" is two words, and the lone 2 is the unknown one.
TEST(VolWords, EveryRefusalNamesTheWordAndWhatIsAllowed) {
    struct Case {
        const char* line;
        const char* error;
    } cases[] = {
        {"BASS=3", "BASS=3: no such word (the words are below)"},
        {"MASTER=5 TREBLE", "TREBLE: no such word (the words are below)"},
        {"=5", "=5: no such word (the words are below)"},
        {"MASTERS=5", "MASTERS=5: no such word (the words are below)"},
        {"/X", "/X: no such word (the words are below)"},
        {"-Q", "-Q: no such word (the words are below)"},
        {"MASTER=16", "MASTER=16: give a level 0-15, or two as L,R"},
        {"VOC=15,16", "VOC=15,16: give a level 0-15, or two as L,R"},
        {"LINE=", "LINE=: give a level 0-15, or two as L,R"},
        {"LINE", "LINE: give a level 0-15, or two as L,R"},
        {"CD=1,", "CD=1,: give a level 0-15, or two as L,R"},
        {"CD=,1", "CD=,1: give a level 0-15, or two as L,R"},
        {"FM=1,2,3", "FM=1,2,3: give a level 0-15, or two as L,R"},
        {"FM=-1", "FM=-1: give a level 0-15, or two as L,R"},
        {"FM=+1", "FM=+1: give a level 0-15, or two as L,R"},
        {"FM=A", "FM=A: give a level 0-15, or two as L,R"},
        {"FM=007", "FM=007: give a level 0-15, or two as L,R"},
        {"MASTER=1 2", "2: no such word (the words are below)"},
        {"MIC=8", "MIC=8: give a level 0-7"},
        {"MIC=3,3", "MIC=3,3: give a level 0-7"},
        {"FMOUT=UP", "FMOUT=UP: give BOTH, LEFT, RIGHT or MUTE"},
        {"FMOUT=", "FMOUT=: give BOTH, LEFT, RIGHT or MUTE"},
        {"FMOUT=BOTHX", "FMOUT=BOTHX: give BOTH, LEFT, RIGHT or MUTE"},
        {"INPUT=FM", "INPUT=FM: give MIC, CD or LINE"},
        {"FILTER=MID", "FILTER=MID: give LOW or HIGH"},
        {"OUTPUT=QUAD", "OUTPUT=QUAD: give STEREO or MONO"},
        {"RESET=1", "RESET=1: takes no value"},
        {"RESET=", "RESET=: takes no value"},
        {"/Q1", "/Q1: takes no value"},
        {"/?X", "/?X: takes no value"},
        {"/A230", "/A230: give /A220 or /A240"},
        {"/A", "/A: give /A220 or /A240"},
        {"/A2200", "/A2200: give /A220 or /A240"},
        {"/A220h", "/A220h: give /A220 or /A240"},
        {"MASTER=1 master=2", "master=2: give each word once"},
        {"RESET reset", "reset: give each word once"},
        {"/Q /q", "/q: give each word once"},
        {"/A220 /A240", "/A240: give each word once"},
    };
    for (const Case& c : cases) EXPECT_EQ(error_text(c.line), c.error) << c.line;
}

// A bad word anywhere refuses the whole line, however good the rest is.
TEST(VolWords, ABadWordAfterGoodOnesRefusesTheLine) {
    Args a("RESET MASTER=1 VOC=2 MIC=9");  // the error points into its words
    Request r;
    WordError e{};
    // The first three words pass. The fourth is a known word, but MIC's levels end at 7, so the
    // fault is BadValue rather than Unknown.
    EXPECT_FALSE(vol::parse_words((int)a.argv.size(), a.argv.data(), &r, &e));
    EXPECT_STREQ(e.word, "MIC=9");
    EXPECT_EQ(e.fault, Fault::BadValue);
}

TEST(VolWords, TheErrorLineStaysInItsBuffer) {
    // Without a '=' all 300 characters are taken as a name, match no word and come back as
    // Unknown. error_line adds the word first, so it alone fills the buffer.
    std::string word(300, 'X');
    Args a(word);
    Request r;
    WordError e{};
    ASSERT_FALSE(vol::parse_words(1, a.argv.data(), &r, &e));
    char buf[40];
    std::memset(buf, '#', sizeof buf);
    // The Text is told of 20 of the 40 bytes: 19 characters and the zero at buf[19], which leaves
    // buf[20] as the first byte it may not touch.
    vol::Text t(buf, 20);
    vol::error_line(e, t);
    EXPECT_EQ(std::string(buf), std::string(19, 'X'));
    EXPECT_EQ(buf[20], '#');
}

// A field begins at the start of the value or after a blank, and its digits are hex, so A0240
// still means 240h. In ASCII ':' comes right after '9' and '@' right before 'A', so A22: and A22@
// try the edges of the digit test.
TEST(VolWords, ThePortInTambrelsValue) {
    struct Case {
        const char* value;
        vol::EnvPort result;
        uint16_t port;
    } cases[] = {
        {"A220 I7 D1 T2", vol::EnvPort::Good, 0x220},
        {"A240 I5 D1 T2", vol::EnvPort::Good, 0x240},
        {"a240 i5 d1", vol::EnvPort::Good, 0x240},
        {"I5 D1 A240", vol::EnvPort::Good, 0x240},
        {"I5  A0240", vol::EnvPort::Good, 0x240},
        {"A230 I5 D1", vol::EnvPort::Bad, 0},
        {"A2A0 I5 D1", vol::EnvPort::Bad, 0},  // 2A0h, not 210h
        {"A22 I5", vol::EnvPort::Bad, 0},
        {"A2200 I5", vol::EnvPort::Bad, 0},
        {"A22: I5", vol::EnvPort::Bad, 0},
        {"A22@", vol::EnvPort::Bad, 0},
        {"A", vol::EnvPort::Bad, 0},
        {"I5 D1 T2", vol::EnvPort::None, 0},
        {"XA240 I5", vol::EnvPort::None, 0},  // not a field of its own
        {"", vol::EnvPort::None, 0},
    };
    for (const Case& c : cases) {
        uint16_t port = 0;
        EXPECT_EQ(vol::tambrel_port(c.value, &port), c.result) << c.value;
        // tambrel_port leaves port alone unless the result is Good, so only then is there a port
        // to compare.
        if (c.result == vol::EnvPort::Good) {
            EXPECT_EQ(port, c.port) << c.value;
        }
    }
}

}  // namespace
