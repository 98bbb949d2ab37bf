// TAM-VOL's command line: the setting words, RESET and the options, all
// checked before anything touches the card.
#pragma once
#include <stdint.h>

#include "volume/settings.h"
#include "volume/text.h"

namespace vol {

// Bits of Request::given beyond the settings' own (bit i: kSettings[i]).
constexpr uint16_t GIVEN_RESET = 1u << kSettingCount;
constexpr uint16_t GIVEN_QUIET = GIVEN_RESET << 1;
constexpr uint16_t GIVEN_PORT = GIVEN_RESET << 2;
constexpr uint16_t GIVEN_HELP = GIVEN_RESET << 3;
constexpr uint16_t GIVEN_SETTINGS = GIVEN_RESET - 1;

struct Request {
    uint16_t given;
    // Levels of Pair settings (MIC: the level in both); Choice: the code in left.
    uint8_t left[kSettingCount];
    uint8_t right[kSettingCount];
    uint16_t port;  // /A: 220h or 240h
};

enum class Fault : uint8_t { Unknown, BadValue, Twice };

struct WordError {
    const char* word;  // as typed
    Fault fault;
    // What the word is: a setting's index, or one of the WORD_ values.
    uint8_t what;
};
constexpr uint8_t WORD_RESET = kSettingCount;
constexpr uint8_t WORD_QUIET = kSettingCount + 1;
constexpr uint8_t WORD_PORT = kSettingCount + 2;
constexpr uint8_t WORD_HELP = kSettingCount + 3;

// Reads every word; false at the first that is wrong, described in *error.
// Words in any case and any order, each at most once.
bool parse_words(int argc, char* const* argv, Request* out, WordError* error);

// The line for an error: the word, then what is allowed.
void error_line(const WordError& e, Text& line);

// The card's port from the value of TAMBREL: the field beginning with "A"
// (or "a") read as hexadecimal.
enum class EnvPort : uint8_t { None, Good, Bad };
EnvPort tambrel_port(const char* value, uint16_t* port);

}  // namespace vol
