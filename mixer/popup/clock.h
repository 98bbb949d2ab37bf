// Milliseconds since the program started, from the DOS date and time.
#pragma once
#include <stdint.h>

struct DosClock {
    uint32_t seconds;       // since 1 January 1980, 00:00:00
    uint16_t milliseconds;  // within that second
};

// The DOS date (year 1980-2099, month 1-12, day 1-31) and time (hundredths
// of a second as DOS gives them) as a clock reading.
DosClock dos_clock(uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute, uint8_t second,
                   uint8_t hundredths);
// Milliseconds from one reading to a later one.
int32_t clock_difference_ms(DosClock from, DosClock to);

#ifdef TAM_DOS
// Counted from the first call, which the resident program makes once.
int32_t elapsed_ms();
#endif
