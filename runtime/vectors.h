// Interrupt vectors, through DOS (functions 35h and 25h) or directly in the
// table at 0000:0000.
#pragma once
#include <stdint.h>

#include "runtime/far.h"

FarPtr dos_get_vector(uint8_t n);
void dos_set_vector(uint8_t n, FarPtr handler);
FarPtr table_get_vector(uint8_t n);
void table_set_vector(uint8_t n, FarPtr handler);  // with interrupts disabled

// A near routine of ours as a far address.
FarPtr far_address_of(void (*fn)());
