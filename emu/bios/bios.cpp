/*
 * Answers the small BIOS interrupts (divide error, equipment, memory size, disk, INT 15h,
 * bootstrap, clock) and keeps the tick count and date in step with virtual time. The constructor
 * finds the ROM entry points and registers the handlers; reset() then fills the BIOS data area and
 * points the hardware vectors at those entry points. Handlers work on the caller's registers and
 * share state through the data area. The tick count there is stored and can be set by programs,
 * while clock() computes date and time afresh from the options and virtual time, so the two can
 * drift apart.
 */
#include "emu/bios/bios.h"

#include <string>

#include "emu/bios/keyboard_bios.h"
#include "emu/bios/video.h"
#include "emu/service_fiber.h"

namespace emu {

namespace {

// Holds for 0 to 99 only: 37 gives 0x37. Callers split a four-digit year into century and year
// first.
std::uint8_t bcd(int v) { return std::uint8_t(((v / 10) << 4) | (v % 10)); }

// Days since 1970-01-01 of a civil date, and back.
long days_from_civil(int y, int m, int d) {
    // Years are counted from March, so a leap day falls at the end of its year; January and
    // February go to the year before.
    y -= m <= 2;
    long era = (y >= 0 ? y : y - 399) / 400;
    long yoe = y - era * 400;
    // Days since 1 March: the 153/5 term yields the month starts 0, 31, 61 and so on. 1 January is
    // month 10 here, giving 306.
    long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years, 146097 days; 719468 shifts day 0 to 1970-01-01. For that date era 4 and
    // day 135080 of it sum to exactly 719468.
    return era * 146097 + doe - 719468;
}
void civil_from_days(long z, int& y, int& m, int& d) {
    z += 719468;
    // Subtracting 146096 first makes the division round down for negative day numbers too.
    long era = (z >= 0 ? z : z - 146096) / 146097;
    long doe = z - era * 146097;
    // Takes the leap days out before dividing by 365; without this the last days of a leap cycle
    // would land in the next year.
    long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long yy = yoe + era * 400;
    long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yy + (m <= 2));
}

// Disk BIOS: no sectors behind it (DOS keeps drive C: as a host folder);
// calls succeed, optionally slowly, or fail as a test asks.
bool disk_transfer(std::uint8_t fn) {
    // Decides both which calls are delayed and which can be made to fail; the others answer at
    // once.
    return fn == 0x02 || fn == 0x03 || fn == 0x04 || fn == 0x0A || fn == 0x0B;
}

void disk_call(ServiceCall& c) {
    Machine& m = c.machine();
    Regs& r = c.regs();
    const std::uint8_t fn = r.ah;
    std::uint8_t status = 0;
    // A zero fail_status means no forced failure.
    if (disk_transfer(fn) && m.options().disk.fail_status) status = m.options().disk.fail_status;
    switch (fn) {
    case 0x00:
    case 0x0D:
    case 0x10:
    case 0x11:
        break;
    case 0x01:
        // Reports the previous call's status, which is why the write-back below leaves this
        // function out: asking does not alter the answer.
        status = m.rd8(bda::kSeg, bda::kDiskStatus);
        break;
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x0A:
    case 0x0B:
        // AL is the count of sectors transferred; on success it keeps the count the caller asked
        // for.
        if (status) r.al = 0;
        break;
    case 0x08:
        if (r.dl == 0x80) {
            // Packs the highest cylinder, 1023, and 63 sectors: CH takes the low eight bits
            // (0xFF), CL the top two in bits 7-6 plus the sector count, so CX is 0xFFFF.
            r.cx = 0xFFFF & ((1023 & 0xFF) << 8 | ((1023 >> 2) & 0xC0) | 63);
            r.dh = 15;
            r.dl = 1;
        } else {
            status = 0x01;
        }
        break;
    case 0x15:
        if (r.dl == 0x80) {
            r.ah = 3;
            r.cx = 0x0003;
            r.dx = 0xF000;
        } else {
            r.ah = 0;
        }
        c.set_carry(false);
        // Returns early because AH carries the drive type here, not a status that the common
        // ending would overwrite.
        return;
    default:
        status = 0x01;
        break;
    }
    if (fn != 0x01) m.wr8(bda::kSeg, bda::kDiskStatus, status);
    r.ah = status;
    c.set_carry(status != 0);
}

Step int13(ServiceCall& c) {
    // A slow disk: the transfer ends after the delay, interrupts served meanwhile.
    static const ServiceHandler slow = fibered([](FiberCall& c) {
        c.wait_until(c.machine().now() + c.machine().options().disk.delay);
        disk_call(c.service());
    });
    // The handler is static, one for all machines, so it captures nothing and takes the machine
    // from the call.
    if (c.machine().options().disk.delay > 0 && disk_transfer(c.regs().ah)) return slow(c);
    disk_call(c);
    return Step::done();
}

Step int1a(Machine& m, ServiceCall& c) {
    Regs& r = c.regs();
    Bios* bios = m.find_component<Bios>();
    switch (r.ah) {
    case 0x00: {
        std::uint32_t t = m.rd32(bda::kSeg, bda::kTicks);
        r.cx = std::uint16_t(t >> 16);
        r.dx = std::uint16_t(t);
        r.al = m.rd8(bda::kSeg, bda::kMidnight);
        // Reading clears the midnight flag, so only the first caller after midnight learns that
        // the day changed.
        m.wr8(bda::kSeg, bda::kMidnight, 0);
        return Step::done();
    }
    case 0x01:
        // Moves the tick count alone; functions 02h and 04h go on reporting clock().
        m.wr32(bda::kSeg, bda::kTicks, (std::uint32_t(r.cx) << 16) | r.dx);
        m.wr8(bda::kSeg, bda::kMidnight, 0);
        return Step::done();
    case 0x02: {
        auto t = bios->clock();
        r.ch = bcd(t.hour);
        r.cl = bcd(t.minute);
        r.dh = bcd(t.second);
        r.dl = 0;
        c.set_carry(false);
        return Step::done();
    }
    case 0x04: {
        auto t = bios->clock();
        r.ch = bcd(t.year / 100);
        r.cl = bcd(t.year % 100);
        r.dh = bcd(t.month);
        r.dl = bcd(t.day);
        c.set_carry(false);
        return Step::done();
    }
    case 0x03:
    case 0x05:
        c.set_carry(false);  // the clock runs from virtual time: setting it is accepted and ignored
        return Step::done();
    default:
        c.set_carry(true);
        return Step::done();
    }
}

}  // namespace

Bios::Bios(Machine& m) : m_(m) {
    Rom& rom = m.rom();
    // INT 08h (emu/rom.S): the host counts the tick, the ROM runs the user
    // tick hook INT 1Ch, ends the interrupt and returns.
    off_int08_ = rom.label("bios_int08");
    // Runs when the guest reaches the label, so the count is already updated when the ROM calls
    // INT 1Ch.
    rom.on_execute(off_int08_, [this] {
        std::uint32_t t = m_.rd32(bda::kSeg, bda::kTicks) + 1;
        if (t >= kTicksPerDay) {
            t = 0;
            m_.wr8(bda::kSeg, bda::kMidnight, 1);
        }
        m_.wr32(bda::kSeg, bda::kTicks, t);
    });
    // Unexpected hardware interrupts: acknowledge and return; INT 71h, a
    // device on bus line 2, goes on to INT 0Ah.
    off_irq_master_ = rom.label("bios_irq_master");
    off_irq_slave_ = rom.label("bios_irq_slave");
    off_int71_ = rom.label("bios_int71");

    m.set_service(0x11, [](ServiceCall& c) {
        c.regs().ax = c.machine().rd16(bda::kSeg, bda::kEquipment);
        return Step::done();
    });
    m.set_service(0x12, [](ServiceCall& c) {
        c.regs().ax = c.machine().rd16(bda::kSeg, bda::kMemoryKb);
        return Step::done();
    });
    m.set_service(0x13, int13);
    m.set_service(0x15, [](ServiceCall& c) {
        Regs& r = c.regs();
        if (r.ah == 0x88) {
            r.ax = 0;
            c.set_carry(false);
            return Step::done();
        }
        if (r.ah == 0x4F) {
            c.set_carry(true);
            return Step::done();
        }                    // keyboard intercept: keep the key
        if (r.ah == 0x86) {  // wait CX:DX microseconds
            static const ServiceHandler wait = fibered([](FiberCall& c) {
                // CX is widened before the shift to keep all 32 bits: CX=000Fh, DX=4240h is
                // 1000000 microseconds, one second.
                Time us = (std::uint32_t(c.regs().cx) << 16) | c.regs().dx;
                c.service().set_carry(false);
                c.wait_until(c.machine().now() + us * kMicrosecond);
            });
            return wait(c);
        }
        r.ah = 0x86;
        c.set_carry(true);
        return Step::done();
    });
    m.set_service(0x1A, [&m](ServiceCall& c) { return int1a(m, c); });
    // The tick count, the clock's time and date.
    m.set_input_reads(0x1A, [](const Regs& r) { return r.ah == 0x00 || r.ah == 0x02 || r.ah == 0x04; });
    m.set_service(0x19, [](ServiceCall& c) {
        c.machine().raise_fault(Fault::Kind::Service, "no operating system to start (INT 19h)",
                                c.return_address());
        return Step::done();
    });
    m.set_service(0x00, [](ServiceCall& c) {
        FarPtr at = c.return_address();
        char buf[64];
        std::snprintf(buf, sizeof buf, "divide error at %04X:%04X", at.seg, at.off);
        c.machine().raise_fault(Fault::Kind::CpuError, buf, at);
        return Step::done();
    });
}

void Bios::reset() {
    Machine& m = m_;
    const bool mono = m.options().video.mono;
    // Equipment: bits 5-4 the initial video mode (10b colour 80 columns,
    // 11b monochrome); no diskette drives, no serial or parallel ports.
    m.wr16(bda::kSeg, bda::kEquipment, mono ? 0x0030 : 0x0020);
    m.wr16(bda::kSeg, bda::kMemoryKb, 640);
    m.wr16(bda::kSeg, bda::kKbdStart, bda::kKbdBuffer);
    m.wr16(bda::kSeg, bda::kKbdEnd, bda::kKbdBuffer + 32);
    // Head equal to tail marks the ring as empty.
    m.wr16(bda::kSeg, bda::kKbdHead, bda::kKbdBuffer);
    m.wr16(bda::kSeg, bda::kKbdTail, bda::kKbdBuffer);
    m.wr8(bda::kSeg, bda::kKbdFlags3, kExtEnhanced);  // a 101-key keyboard
    m.wr8(bda::kSeg, bda::kHardDisks, 1);
    // The tick count starts at the time of day of the power-on moment.
    const ClockOptions& ck = m.options().clock;
    std::uint64_t secs = std::uint64_t(ck.hour) * 3600 + ck.minute * 60 + ck.second;
    // Multiplies in 64 bits before dividing, so no fraction is lost early: noon, 43200 seconds,
    // gives half of kTicksPerDay.
    m.wr32(bda::kSeg, bda::kTicks, std::uint32_t(secs * kTicksPerDay / 86400));

    m.set_vector(0x08, {off_int08_, kRomSegment});
    for (int v = 0x0A; v <= 0x0F; ++v) m.set_vector(std::uint8_t(v), {off_irq_master_, kRomSegment});
    for (int v = 0x70; v <= 0x77; ++v) m.set_vector(std::uint8_t(v), {off_irq_slave_, kRomSegment});
    // Must follow the loop above, which has just given 71h the general slave handler.
    m.set_vector(0x71, {off_int71_, kRomSegment});
}

Bios::DateTime Bios::clock() const {
    const ClockOptions& ck = m_.options().clock;
    long day0 = days_from_civil(ck.year, ck.month, ck.day);
    std::uint64_t start_cs = (std::uint64_t(ck.hour) * 3600 + ck.minute * 60 + ck.second) * 100;
    // Counts hundredths of a second, 8640000 a day. A start at 23:59:59 plus two virtual seconds
    // is 8640100: one day on, 00:00:01.
    std::uint64_t cs = start_cs + m_.now() / (10 * kMillisecond);
    long day = day0 + long(cs / 8640000);
    cs %= 8640000;
    DateTime t{};
    civil_from_days(day, t.year, t.month, t.day);
    t.hour = int(cs / 360000);
    t.minute = int(cs / 6000 % 60);
    t.second = int(cs / 100 % 60);
    t.hundredths = int(cs % 100);
    // Adding 11 keeps the sum positive for dates before 1970: day -1 gives 10 % 7 = 3, a
    // Wednesday.
    t.weekday = int((day % 7 + 11) % 7);  // 1970-01-01 was a Thursday (4)
    return t;
}

}  // namespace emu
