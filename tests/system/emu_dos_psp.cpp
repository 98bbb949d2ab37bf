// What DOS gives a program it starts: the PSP, its own environment block,
// all free memory; and where INT 2Eh leads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emu/dos/dos.h"
#include "emu/shell/shell.h"
#include "emu/testpc.h"

namespace {

class PspTest : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(PspTest, AProgramGetsAFullPspItsEnvironmentAndAllFreeMemory) {
    emu::MachineOptions o;
    o.dos.major = GetParam().first;
    o.dos.minor = GetParam().second;
    emu::TestPC pc(o);
    pc.copy_program("EMUWAIT.COM");
    ASSERT_TRUE(pc.boot()) << pc.fault_report();
    auto* dos = emu::dos::find_dos(pc.machine());
    auto* shell = pc.machine().find_component<emu::shell::Shell>();
    ASSERT_TRUE(pc.run("set TAMBREL=A220 I7 D1 T2"));
    pc.type("EMUWAIT /x hello");
    pc.press("Enter");
    ASSERT_TRUE(pc.wait_for_text("Press a key:")) << pc.fault_report();
    auto found = pc.program_segment("EMUWAIT");
    ASSERT_TRUE(found);
    const std::uint16_t psp = *found;
    EXPECT_EQ(dos->current_psp(), psp);

    EXPECT_EQ(pc.word(psp, 0x00), 0x20CD);        // INT 20h
    EXPECT_EQ(pc.word(psp, 0x16), shell->psp());  // parent
    emu::FarPtr end{pc.word(psp, 0x0A), pc.word(psp, 0x0C)};
    EXPECT_EQ(end, pc.vector(0x22));  // terminate address
    EXPECT_EQ((emu::FarPtr{pc.word(psp, 0x0E), pc.word(psp, 0x10)}), pc.vector(0x23));
    EXPECT_EQ((emu::FarPtr{pc.word(psp, 0x12), pc.word(psp, 0x14)}), pc.vector(0x24));
    std::string tail(reinterpret_cast<const char*>(pc.machine().ptr(psp, 0x81)), pc.byte(psp, 0x80) + 1);
    EXPECT_EQ(tail, " /x hello\r");

    // Its memory: the block from the PSP to the top, and the environment
    // block before it, both its own.
    const std::uint16_t env = pc.word(psp, 0x2C);
    std::uint16_t env_mcb = std::uint16_t(env - 1), prog_mcb = std::uint16_t(psp - 1);
    EXPECT_EQ(pc.word(env_mcb, 1), psp);
    EXPECT_EQ(pc.word(prog_mcb, 1), psp);
    EXPECT_EQ(pc.byte(prog_mcb, 0), 'Z');
    EXPECT_EQ(psp + pc.word(prog_mcb, 3), emu::dos::kMemoryTop);
    EXPECT_EQ(pc.word(psp, 0x02), emu::dos::kMemoryTop);
    std::string block(reinterpret_cast<const char*>(pc.machine().ptr(env, 0)), pc.word(env_mcb, 3) * 16);
    EXPECT_EQ(block.rfind("COMSPEC=", 0), 0u);
    EXPECT_NE(block.find(std::string("\0TAMBREL=A220 I7 D1 T2\0\0", 24)), std::string::npos);
    bool path_after = block.find(std::string("\0\0\x01\0C:\\EMUWAIT.COM\0", 19)) != std::string::npos;
    EXPECT_EQ(path_after, GetParam().first >= 3);  // from DOS 3 on, the program's path follows
    if (GetParam().first >= 5) {                   // the block carries the program's name
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(pc.machine().ptr(prog_mcb, 8)), 7), "EMUWAIT");
    }

    pc.press("x");
    ASSERT_TRUE(pc.wait_for_text("idle calls")) << pc.fault_report();
}

INSTANTIATE_TEST_SUITE_P(Versions, PspTest,
                         ::testing::Values(std::make_pair(2, 11), std::make_pair(3, 30),
                                           std::make_pair(6, 22)));

// The code DOS puts into memory, byte for byte: programs jump to these
// places and some look at them.
TEST(PspCode, ANewProgramsPspAndTheDeviceEntriesHoldTheseBytes) {
    emu::TestPC pc;
    pc.copy_program("EMUWAIT.COM");
    ASSERT_TRUE(pc.boot()) << pc.fault_report();
    pc.type("EMUWAIT");
    pc.press("Enter");
    ASSERT_TRUE(pc.wait_for_text("Press a key:")) << pc.fault_report();
    auto found = pc.program_segment("EMUWAIT");
    ASSERT_TRUE(found);
    struct Code {
        std::uint16_t seg, off;
        std::vector<std::uint8_t> bytes;
        const char* what;
    } const cases[] = {
        {*found, 0x00, {0xCD, 0x20}, "INT 20h"},
        {*found, 0x05, {0x9A, 0xF0, 0xFE, 0x1D, 0xF0}, "CALL F01D:FEF0"},
        {*found, 0x50, {0xCD, 0x21, 0xCB}, "INT 21h; RETF"},
        {emu::dos::kDosSegment, emu::dos::kDeviceStub, {0xCB}, "RETF"},
    };
    for (const Code& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> seen;
        for (std::size_t i = 0; i < c.bytes.size(); ++i)
            seen.push_back(pc.byte(c.seg, std::uint16_t(c.off + i)));
        EXPECT_EQ(seen, c.bytes);
    }
    // Every device's strategy and interrupt entries lead to that RETF.
    for (std::uint16_t dev : {emu::dos::kNulDevice, emu::dos::kConDevice, emu::dos::kDiskDevice}) {
        EXPECT_EQ(pc.word(emu::dos::kDosSegment, std::uint16_t(dev + 6)), emu::dos::kDeviceStub);
        EXPECT_EQ(pc.word(emu::dos::kDosSegment, std::uint16_t(dev + 8)), emu::dos::kDeviceStub);
    }
    pc.press("x");
    ASSERT_TRUE(pc.wait_for_text("idle calls")) << pc.fault_report();
}

TEST(ShellVector, Int2EPointsAtTheShellsPspOrIntoRom) {
    for (bool rom : {false, true}) {
        SCOPED_TRACE(rom ? "ROM" : "PSP");
        emu::MachineOptions o;
        o.dos.int2e_in_rom = rom;
        emu::TestPC pc(o);
        ASSERT_TRUE(pc.boot()) << pc.fault_report();
        auto* shell = pc.machine().find_component<emu::shell::Shell>();
        EXPECT_EQ(pc.vector(0x2E).seg, rom ? emu::kRomSegment : shell->psp());
        // The shell is its own parent and its environment is the master.
        EXPECT_EQ(pc.word(shell->psp(), 0x16), shell->psp());
        EXPECT_EQ(pc.word(shell->psp(), 0x2C), shell->environment());
        EXPECT_EQ(pc.word(shell->environment() - 1, 1), shell->psp());
    }
}

}  // namespace
