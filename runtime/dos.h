// The DOS calls the runtime itself needs, and line output to standard
// output through handle 1 (so that redirection to a file works).
#pragma once
#include <stdint.h>

#include "runtime/transient.h"

// Writes n bytes to handle 1.
void dos_write_stdout(const char* text, uint16_t n);
// Writes the text without a line break.
void put_text(const char* text);
// Writes the text and a CR LF line break.
void put_line(const char* text);
// Formats into a line-sized buffer, then put_line.
void put_linef(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

[[noreturn]] void dos_exit(uint8_t status);

struct DosVersion {
    uint8_t major;
    uint8_t minor;
};
RT_TRANSIENT DosVersion dos_version();

// The segment of our own PSP (in the tiny model, our own segment).
uint16_t own_psp_segment();

// The program's entry point, provided by each program.
int dos_main(int argc, char** argv);
