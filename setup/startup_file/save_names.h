// The names of the files the save makes beside the start-up file.
#pragma once
#include <stdint.h>

// The backup's name: the path with its extension replaced by ".B~K" (or
// ".B~K" appended when the file name has none). False when it does not fit.
bool backup_name(const char* path, char* buf, uint16_t size);
// One of the names the save may give the files it makes beside the start-up
// file (the new text, an older backup kept aside): the extension replaced by
// "~" and `n` (0 to 99) in two digits, AUTOEXEC.~07.
bool numbered_name(const char* path, uint8_t n, char* buf, uint16_t size);
