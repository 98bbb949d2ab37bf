/*
 * Turns the DOS date and time into seconds and milliseconds, so that two readings can be
 * subtracted across midnight, month ends and leap days. elapsed_ms takes a reading through INT
 * 21h, keeps the first one as the start and returns the distance from it. The calendar arithmetic
 * itself makes no DOS call.
 */
#include "mixer/popup/clock.h"

#ifdef TAM_DOS
#include "runtime/regs.h"
#endif

namespace {

constexpr bool leap_year(uint16_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

constexpr uint16_t days_before_month[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// Below 65536 up to the year 2159: 16 bits are enough.
uint16_t days_since_1980(uint16_t year, uint8_t month, uint8_t day) {
    uint16_t days = 0;
    for (uint16_t y = 1980; y < year; ++y) days = (uint16_t)(days + (leap_year(y) ? 366 : 365));
    days = (uint16_t)(days + days_before_month[(month - 1) % 12]);
    // The table gives February 28 days, so a leap year adds one from March on: 1 March 1980 gives
    // 59 + 1 + 1 - 1 = 60.
    if (month > 2 && leap_year(year)) ++days;
    return (uint16_t)(days + day - 1);
}

}  // namespace

DosClock dos_clock(uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute, uint8_t second,
                   uint8_t hundredths) {
    // The sum needs all 32 bits unsigned: the last second of 2099 is 3786911999, beyond a signed
    // value.
    uint32_t seconds = (uint32_t)days_since_1980(year, month, day) * 86400u + (uint32_t)hour * 3600u +
                       (uint32_t)minute * 60u + second;
    return DosClock{seconds, (uint16_t)(hundredths * 10)};
}

int32_t clock_difference_ms(DosClock from, DosClock to) {
    // The millisecond part may be negative: from 10.950 to 12.050 is 2 * 1000 - 900 = 1100.
    return (int32_t)(to.seconds - from.seconds) * 1000 +
           ((int32_t)to.milliseconds - (int32_t)from.milliseconds);
}

#ifdef TAM_DOS
namespace {

struct DosDate {
    uint16_t year;
    uint8_t month, day;
};

DosDate read_date() {
    Regs r = regs_init();
    r.ah = 0x2A;
    intcall(0x21, &r, &r);
    return DosDate{r.cx, r.dh, r.dl};
}

// Date, time and the date again, so a reading taken as midnight passes
// does not pair the old date with the new time.
DosClock read_clock() {
    for (;;) {
        DosDate date = read_date();
        Regs t = regs_init();
        t.ah = 0x2C;
        intcall(0x21, &t, &t);
        DosDate again = read_date();
        if (again.day == date.day && again.month == date.month && again.year == date.year)
            return dos_clock(date.year, date.month, date.day, t.ch, t.cl, t.dh, t.dl);
    }
}

bool clock_started;
DosClock start_clock;

}  // namespace

int32_t elapsed_ms() {
    DosClock now = read_clock();
    // The first call stores its own reading as the start, so it returns 0.
    if (!clock_started) {
        start_clock = now;
        clock_started = true;
    }
    return clock_difference_ms(start_clock, now);
}
#endif
