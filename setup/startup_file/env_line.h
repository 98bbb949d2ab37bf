// The TAMBREL environment value and the AUTOEXEC.BAT line that sets it.
#pragma once
#include <stdint.h>

#include "setup/startup_file/text_buffer.h"

// "A220 I7 D1 T2": base port in three upper-case hex digits, interrupt line
// and DMA channel in decimal, T always 2, single blanks between.
constexpr uint16_t ENV_VALUE_SIZE = 32;
void format_env_value(char* buf, uint16_t size, uint16_t base_port, int irq, int dma_channel);

// "SET TAMBREL=A220 I7 D1 T2" and a line feed.
constexpr uint16_t ENV_LINE_SIZE = 48;
void format_env_line(char* buf, uint16_t size, uint16_t base_port, int irq, int dma_channel);

// The pattern that finds an existing line.
constexpr const char* ENV_LINE_PATTERN = "^set tambrel=";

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
// The text is the same afterwards (each line is cut out for the matcher in
// turn).
LaterSetting find_later_setting(TextBuffer& text);

// The line of the text at `start` (`length` bytes) as a box can show it:
// tabs as blanks, other control characters as "?", cut with "..." when it
// is longer than size - 1.
void shown_line(const TextBuffer& text, uint32_t start, uint32_t length, char* buf, uint16_t size);

// The backup's name: the path with its extension replaced by ".B~K" (or
// ".B~K" appended when the file name has none). False when it does not fit.
bool backup_name(const char* path, char* buf, uint16_t size);
// One of the names the save may give the files it makes beside the start-up
// file (the new text, an older backup kept aside): the extension replaced by
// "~" and `n` (0 to 99) in two digits, AUTOEXEC.~07.
bool numbered_name(const char* path, uint8_t n, char* buf, uint16_t size);
