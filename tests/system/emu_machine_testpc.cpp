// The test API on a real program: boot to the prompt, run a line, the
// program's exit status, its resident copy's variables by name, the
// transcript, the vector table, files on drive C: and instruction counting.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "emu/testpc.h"

TEST(TestPC, FindsTheResidentCopysVariablesByName) {
    emu::TestPC pc;
    pc.copy_program("TAM-MIX.COM");
    ASSERT_TRUE(pc.boot()) << pc.fault_report();
    ASSERT_TRUE(pc.run("TAM-MIX /F3")) << pc.fault_report();
    EXPECT_EQ(pc.exit_status("TAM-MIX"), 0);
    auto seg = pc.program_segment("tam-mix.com");
    ASSERT_TRUE(seg);
    // The multiplex hook lives in the resident copy.
    EXPECT_EQ(pc.vector(0x2F).seg, *seg);
    // mux_id is C0h plus the /F offset.
    EXPECT_EQ(pc.variable<std::uint8_t>("TAM-MIX", "mux_id"), 0xC3);
    EXPECT_FALSE(pc.symbol("TAM-MIX", "no_such_variable"));
    EXPECT_NE(pc.transcript().find("ALT-1"), std::string::npos);
    // The prompt is back on the screen, with the cursor after it.
    auto [row, col] = pc.cursor();
    EXPECT_EQ(pc.row_text(row).substr(0, 4), "C:\\>");
    EXPECT_EQ(col, 4);
    EXPECT_EQ(pc.video_mode(), 3);
    // The memory chain shows what the resident copy keeps.
    auto chain = pc.memory_chain();
    ASSERT_GE(chain.size(), 2u);
    EXPECT_EQ(chain.back().kind, 'Z');
    bool kept = false;
    for (const auto& b : chain)
        if (b.owner == *seg && b.mcb + 1 == *seg) kept = b.size > 0x100;
    EXPECT_TRUE(kept) << "the resident program's own block";
}

// A read that cannot mean what it says fails the test, naming the cause,
// instead of giving zero: a renamed or resized variable, a program that is
// not in memory.
TEST(TestPC, AVariableThatCannotBeReadFailsTheTest) {
    emu::TestPC pc;
    pc.copy_program("TAM-MIX.COM");
    ASSERT_TRUE(pc.boot()) << pc.fault_report();
    ASSERT_TRUE(pc.run("TAM-MIX")) << pc.fault_report();
    auto misread = [](const std::function<void()>& read) -> std::string {
        try {
            read();
        } catch (const emu::TestPC::Misread& e) {
            return e.what();
        }
        return "read without failing";
    };
    EXPECT_EQ(misread([&] { pc.variable<std::uint8_t>("TAM-MIX", "no_such_variable"); }),
              "TAM-MIX.COM has no symbol \"no_such_variable\"");
    EXPECT_EQ(misread([&] { pc.variable<std::uint16_t>("TAM-MIX", "mux_id"); }),
              "TAM-MIX.COM: \"mux_id\" is 1 bytes, read as 2");
    EXPECT_EQ(misread([&] { pc.variable<std::uint8_t>("TAM-SET", "mux_id"); }),
              "TAM-SET.COM is not in memory (reading \"mux_id\")");
    // The same read with the right size still works.
    EXPECT_EQ(pc.variable<std::uint8_t>("TAM-MIX", "mux_id"), 0xC0);
}

TEST(TestPC, FilesOnDriveCAndUnknownPrograms) {
    emu::TestPC pc;
    pc.write_file("NOTE.TXT", "hello\r\n");
    ASSERT_TRUE(pc.boot());
    ASSERT_TRUE(pc.run("TYPE note.txt"));
    EXPECT_NE(pc.transcript().find("hello"), std::string::npos);
    EXPECT_EQ(pc.read_file("note.txt"), std::optional<std::string>("hello\r\n"));
    EXPECT_FALSE(pc.read_file("MISSING.TXT"));
    EXPECT_EQ(pc.exit_status("NOPROG"), -1);
    EXPECT_FALSE(pc.program_segment("NOPROG"));
}

TEST(TestPC, CountsInstructionsInARange) {
    emu::TestPC pc;
    ASSERT_TRUE(pc.boot());
    // The first instructions of the BIOS keyboard service, which the
    // prompt calls.
    emu::FarPtr entry = pc.machine().service_entry(0x16);
    pc.machine().count_instructions(entry.linear(), entry.linear() + 5);
    pc.wait_ms(100);
    std::uint64_t n = pc.machine().instructions_counted();
    pc.machine().stop_counting();
    pc.wait_ms(100);
    EXPECT_GT(n, 0u);
    EXPECT_EQ(pc.machine().instructions_counted(), n);
}
