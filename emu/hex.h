// Hexadecimal text for fault reports and messages: "1F", "F000:FFF0".
#pragma once
#include <cstdio>
#include <string>

#include "emu/types.h"

namespace emu {

inline std::string hex(unsigned v, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*X", digits, v);
    return buf;
}

inline std::string farstr(FarPtr p) { return hex(p.seg, 4) + ":" + hex(p.off, 4); }

}  // namespace emu
