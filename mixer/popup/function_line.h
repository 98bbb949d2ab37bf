// The one-line function line on row 24, drawn through the BIOS over screens
// that are not in the 80-column colour text mode.
#pragma once
#include <stdint.h>

void function_line(uint8_t mode);
