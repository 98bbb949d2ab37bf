// Code page 437 characters as Unicode, for printing the text screen.
#pragma once
#include <cstdint>
#include <string>

namespace emu {

char32_t cp437_to_unicode(std::uint8_t ch);
// One character as UTF-8 (NUL shows as a blank).
std::string cp437_to_utf8(std::uint8_t ch);
// A Unicode character as UTF-8; one that is none (a surrogate, past
// 10FFFFh) as U+FFFD.
std::string utf8_of(char32_t ch);

}  // namespace emu
