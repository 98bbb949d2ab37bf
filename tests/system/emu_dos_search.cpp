// Directory search with find first / find next: the state of a search is
// in the program's DTA, so a resident program searching in between (as a
// pop-up might) does not disturb it.
#include <gtest/gtest.h>

#include <string>

#include "emu/testpc.h"

namespace {

std::string listing_of(emu::TestPC& pc, const std::string& line) {
    std::size_t from = pc.transcript().size();
    EXPECT_TRUE(pc.run(line)) << pc.fault_report();
    std::string out = pc.transcript().substr(from);
    std::size_t start = out.find("\r\n");
    std::size_t end = out.find("end, error");
    return start == std::string::npos || end == std::string::npos ? out
                                                                  : out.substr(start + 2, end - start - 2);
}

class SearchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        pc.copy_program("EMUFIND.COM");
        pc.copy_program("EMUTSR.COM");
        pc.write_file("ALPHA.TXT", "a");
        pc.write_file("BETA.TXT", "b");
        pc.write_file("GAMMA.DAT", "c");
        pc.write_file("SUB/INNER.TXT", "d");
        ASSERT_TRUE(pc.boot()) << pc.fault_report();
    }
    emu::TestPC pc;
};

TEST_F(SearchTest, PatternsPickTheEntriesDosWould) {
    struct Case {
        const char* line;
        const char* listing;
    } cases[] = {
        {"EMUFIND *.TXT", "ALPHA.TXT\r\nBETA.TXT\r\n"},
        {"EMUFIND ?????.*", "ALPHA.TXT\r\nBETA.TXT\r\nGAMMA.DAT\r\nSUB <DIR>\r\n"},  // ? takes a blank too
        {"EMUFIND SUB\\*.*", ". <DIR>\r\n.. <DIR>\r\nINNER.TXT\r\n"},
        {"EMUFIND sub", "SUB <DIR>\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(listing_of(pc, c.line), c.listing);
    }
    std::string none = listing_of(pc, "EMUFIND *.XYZ");
    EXPECT_NE(none.find("no match, error 18"), std::string::npos) << none;
}

TEST_F(SearchTest, AResidentProgramsOwnSearchInBetweenChangesNothing) {
    ASSERT_TRUE(pc.run("EMUTSR")) << pc.fault_report();
    std::string plain = listing_of(pc, "EMUFIND");
    std::string across = listing_of(pc, "EMUFIND /P");
    EXPECT_EQ(plain, "ALPHA.TXT\r\nBETA.TXT\r\nEMUFIND.COM\r\nEMUTSR.COM\r\nGAMMA.DAT\r\nSUB <DIR>\r\n");
    EXPECT_EQ(across, plain);
    // The resident copy did search, in its own DTA: it saw the same six.
    EXPECT_EQ(pc.variable<std::uint16_t>("EMUTSR", "tsr_found"), 6);
}

}  // namespace
