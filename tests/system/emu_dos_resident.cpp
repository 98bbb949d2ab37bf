// A resident program hooks vectors, keeps its memory, and removes itself by
// ending through DOS with its terminate address pointing into the program
// that asked it to go.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "emu/dos/dos.h"
#include "emu/shell/shell.h"
#include "emu/testpc.h"

namespace {

using emu::dos::McbInfo;

std::vector<McbInfo> chain(emu::TestPC& pc) { return emu::dos::find_dos(pc.machine())->memory().walk(); }

// The chain as a program sees what is free: neighbouring free blocks
// count as one (DOS joins them when it next allocates).
std::vector<McbInfo> settled(std::vector<McbInfo> c) {
    std::vector<McbInfo> out;
    for (const auto& b : c) {
        if (!out.empty() && out.back().owner == 0 && b.owner == 0) {
            out.back().size = std::uint16_t(out.back().size + 1 + b.size);
            out.back().kind = b.kind;
        } else {
            out.push_back(b);
        }
    }
    return out;
}

bool same_chain(const std::vector<McbInfo>& x, const std::vector<McbInfo>& y) {
    auto a = settled(x), b = settled(y);
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].mcb != b[i].mcb || a[i].owner != b[i].owner || a[i].size != b[i].size) return false;
    return true;
}

class ResidentTest : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(ResidentTest, StaysResidentAndLeavesByTheTerminateAddress) {
    emu::MachineOptions o;
    o.dos.major = GetParam().first;
    o.dos.minor = GetParam().second;
    emu::TestPC pc(o);
    pc.copy_program("EMUTSR.COM");
    ASSERT_TRUE(pc.boot()) << pc.fault_report();
    auto* dos = emu::dos::find_dos(pc.machine());
    auto* shell = pc.machine().find_component<emu::shell::Shell>();
    const auto before = chain(pc);
    const emu::FarPtr int08 = pc.vector(0x08), int2f = pc.vector(0x2F);

    ASSERT_TRUE(pc.run("EMUTSR")) << pc.fault_report();
    EXPECT_NE(pc.transcript().find("EMUTSR resident"), std::string::npos);
    auto psp = pc.program_segment("EMUTSR");
    ASSERT_TRUE(psp);
    EXPECT_EQ(pc.vector(0x08).seg, *psp);
    EXPECT_EQ(pc.vector(0x2F).seg, *psp);
    EXPECT_EQ(dos->current_psp(), shell->psp());
    // Its program block stays, owned by itself; the environment was given back.
    bool kept = false;
    for (const auto& b : chain(pc)) {
        if (b.mcb + 1 == *psp) kept = b.owner == *psp;
        EXPECT_FALSE(b.owner == *psp && b.mcb + 1 != *psp) << "block at " << b.mcb;
    }
    EXPECT_TRUE(kept);
    // It works while resident: the timer reaches it.
    auto ticks = pc.variable<std::uint16_t>("EMUTSR", "tsr_ticks");
    pc.wait_ms(300);
    EXPECT_GT(pc.variable<std::uint16_t>("EMUTSR", "tsr_ticks"), ticks + 3);
    EXPECT_EQ(pc.exit_status("EMUTSR"), 0);

    ASSERT_TRUE(pc.run("EMUTSR /U")) << pc.fault_report();
    EXPECT_NE(pc.transcript().find("EMUTSR removed"), std::string::npos) << pc.transcript();
    EXPECT_EQ(pc.vector(0x08), int08);
    EXPECT_EQ(pc.vector(0x2F), int2f);
    EXPECT_TRUE(same_chain(chain(pc), before));
    EXPECT_EQ(dos->current_psp(), shell->psp());
    EXPECT_EQ(pc.exit_status("EMUTSR"), 0);
    // The prompt works as before, and a second request finds nobody.
    ASSERT_TRUE(pc.run("EMUTSR /U")) << pc.fault_report();
    EXPECT_NE(pc.transcript().find("EMUTSR was not resident"), std::string::npos);
    EXPECT_EQ(pc.exit_status("EMUTSR"), 1);
}

INSTANTIATE_TEST_SUITE_P(Versions, ResidentTest,
                         ::testing::Values(std::make_pair(2, 11), std::make_pair(3, 30),
                                           std::make_pair(6, 22)));

TEST(Resident, StaysWhenAVectorWasTakenOverAfterIt) {
    emu::TestPC pc;
    pc.copy_program("EMUTSR.COM");
    ASSERT_TRUE(pc.boot()) << pc.fault_report();
    ASSERT_TRUE(pc.run("EMUTSR")) << pc.fault_report();
    auto first = pc.program_segment("EMUTSR");
    ASSERT_TRUE(first);
    emu::FarPtr int2f = pc.vector(0x2F);
    ASSERT_TRUE(pc.run("EMUTSR /H")) << pc.fault_report();
    ASSERT_NE(pc.vector(0x08).seg, *first);
    ASSERT_TRUE(pc.run("EMUTSR /U")) << pc.fault_report();
    EXPECT_NE(pc.transcript().find("EMUTSR cannot be removed"), std::string::npos) << pc.transcript();
    EXPECT_EQ(pc.exit_status("EMUTSR"), 1);
    // Still there and still working.
    EXPECT_EQ(pc.vector(0x2F), int2f);
    std::string mem;
    std::size_t from = pc.transcript().size();
    ASSERT_TRUE(pc.run("MEM")) << pc.fault_report();
    mem = pc.transcript().substr(from);
    char seg[8];
    std::snprintf(seg, sizeof seg, "%04X", *first);
    EXPECT_NE(mem.find(std::string(seg) + "   EMUTSR.COM\r\n"), std::string::npos) << mem;
}

}  // namespace
