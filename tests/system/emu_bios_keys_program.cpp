// A real program (EMUKEYS, built with the runtime) reads keys through INT
// 16h with its own keyboard hook in front of the BIOS: the key words, the
// shift state and the bytes the hook saw at port 60h.
#include <gtest/gtest.h>

#include "emu/testpc.h"

TEST(BiosKeysProgram, HookAndBiosSeeTheSameKeys) {
    emu::TestPC pc;
    pc.copy_program("EMUKEYS.COM");
    ASSERT_TRUE(pc.boot()) << pc.fault_report();
    std::uint64_t prompts = pc.prompts();
    pc.type("EMUKEYS 4");
    pc.press("Enter", 0);
    ASSERT_TRUE(pc.run_until([&] { return pc.transcript().find("ready") != std::string::npos; }));
    pc.keys("Alt+1 Up Shift+F1 Esc");
    ASSERT_TRUE(pc.run_until([&] { return pc.at_prompt_since(prompts); })) << pc.fault_report();
    const std::string& t = pc.transcript();
    // Key words as INT 16h 10h gives them, the shift state when each was
    // read (Alt still down after Alt+1, Shift after Shift+F1).
    for (const char* line :
         {"key 7800 shift 08", "key 48E0 shift 00", "key 5400 shift 02", "key 011B shift 00"})
        EXPECT_NE(t.find(line), std::string::npos) << line << "\n" << t;
    // Every scan code byte passed the hook, in order, E0h prefixes included.
    std::string bytes;
    for (std::size_t at = t.find("bytes"); at != std::string::npos; at = t.find("bytes", at + 1))
        bytes += t.substr(at + 5, t.find('\r', at) - at - 5);
    EXPECT_NE(bytes.find(" 38 02 82 B8 E0 48 E0 C8 2A 3B BB AA 01"), std::string::npos) << bytes;
    EXPECT_EQ(pc.exit_status("EMUKEYS"), 0);
    // The hook is gone again: the BIOS handler is back in the vector.
    EXPECT_EQ(pc.vector(0x09).seg, 0xF000);
}
