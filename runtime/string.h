// String and memory helpers, the same on DOS and on the host.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "runtime/transient.h"

uint16_t rt_strlen(const char* s);
int rt_strcmp(const char* a, const char* b);
int rt_strncmp(const char* a, const char* b, uint16_t n);
// Compares ignoring the case of ASCII letters.
RT_TRANSIENT int rt_strncasecmp(const char* a, const char* b, uint16_t n);
// Copies at most size - 1 characters and always terminates (size > 0).
// Returns the length of src.
uint16_t rt_strlcpy(char* dst, const char* src, uint16_t size);
char* rt_strchr(const char* s, char c);
inline char rt_toupper(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 32) : c; }
inline char rt_tolower(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c + 32) : c; }
inline bool rt_isdigit(char c) { return c >= '0' && c <= '9'; }
inline bool rt_isblank(char c) { return c == ' ' || c == '\t'; }

#ifdef TAM_DOS
extern "C" {
void* memcpy(void* dst, const void* src, size_t n);
void* memmove(void* dst, const void* src, size_t n);
void* memset(void* dst, int c, size_t n);
int memcmp(const void* a, const void* b, size_t n);
}
#else
#include <cstring>
#endif
