// Small text helpers the command interpreter's files share: case, blanks,
// the end of a command's name, printf-style formatting.
#pragma once
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace emu::shell {

inline std::string upper(std::string s) {
    for (char& ch : s) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

inline bool blank(char ch) { return ch == ' ' || ch == '\t'; }

inline std::string trim_left(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size() && blank(s[i])) ++i;
    return s.substr(i);
}

inline std::string trim(const std::string& s) {
    std::string t = trim_left(s);
    while (!t.empty() && (blank(t.back()) || t.back() == '\r' || t.back() == '\n')) t.pop_back();
    return t;
}

// Characters that end an internal command's name ("ECHO.", "DIR/W").
inline bool ends_name(char ch) { return std::strchr(" \t/.,;=+:[]\"<>|", ch) != nullptr; }

inline std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
inline std::string format(const char* fmt, ...) {
    char buf[256];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

}  // namespace emu::shell
