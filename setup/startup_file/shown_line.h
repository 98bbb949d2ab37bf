// A line of the start-up text as a message box shows it.
#pragma once
#include <stdint.h>

#include "setup/startup_file/text_buffer.h"

// The line of the text at `start` (`length` bytes) as a box can show it:
// tabs as blanks, other control characters as "?", cut with "..." when it
// is longer than size - 1.
void shown_line(const TextBuffer& text, uint32_t start, uint32_t length, char* buf, uint16_t size);
