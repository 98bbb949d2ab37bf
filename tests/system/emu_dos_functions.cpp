// INT 21h functions, checked from a small .COM file the test assembles and
// runs at the prompt: each INT F0h in it reports the registers and flags
// the preceding DOS call left.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "emu/dos/dos.h"
#include "emu/shell/shell.h"
#include "emu/testpc.h"
#include "emu_machine_asm.h"

namespace {

using emutest::Asm;
using namespace emutest;  // registers

struct Report {
    emu::Regs regs;
    std::uint16_t flags;
};

class Probe {
  public:
    explicit Probe(int major, int minor, emu::ClockOptions clock = {}) : pc_(options(major, minor, clock)) {
        pc_.machine().set_service(0xF0, [this](emu::ServiceCall& c) {
            reports.push_back({c.regs(), c.flags()});
            return emu::Step::done();
        });
        EXPECT_TRUE(pc_.boot()) << pc_.fault_report();
    }
    // Runs the code (ended with a 4C00h exit here) as T.COM.
    void run(Asm a) {
        a.mov(AX, 0x4C00).int_(0x21);
        pc_.write_file("T.COM", std::string(a.bytes().begin(), a.bytes().end()));
        reports.clear();
        EXPECT_TRUE(pc_.run("T")) << pc_.fault_report();
    }
    emu::TestPC& pc() { return pc_; }
    // The PSP of the program run last (it has ended by now).
    std::uint16_t last_psp() { return pc_.programs().back().psp; }
    emu::dos::Dos& dos() { return *emu::dos::find_dos(pc_.machine()); }
    std::vector<Report> reports;

  private:
    static emu::MachineOptions options(int major, int minor, emu::ClockOptions clock) {
        emu::MachineOptions o;
        o.dos.major = major;
        o.dos.minor = minor;
        o.clock = clock;
        return o;
    }
    emu::TestPC pc_;
};

constexpr std::uint8_t kReport = 0xF0;

struct Version {
    int major, minor;
};
constexpr Version kVersions[] = {{2, 11}, {3, 0}, {3, 10}, {3, 30}, {5, 0}, {6, 22}};

TEST(DosFunctions, VersionAndTheFunctionsEachVersionHas) {
    for (auto v : kVersions) {
        SCOPED_TRACE(std::to_string(v.major) + "." + std::to_string(v.minor));
        Probe p(v.major, v.minor);
        Asm a(0x100);
        a.mov(AX, 0x3000).int_(0x21).int_(kReport);                  // 0: version
        a.mov(BX, 0x1234).mov(AX, 0x6200).int_(0x21).int_(kReport);  // 1: PSP (3.0 on)
        a.mov(AX, 0x5D06).int_(0x21).int_(kReport);                  // 2: swappable data area (3.1 on)
        a.mov(AX, 0x5900).mov(BX, 0).int_(0x21).int_(kReport);       // 3: extended error (3.0 on)
        a.mov(AX, 0x5B00).mov(CX, 0).mov(DX, 0x0200).int_(0x21).int_(kReport);  // 4: create new (3.0 on)
        p.run(a);
        ASSERT_EQ(p.reports.size(), 5u);
        EXPECT_EQ(p.reports[0].regs.al, v.major);
        EXPECT_EQ(p.reports[0].regs.ah, v.minor);
        const std::uint16_t psp = p.last_psp();
        bool dos3 = v.major >= 3, dos31 = v.major > 3 || (v.major == 3 && v.minor >= 10);
        // Functions a version does not have answer AL = 0 and change nothing else.
        EXPECT_EQ(p.reports[1].regs.bx, dos3 ? psp : 0x1234);
        if (!dos3) {
            EXPECT_EQ(p.reports[1].regs.ax, 0x6200);
        }
        if (dos31) {
            EXPECT_EQ(p.reports[2].regs.ds, emu::dos::kDosSegment);
        } else {
            EXPECT_EQ(p.reports[2].regs.ax, 0x5D00);
        }
        if (!dos3) {
            EXPECT_EQ(p.reports[3].regs.ax, 0x5900);
            EXPECT_EQ(p.reports[4].regs.ax, 0x5B00);
        }
    }
}

TEST(DosFunctions, InDosAndTheCriticalErrorByteLieWhereEachVersionHasThem) {
    for (auto v : kVersions) {
        SCOPED_TRACE(std::to_string(v.major) + "." + std::to_string(v.minor));
        Probe p(v.major, v.minor);
        Asm a(0x100);
        a.mov(AX, 0x3400).int_(0x21).int_(kReport);
        a.mov(AX, 0x5D06).int_(0x21).int_(kReport);
        p.run(a);
        ASSERT_EQ(p.reports.size(), 2u);
        emu::FarPtr indos{p.reports[0].regs.bx, p.reports[0].regs.es};
        emu::FarPtr crit = v.major < 3 ? emu::FarPtr{std::uint16_t(indos.off + 1), indos.seg}
                                       : emu::FarPtr{std::uint16_t(indos.off - 1), indos.seg};
        EXPECT_EQ(indos.seg, emu::dos::kDosSegment);
        EXPECT_EQ(indos.off, p.dos().indos_offset());
        EXPECT_EQ(crit.off, p.dos().criterr_offset());
        if (v.major > 3 || (v.major == 3 && v.minor >= 10)) {
            // The swappable data area starts with the critical-error byte.
            EXPECT_EQ(p.reports[1].regs.si, crit.off);
            EXPECT_EQ(p.reports[1].regs.ds, crit.seg);
        }
    }
}

TEST(DosFunctions, ExtendedErrorIsKeptUntilTheNextErrorAndCanBeSet) {
    Probe p(6, 22);
    // The image: a jump to the code at 400h, a file name at 200h, a
    // parameter list for 5D0Ah at 300h (AX, BX, CX, then eight words).
    std::vector<std::uint8_t> image(0x300, 0);  // file offset = address - 100h
    auto place = [&](std::uint16_t addr, const std::vector<std::uint8_t>& bytes) {
        std::size_t at = addr - 0x100u;
        if (image.size() < at + bytes.size()) image.resize(at + bytes.size());
        std::copy(bytes.begin(), bytes.end(), image.begin() + std::ptrdiff_t(at));
    };
    const std::uint16_t rel = 0x400 - 0x103;
    place(0x100, {0xE9, std::uint8_t(rel), std::uint8_t(rel >> 8)});
    const char name[] = "NOFILE.XYZ";
    place(0x200, std::vector<std::uint8_t>(name, name + sizeof name));
    place(0x300, {0x13, 0x00, 0x07, 0x0B, 0x00, 0x02});
    Asm code(0x400);
    code.mov(AX, 0x3D00).mov(DX, 0x0200).int_(0x21).int_(kReport);  // a file that is not there
    code.mov(AX, 0x3000).int_(0x21);                                // a call that works
    code.mov(AX, 0x5900).mov(BX, 0).int_(0x21).int_(kReport);
    code.mov(AX, 0x5D0A).mov(DX, 0x0300).int_(0x21);
    code.mov(AX, 0x5900).mov(BX, 0).int_(0x21).int_(kReport);
    code.mov(AX, 0x4C00).int_(0x21);
    place(0x400, code.bytes());
    p.pc().write_file("E.COM", std::string(image.begin(), image.end()));
    p.reports.clear();
    ASSERT_TRUE(p.pc().run("E")) << p.pc().fault_report();
    ASSERT_EQ(p.reports.size(), 3u);
    EXPECT_TRUE(p.reports[0].flags & emu::kFlagCarry);
    EXPECT_EQ(p.reports[0].regs.ax, emu::dos::err::kFileNotFound);
    EXPECT_EQ(p.reports[1].regs.ax, emu::dos::err::kFileNotFound);  // kept across a call that worked
    EXPECT_EQ(p.reports[1].regs.bh, 0x08);                          // class: not found
    EXPECT_EQ(p.reports[1].regs.ch, 0x02);                          // locus: block device
    EXPECT_EQ(p.reports[2].regs.ax, 0x0013);
    EXPECT_EQ(p.reports[2].regs.bx, 0x0B07);
    EXPECT_EQ(p.reports[2].regs.ch, 0x02);
}

TEST(DosFunctions, DateAndTimeFollowVirtualTimeFromTheStartSet) {
    emu::ClockOptions clock;
    clock.year = 1995;
    clock.month = 12;
    clock.day = 31;
    clock.hour = 23;
    clock.minute = 59;
    clock.second = 58;
    Probe p(6, 22, clock);
    Asm a(0x100);
    a.mov(AX, 0x2A00).int_(0x21).int_(kReport);
    a.mov(AX, 0x2C00).int_(0x21).int_(kReport);
    p.run(a);
    ASSERT_EQ(p.reports.size(), 2u);
    EXPECT_EQ(p.reports[0].regs.cx, 1995);
    EXPECT_EQ(p.reports[0].regs.dx, 0x0C1F);
    EXPECT_EQ(p.reports[0].regs.al, 0);  // a Sunday
    EXPECT_EQ(p.reports[1].regs.ch, 23);
    EXPECT_EQ(p.reports[1].regs.cl, 59);
    EXPECT_GE(p.reports[1].regs.dh, 57);  // the tick count's resolution
    // Past midnight the date moves on.
    p.pc().wait_ms(3000);
    p.run(a);
    ASSERT_EQ(p.reports.size(), 2u);
    EXPECT_EQ(p.reports[0].regs.cx, 1996);
    EXPECT_EQ(p.reports[0].regs.dx, 0x0101);
    EXPECT_EQ(p.reports[0].regs.al, 1);  // Monday
    EXPECT_EQ(p.reports[1].regs.ch, 0);
    EXPECT_EQ(p.reports[1].regs.cl, 0);
}

TEST(DosFunctions, MemoryBlocksAreAllocatedResizedAndReleased) {
    Probe p(6, 22);
    Asm a(0x100);
    a.mov(AX, 0x4800).mov(BX, 0x0010).int_(0x21).int_(kReport);  // 0: a .COM has all memory: none left
    a.mov(AX, 0x4A00).mov(BX, 0x1000).int_(0x21).int_(kReport);  // 1: keep 64 KiB
    a.mov(AX, 0x4800).mov(BX, 0x0100).int_(0x21).int_(kReport);  // 2: now there is
    a.push(AX).pop_sreg(ES);
    a.mov(AX, 0x4900).int_(0x21).int_(kReport);                  // 3: release it
    a.mov(AX, 0x4900).int_(0x21).int_(kReport);                  // 4: released twice: DOS does not mind
    a.mov(AX, 0x4800).mov(BX, 0xFFFF).int_(0x21).int_(kReport);  // 5: too much: the largest in BX
    a.mov(BX, 0x0000).mov_sreg(ES, BX).mov(AX, 0x4900).int_(0x21).int_(kReport);  // 6: not a block
    a.push_sreg(CS_).pop_sreg(ES);
    p.run(a);
    ASSERT_EQ(p.reports.size(), 7u);
    auto carry = [&](int i) { return (p.reports[i].flags & emu::kFlagCarry) != 0; };
    EXPECT_TRUE(carry(0));
    EXPECT_EQ(p.reports[0].regs.ax, emu::dos::err::kInsufficientMemory);
    EXPECT_FALSE(carry(1));
    EXPECT_FALSE(carry(2));
    const std::uint16_t psp = p.last_psp();
    EXPECT_EQ(p.reports[2].regs.ax, psp + 0x1000 + 1);  // right after the shrunk block and its header
    EXPECT_FALSE(carry(3));
    EXPECT_FALSE(carry(4));
    EXPECT_TRUE(carry(5));
    EXPECT_EQ(p.reports[5].regs.ax, emu::dos::err::kInsufficientMemory);
    EXPECT_EQ(p.reports[5].regs.bx, emu::dos::kMemoryTop - (psp + 0x1000 + 1));  // all above the shrunk block
    EXPECT_TRUE(carry(6));
    EXPECT_EQ(p.reports[6].regs.ax, emu::dos::err::kInvalidBlock);
    // Everything the program had is free again after it ended.
    for (const auto& b : p.dos().memory().walk()) EXPECT_NE(b.owner, psp);
}

TEST(DosFunctions, EveryWayOfEndingReturnsToTheShell) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> code;
        int status;
    } cases[] = {
        {"INT 20h", {0xCD, 0x20}, 0},
        {"function 00h", {0xB4, 0x00, 0xCD, 0x21}, 0},
        {"RET to the PSP", {0xC3}, 0},
        {"function 4Ch", {0xB8, 0x07, 0x4C, 0xCD, 0x21}, 7},
    };
    Probe p(6, 22);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        p.pc().write_file("END.COM", std::string(c.code.begin(), c.code.end()));
        ASSERT_TRUE(p.pc().run("END")) << p.pc().fault_report();
        EXPECT_EQ(p.pc().exit_status("END"), c.status);
        EXPECT_EQ(p.dos().current_psp(), p.pc().machine().find_component<emu::shell::Shell>()->psp());
        EXPECT_EQ(p.dos().indos(), 1);  // back in the prompt's input call
    }
}

}  // namespace

// A version the machine does not emulate is refused at power-on, never run
// as a near one.
TEST(DosFunctions, AVersionNotEmulatedIsRefused) {
    for (auto v : {Version{4, 0}, Version{3, 31}, Version{7, 10}, Version{6, 20}}) {
        SCOPED_TRACE(std::to_string(v.major) + "." + std::to_string(v.minor));
        emu::MachineOptions o;
        o.dos.major = v.major;
        o.dos.minor = v.minor;
        emu::TestPC pc(o);
        EXPECT_FALSE(pc.boot());
        ASSERT_TRUE(pc.machine().faulted());
        EXPECT_NE(pc.machine().fault()->message.find("supported: 2.11, 3.00, 3.10, 3.30, 5.00, 6.22"),
                  std::string::npos)
            << pc.machine().fault()->message;
    }
}
