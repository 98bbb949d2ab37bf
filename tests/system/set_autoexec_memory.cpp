// The memory beyond TAM-SET's own segment that holds its start-up text:
// FARBLK moves and copies through the runtime's far blocks on the emulated
// DOS, across the 64 KiB a single string move can take, and every block is
// given back.
#include <gtest/gtest.h>

#include <string>

#include "emu/dos/dos.h"
#include "emu/testpc.h"

namespace {

TEST(SetAutoexecMemory, FarBlocksMoveAndCopyEveryByte) {
    emu::TestPC pc;
    pc.copy_program("FARBLK.COM");
    ASSERT_TRUE(pc.boot()) << pc.fault_report();
    emu::dos::McbChain& chain = emu::dos::find_dos(pc.machine())->memory();
    const std::uint16_t free_before = chain.largest_free();
    const std::size_t from = pc.transcript().size();
    ASSERT_TRUE(pc.run("FARBLK")) << pc.fault_report();
    const std::string out = pc.transcript().substr(from);
    EXPECT_NE(std::string::npos, out.find("forward by 1, 69000 bytes: ok\r\n"
                                          "forward by 40000, 30000 bytes: ok\r\n"
                                          "backward by 1, 69000 bytes: ok\r\n"
                                          "backward by 27, 69973 bytes: ok\r\n"
                                          "backward by 3, 65521 bytes: ok\r\n"
                                          "forward by 3, 65520 bytes: ok\r\n"
                                          "one byte: ok\r\n"
                                          "copy between blocks: ok\r\n"
                                          "copy of 69990 bytes: ok\r\n"
                                          "store from our own memory: ok\r\n"
                                          "1 MiB refused\r\n"))
        << out;
    EXPECT_EQ(0, pc.exit_status("FARBLK"));
    EXPECT_TRUE(chain.intact());
    EXPECT_EQ(free_before, chain.largest_free());
}

}  // namespace
