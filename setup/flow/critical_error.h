// TAM-SET's own answer to DOS device errors (INT 24h): the error in a box
// in the program's style, and the choice between retrying the operation and
// making the DOS call fail. Entered from inside DOS with any segment
// registers; it uses the BIOS only, never DOS.
//
// DOS before 3.1 knows no "fail" answer (it would end the program) and no
// "retry allowed" flag: there the handler always offers Retry, answers
// Abort with "ignore" and tells the file services (dos_file_call_ignored,
// dos_file.h), so the file call in progress counts as failed.
#pragma once
#include <stdint.h>

// Answers to DOS, in AL.
constexpr uint8_t CRITICAL_IGNORE = 0;
constexpr uint8_t CRITICAL_RETRY = 1;
constexpr uint8_t CRITICAL_FAIL = 3;

// The interrupt entry, to be put into vector 24h.
extern "C" void critical_error_handler();

// Reads the DOS version for the handler; called once before the handler is
// put into the vector.
void critical_error_start();

// Composes "Drive C - write-protected." or "PRN - driver not ready.":
// the drive (for a disk error, AH bit 7 clear) or the device's name without
// its trailing blanks, then the text for the error code. `device_name` is
// the 8-byte name field of the device header. Returns `buffer`.
const char* critical_error_text(char* buffer, uint16_t size, uint8_t ah, uint8_t al, uint8_t code,
                                const char* device_name);
