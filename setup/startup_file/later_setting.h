// The start-up file's last setting of TAMBREL that the line pattern
// (env_line.h) does not find: a query of the text, which it only reads.
#pragma once
#include <stdint.h>

#include "setup/startup_file/text_buffer.h"

// A line the pattern does not find but the command interpreter still runs
// as a setting of TAMBREL ("@SET TAMBREL=...", an indented "SET TAMBREL=...")
// and that comes after every line the pattern finds: it sets the variable
// last, so its value is the one in force after the next start.
struct LaterSetting {
    uint32_t number;  // of the last such line, counted from 1; 0: none
    uint32_t start;   // offset of that line in the text
    uint32_t length;  // without its line end
    uint32_t count;   // such lines after the last one the pattern finds
};
LaterSetting find_later_setting(const TextBuffer& text);
