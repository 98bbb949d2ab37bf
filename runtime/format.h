// A small formatter with the conversions the programs use: %d, %c, %s, %X,
// with an optional '0' flag and a width (%03X, %3X, %02d), and %%. It writes
// into the caller's buffer of `size` bytes, never past it, and always ends
// the text with a zero when size > 0. Returns the number of characters
// stored (without the zero). Unknown conversions are copied as they stand.
#pragma once
#include <stdarg.h>
#include <stdint.h>

uint16_t rt_format(char* buf, uint16_t size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
uint16_t rt_vformat(char* buf, uint16_t size, const char* fmt, va_list ap);
