#include "emu/dos/dos.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace emu::dos {

namespace {

// Extended error details DOS gives with each error code: class, suggested
// action, locus.
struct ErrorInfo {
    std::uint16_t code;
    std::uint8_t cls, action, locus;
};
constexpr ErrorInfo kErrorInfo[] = {
    {err::kInvalidFunction, 0x07, 0x04, 0x01}, {err::kFileNotFound, 0x08, 0x03, 0x02},
    {err::kPathNotFound, 0x08, 0x03, 0x02},    {err::kTooManyOpenFiles, 0x01, 0x04, 0x01},
    {err::kAccessDenied, 0x03, 0x03, 0x02},    {err::kInvalidHandle, 0x07, 0x04, 0x01},
    {err::kMcbDestroyed, 0x07, 0x05, 0x05},    {err::kInsufficientMemory, 0x01, 0x04, 0x05},
    {err::kInvalidBlock, 0x07, 0x04, 0x05},    {err::kInvalidAccessCode, 0x07, 0x04, 0x01},
    {err::kInvalidDrive, 0x08, 0x03, 0x02},    {err::kRemoveCurrentDir, 0x03, 0x03, 0x02},
    {err::kNotSameDevice, 0x0D, 0x03, 0x02},   {err::kNoMoreFiles, 0x08, 0x03, 0x02},
    {err::kWriteProtect, 0x0B, 0x07, 0x02},    {err::kDriveNotReady, 0x0B, 0x07, 0x02},
    {err::kWriteFault, 0x0B, 0x07, 0x02},      {err::kReadFault, 0x0B, 0x07, 0x02},
    {err::kGeneralFailure, 0x0B, 0x07, 0x02},  {err::kFileExists, 0x0C, 0x03, 0x02},
    {err::kFailOnInt24, 0x0D, 0x04, 0x01},
};

int days_from_civil(int y, int m, int d) {
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civil_from_days(int z, int* y, int* m, int* d) {
    z += 719468;
    const int era = (z >= 0 ? z : z - 146096) / 146097;
    const int doe = z - era * 146097;
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int yy = yoe + era * 400;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    *d = doy - (153 * mp + 2) / 5 + 1;
    *m = mp + (mp < 10 ? 3 : -9);
    *y = yy + (*m <= 2);
}

constexpr std::uint32_t kTicksPerDay = 0x1800B0;

}  // namespace

Dos* find_dos(Machine& m) { return m.find_component<Dos>(); }

// ---- DosCall ---------------------------------------------------------------

void DosCall::fail(std::uint16_t code) {
    service().set_carry(true);
    regs().ax = code;
    dos_.set_error(code);
}

// ---- Dos -------------------------------------------------------------------

// Code translated for memory DOS takes back would stay with the pages it
// shares with memory still in use (a resident program's stack next to its
// start-up code), and every store to them would pay for it: drop it.
Dos::Dos(Machine& m)
    : m_(m), mcb_(m.raw_memory(), [&m](uint32_t begin, uint32_t end) { m.invalidate_code(begin, end); }) {
    const DosOptions& o = m.options().dos;
    // Each version is emulated as itself; another one is refused, never
    // taken as a near one.
    major_ = o.major;
    minor_ = o.minor;
    if (!dos_version_supported(o.major, o.minor)) {
        m.raise_fault(Fault::Kind::Service, "DOS " + std::to_string(o.major) + "." + std::to_string(o.minor) +
                                                " is not emulated (supported: " + dos_version_list() + ")");
        major_ = 6;
        minor_ = 22;
    }
    m.set_service(0x20, [this](ServiceCall& sc) { return int20(sc); });
    m.set_service(0x21, [this](ServiceCall& sc) { return int21(sc); });
    // Input status, a console poll that finds no key, the date and time.
    m.set_input_reads(0x21, [](const Regs& r) {
        return r.ah == 0x0B || (r.ah == 0x06 && r.dl == 0xFF) || r.ah == 0x2A || r.ah == 0x2C;
    });
    m.set_service(0x27, [this](ServiceCall& sc) { return int27(sc); });
    // INT 29h: fast console output, as the console driver offers it.
    m.set_service(0x29, fibered([this](DosCall& c) { con_out(c, c.regs().al); }));
}

Dos::~Dos() {
    for (auto& f : sft_)
        if (f.fd >= 0) ::close(f.fd);
}

void Dos::reset() {
    const MachineOptions& mo = m_.options();
    const DosOptions& o = mo.dos;
    for (auto& f : sft_)
        if (f.fd >= 0) ::close(f.fd);
    sft_.assign(40, OpenFile{});
    sft_[0].device = Device::Con;
    sft_[1].device = Device::Aux;
    sft_[2].device = Device::Prn;
    for (int i = 0; i < 3; ++i) sft_[i].mode = 2;  // read and write
    search_dirs_.clear();
    names_.clear();
    // What ran or stayed resident is gone with the memory.
    for (auto& p : programs_)
        if (p.running || p.resident) {
            p.running = p.resident = false;
            p.ended_by_restart = true;
        }
    cwd_.assign(1, '\\');
    pending_scan_.reset();
    con_line_.clear();
    con_column_ = 0;
    write_protected_ = o.write_protected;
    not_ready_ = o.not_ready;
    space_left_ = o.disk_full_after;
    bring_faults(1);
    // The drive keeps what it knows of attributes across a reboot, as a
    // disk would.
    if (!fs_ && !o.drive_c.empty()) fs_ = std::make_unique<DosFs>(o.drive_c, m_.options().clock.host_zone);

    // DOS data: the device chain, then the swappable data area.
    m_.fill_linear(linear(kDosSegment, 0), 0, kDosDataEnd);
    struct Dev {
        std::uint16_t off, next, attr;
        const char* name;
    } const devs[] = {
        {kNulDevice, kConDevice, 0x8004, "NUL     "}, {kConDevice, kPrnDevice, 0x8013, "CON     "},
        {kPrnDevice, kAuxDevice, 0xA0C0, "PRN     "}, {kAuxDevice, kDiskDevice, 0x8000, "AUX     "},
        {kDiskDevice, 0xFFFF, 0x0000, "\x01"},
    };
    for (const auto& d : devs) {
        m_.wr16(kDosSegment, d.off, d.next);
        m_.wr16(kDosSegment, std::uint16_t(d.off + 2), d.next == 0xFFFF ? 0xFFFF : kDosSegment);
        m_.wr16(kDosSegment, std::uint16_t(d.off + 4), d.attr);
        m_.wr16(kDosSegment, std::uint16_t(d.off + 6), kDeviceStub);
        m_.wr16(kDosSegment, std::uint16_t(d.off + 8), kDeviceStub);
        m_.write_linear(linear(kDosSegment, std::uint16_t(d.off + 10)), d.name, std::strlen(d.name));
    }
    std::span<const std::uint8_t> stub = m_.rom().piece("dos_device_stub");
    m_.write_linear(linear(kDosSegment, kDeviceStub), stub.data(), stub.size());
    m_.wr8(kDosSegment, kSda + sda::kCurrentDrive, 2);

    mcb_.init(kFirstMcb, kMemoryTop);

    // The time of day comes from the BIOS tick count; the date DOS keeps
    // itself, counting the midnights the BIOS reports.
    const ClockOptions& ck = mo.clock;
    day_number_ = days_from_civil(ck.year, ck.month, ck.day) - days_from_civil(1980, 1, 1);
}

std::string Dos::program_name(std::uint16_t psp) const {
    for (auto it = names_.rbegin(); it != names_.rend(); ++it)
        if (it->first == psp) return it->second;
    return {};
}

void Dos::register_program(std::uint16_t psp, const std::string& name) { names_.emplace_back(psp, name); }

FarPtr Dos::dta() const {
    return FarPtr{m_.rd16(kDosSegment, kSda + sda::kDta), m_.rd16(kDosSegment, kSda + sda::kDta + 2)};
}

void Dos::set_dta(FarPtr p) {
    m_.wr16(kDosSegment, kSda + sda::kDta, p.off);
    m_.wr16(kDosSegment, kSda + sda::kDta + 2, p.seg);
}

void Dos::set_error(std::uint16_t code) {
    ErrorInfo info{code, 0x0D, 0x04, 0x01};
    for (const auto& e : kErrorInfo)
        if (e.code == code) info = e;
    m_.wr16(kDosSegment, kSda + sda::kErrorCode, code);
    m_.wr8(kDosSegment, kSda + sda::kErrorClass, info.cls);
    m_.wr8(kDosSegment, kSda + sda::kErrorAction, info.action);
    m_.wr8(kDosSegment, kSda + sda::kErrorLocus, info.locus);
}

void Dos::build_psp(std::uint16_t psp, std::uint16_t parent, std::uint16_t env, std::uint16_t top) {
    // Built here and copied in: the segment is the caller's (26h, 55h).
    std::uint8_t p[0x100] = {};
    auto put_code = [this, &p](std::size_t at, const char* piece) {
        std::span<const std::uint8_t> code = m_.rom().piece(piece);
        std::memcpy(p + at, code.data(), code.size());
    };
    put_code(0x00, "dos_psp_exit");
    p[2] = std::uint8_t(top);
    p[3] = std::uint8_t(top >> 8);
    auto put16 = [&p](std::size_t at, std::uint16_t v) {
        p[at] = std::uint8_t(v);
        p[at + 1] = std::uint8_t(v >> 8);
    };
    auto put32 = [&put16](std::size_t at, std::uint32_t v) {
        put16(at, std::uint16_t(v));
        put16(at + 2, std::uint16_t(v >> 16));
    };
    put_code(0x05, "dos_psp_cpm_call");  // the old CP/M-style entry
    put32(0x0A, m_.rd32(0, 0x22 * 4));
    put32(0x0E, m_.rd32(0, 0x23 * 4));
    put32(0x12, m_.rd32(0, 0x24 * 4));
    put16(0x16, parent);
    std::memset(p + 0x18, 0xFF, 20);
    put16(0x2C, env);
    if (major_ >= 3) {
        put16(0x32, 20);
        put16(0x34, 0x18);
        put16(0x36, psp);
        put32(0x38, 0xFFFFFFFFu);
    }
    if (major_ >= 5) {
        p[0x40] = std::uint8_t(major_);
        p[0x41] = std::uint8_t(minor_);
    }
    put_code(0x50, "dos_psp_call");
    std::memset(p + 0x5D, ' ', 11);
    std::memset(p + 0x6D, ' ', 11);
    p[0x81] = 0x0D;
    m_.write_linear(linear(psp, 0), p, sizeof p);
}

// ---- service entries ---------------------------------------------------------

ServiceHandler Dos::fibered(std::function<void(DosCall&)> body) {
    return [this, body = std::move(body)](ServiceCall& sc) { return run_fibered(sc, body); };
}

Step Dos::run_fibered(ServiceCall& sc, std::function<void(DosCall&)> body) {
    auto call = std::make_shared<DosCall>(*this, &sc);
    DosCall* raw = call.get();
    return FiberCall::run(std::move(call), [raw, body = std::move(body)] { body(*raw); });
}

Step Dos::int20(ServiceCall& sc) {
    return run_fibered(sc, [this](DosCall& c) {
        enter(c);
        terminate(c, 0, ExitKind::Normal);
    });
}

Step Dos::int27(ServiceCall& sc) {
    // Terminate and stay resident, the old way: DX = bytes to keep from the
    // PSP (CS) on.
    return run_fibered(sc, [this](DosCall& c) {
        enter(c);
        set_current_psp(c.regs().cs);
        std::uint16_t paras = std::uint16_t((std::uint32_t(c.regs().dx) + 15) >> 4);
        terminate(c, 0, ExitKind::Resident, paras);
    });
}

void Dos::enter(DosCall& c) {
    Regs& r = c.regs();
    // As DOS does: the caller's registers go onto its stack, and that stack
    // position is kept in the current PSP. A program's end resumes its parent
    // there.
    std::uint16_t sp = std::uint16_t(r.sp - 18);
    const std::uint16_t words[9] = {r.ax, r.bx, r.cx, r.dx, r.si, r.di, r.bp, r.ds, r.es};
    for (int i = 0; i < 9; ++i) m_.wr16(r.ss, std::uint16_t(sp + 2 * i), words[i]);
    std::uint16_t psp = current_psp();
    if (psp) {
        m_.wr16(psp, 0x2E, sp);
        m_.wr16(psp, 0x30, r.ss);
    }
    r.sp = sp;
    m_.wr8(kDosSegment, indos_offset(), std::uint8_t(indos() + 1));
}

void Dos::leave(DosCall& c) {
    c.regs().sp = std::uint16_t(c.regs().sp + 18);
    m_.wr8(kDosSegment, indos_offset(), std::uint8_t(indos() - 1));
}

std::uint8_t Dos::last_function() const {
    if (major_ < 3) return 0x57;
    if (!at_least(3, 10)) return 0x5C;
    if (!at_least(3, 30)) return 0x62;
    if (major_ < 5) return 0x68;
    return 0x6C;
}

void Dos::date_today(int* y, int* mo, int* d, int* wd) {
    // Midnight passed: the BIOS flag says how often since the last look.
    std::uint8_t rolled = m_.rd8(0x40, 0x70);
    if (rolled) {
        day_number_ += 1;
        m_.wr8(0x40, 0x70, 0);
    }
    int days = day_number_ + days_from_civil(1980, 1, 1);
    civil_from_days(days, y, mo, d);
    // 1970-01-01 was a Thursday.
    *wd = ((days % 7) + 7 + 4) % 7;
}

void Dos::time_of_day(std::uint8_t* h, std::uint8_t* mi, std::uint8_t* s, std::uint8_t* hs) {
    int y, mo, d, wd;
    date_today(&y, &mo, &d, &wd);  // takes a midnight roll-over into the date
    std::uint32_t ticks = m_.rd32(0x40, 0x6C);
    if (ticks >= kTicksPerDay) ticks %= kTicksPerDay;
    std::uint64_t hundredths = std::uint64_t(ticks) * 65536 * 100 / 1193180;
    *hs = std::uint8_t(hundredths % 100);
    std::uint64_t secs = hundredths / 100;
    *s = std::uint8_t(secs % 60);
    *mi = std::uint8_t((secs / 60) % 60);
    *h = std::uint8_t(secs / 3600);
}

}  // namespace emu::dos
