// The ROM's addresses as programs see them: the vector table after boot,
// which resident programs compare with and chain to, stays where it has
// always been, whatever the ROM's source looks like.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "emu/testpc.h"
#include "emu_machine_asm.h"

namespace {

std::string far(emu::FarPtr p) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04X:%04X", p.seg, p.off);
    return buf;
}

emu::MachineOptions with_mouse(emu::MouseOptions::Driver d) {
    emu::MachineOptions o;
    o.mouse.driver = d;
    return o;
}

}  // namespace

// Every vector not listed points at the ROM's IRET, F000:0010.
TEST(RomVectors, AfterBootAsListed) {
    const std::map<int, std::string> listed = {
        {0x00, "F000:0064"}, {0x08, "F000:0023"}, {0x09, "F000:006E"}, {0x0A, "F000:002D"},
        {0x0B, "F000:002D"}, {0x0C, "F000:002D"}, {0x0D, "F000:002D"}, {0x0E, "F000:002D"},
        {0x0F, "F000:002D"}, {0x10, "F000:0069"}, {0x11, "F000:0046"}, {0x12, "F000:004B"},
        {0x13, "F000:0050"}, {0x15, "F000:0055"}, {0x16, "F000:E000"}, {0x19, "F000:005F"},
        {0x1A, "F000:005A"}, {0x20, "F000:0086"}, {0x21, "F000:008B"}, {0x22, "00C1:0100"},
        {0x23, "00C1:0110"}, {0x24, "00C1:0118"}, {0x27, "F000:0090"}, {0x29, "F000:0095"},
        {0x2E, "00C1:0108"}, {0x33, "F000:0081"}, {0x70, "F000:0034"}, {0x71, "F000:003D"},
        {0x72, "F000:0034"}, {0x73, "F000:0034"}, {0x74, "F000:0034"}, {0x75, "F000:0034"},
        {0x76, "F000:0034"}, {0x77, "F000:0034"},
    };
    emu::TestPC pc;
    ASSERT_TRUE(pc.boot());
    for (int n = 0; n < 256; ++n) {
        auto it = listed.find(n);
        EXPECT_EQ(far(pc.machine().vector(std::uint8_t(n))), it == listed.end() ? "F000:0010" : it->second)
            << "INT " << std::hex << n << "h";
    }
}

// Without a mouse driver INT 33h is empty or at an IRET; every other
// vector stays where it is with a driver.
TEST(RomVectors, TheMouseDriverMovesNoOtherVector) {
    struct Case {
        const char* what;
        emu::MouseOptions::Driver driver;
        const char* int33;
    } cases[] = {
        {"driver", emu::MouseOptions::Driver::Installed, "F000:0081"},
        {"vector at an IRET", emu::MouseOptions::Driver::IretOnly, "F000:0010"},
        {"no driver", emu::MouseOptions::Driver::None, "0000:0000"},
    };
    emu::TestPC with_driver;
    ASSERT_TRUE(with_driver.boot());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        emu::TestPC pc(with_mouse(c.driver));
        ASSERT_TRUE(pc.boot());
        EXPECT_EQ(far(pc.machine().vector(0x33)), c.int33);
        for (int n = 0; n < 256; ++n) {
            if (n == 0x33) continue;
            EXPECT_EQ(far(pc.machine().vector(std::uint8_t(n))),
                      far(with_driver.machine().vector(std::uint8_t(n))))
                << "INT " << std::hex << n << "h";
        }
    }
}

// A host entry that no service took (the mouse driver's, without a
// driver) would jump wherever the last service went: it stops the run.
TEST(RomVectors, AJumpToAnUnboundEntryFaults) {
    emutest::GuestRun g(with_mouse(emu::MouseOptions::Driver::None));
    const std::uint16_t entry = g.m.rom().label("service_33h");
    emutest::Asm a(0x100);
    a.jmp_far(emu::kRomSegment, entry);
    g.start(a);
    EXPECT_FALSE(g.run(50 * emu::kMillisecond));
    ASSERT_TRUE(g.m.faulted());
    EXPECT_EQ(g.m.fault()->kind, emu::Fault::Kind::BadJump);
    EXPECT_NE(g.m.fault()->message.find("no service is bound to at F000:0081"), std::string::npos)
        << g.m.fault()->message;
}

// Services added while the machine runs take the ROM's spare entries, each
// its own; when none is left the run stops with a fault and nothing else
// is bound over.
TEST(RomEntries, SpareOnesRunOutWithAFault) {
    emutest::GuestRun g;
    std::set<std::uint16_t> taken;
    while (!g.m.faulted() && taken.size() < 1000) {
        emu::FarPtr p = g.m.add_entry([](emu::ServiceCall&) { return emu::Step::done(); });
        if (g.m.faulted()) {
            EXPECT_EQ(far(p), "F000:0010");  // the IRET
            break;
        }
        EXPECT_EQ(p.seg, emu::kRomSegment);
        EXPECT_TRUE(taken.insert(p.off).second) << far(p) << " handed out twice";
    }
    ASSERT_TRUE(g.m.faulted());
    EXPECT_NE(g.m.fault()->message.find("no spare ROM entry left"), std::string::npos)
        << g.m.fault()->message;
    EXPECT_GE(taken.size(), 200u);
}

// Programs learn the machine from the ROM's last bytes, read as FFFF:0005
// and FFFF:000E: an AT-class PC, with its BIOS date.
TEST(RomIdentity, TheBiosDateAndTheModelByteOfAnAt) {
    emu::TestPC pc;
    ASSERT_TRUE(pc.boot()) << pc.fault_report();
    std::string date;
    for (std::uint16_t off = 0x0005; off < 0x000D; ++off) date += char(pc.byte(0xFFFF, off));
    EXPECT_EQ(date, "06/18/93");
    EXPECT_EQ(pc.byte(0xFFFF, 0x000E), 0xFC);
    EXPECT_EQ(pc.byte(emu::kRomSegment, 0xFFFE), 0xFC);
    EXPECT_EQ(pc.byte(emu::kRomSegment, 0xFFF5), '0');
}
