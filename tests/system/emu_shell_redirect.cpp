// The command interpreter's "> FILE" and ">> FILE": a command's standard
// output into a file, made anew or added to, and the screen's back after it.
#include <gtest/gtest.h>

#include <string>

#include "emu/testpc.h"

namespace {

// Boots an emulated PC, runs redirected commands at its prompt and compares two places where their
// text can land: the file on the drive and the screen transcript. The helper notes the
// transcript's length before a command and returns what was added after it, so earlier output
// cannot satisfy or spoil a check. The PC must have booted first.
std::string output_of(emu::TestPC& pc, const std::string& line) {
    std::size_t from = pc.transcript().size();
    // ASSERT_TRUE needs a void function, so a failed run is recorded here and the text so far is
    // still returned.
    EXPECT_TRUE(pc.run(line)) << pc.fault_report();
    return pc.transcript().substr(from);
}

TEST(ShellRedirect, OutputGoesToTheFileAndNotTheScreen) {
    struct Case {
        const char* line;
        const char* file;
    } cases[] = {
        {"ECHO one > OUT.TXT", "one\r\n"},           {"ECHO one>OUT.TXT", "one\r\n"},
        {"echo two > out.txt", "two\r\n"},           {"TYPE IN.TXT > OUT.TXT", "from a file\r\n"},
        {"TYPE >OUT.TXT IN.TXT", "from a file\r\n"},  // the name ends at a blank; the rest stays
    };
    for (const Case& c : cases) {
        emu::TestPC pc;
        ASSERT_TRUE(pc.boot()) << pc.fault_report();
        pc.write_file("IN.TXT", "from a file\r\n");
        // 26 bytes, longer than any expected result: writing the 5 of "one\r\n" over it without
        // cutting the file would leave 21 old ones.
        pc.write_file("OUT.TXT", "an older and longer text\r\n");
        std::string out = output_of(pc, c.line);
        EXPECT_EQ(pc.read_file("OUT.TXT"), c.file) << c.line;
        // The line end matters: in "ECHO one>OUT.TXT" the word is followed by ">", so the command
        // line itself cannot match.
        EXPECT_EQ(out.find(c.file), std::string::npos) << c.line << ": on the screen too:\n" << out;
        // The next command prints on the screen again.
        out = output_of(pc, "ECHO back");
        EXPECT_NE(out.find("back\r\n"), std::string::npos) << c.line;
        // Read again to show that the later ECHO did not reach the file.
        EXPECT_EQ(pc.read_file("OUT.TXT"), c.file) << c.line;
    }
}

TEST(ShellRedirect, TwoArrowsAddToTheFile) {
    emu::TestPC pc;
    ASSERT_TRUE(pc.boot()) << pc.fault_report();
    ASSERT_TRUE(pc.run("ECHO first >> LOG.TXT"));  // made when it is not there
    ASSERT_TRUE(pc.run("ECHO second>>LOG.TXT"));
    // The blank before ">>" is not written.
    EXPECT_EQ(pc.read_file("LOG.TXT"), "first\r\nsecond\r\n");
    ASSERT_TRUE(pc.run("ECHO third > LOG.TXT"));
    EXPECT_EQ(pc.read_file("LOG.TXT"), "third\r\n");
}

TEST(ShellRedirect, NulTakesTheOutput) {
    emu::TestPC pc;
    ASSERT_TRUE(pc.boot()) << pc.fault_report();
    std::string out = output_of(pc, "ECHO gone > NUL");
    EXPECT_EQ(out.find("gone\r\n"), std::string::npos) << out;
    EXPECT_FALSE(pc.read_file("NUL").has_value());
}

TEST(ShellRedirect, AFileThatCannotBeMadeRunsNothing) {
    // A directory the test never makes, no name at all, and a wildcard.
    for (const char* line : {"ECHO lost > \\NO\\SUCH.TXT", "ECHO lost >", "ECHO lost > A*.TXT"}) {
        emu::TestPC pc;
        ASSERT_TRUE(pc.boot()) << pc.fault_report();
        std::string out = output_of(pc, line);
        EXPECT_NE(out.find("File creation error\r\n"), std::string::npos) << line << "\n" << out;
        EXPECT_EQ(out.find("lost\r\n"), std::string::npos) << line << "\n" << out;
        out = output_of(pc, "ECHO back");
        EXPECT_NE(out.find("back\r\n"), std::string::npos) << line;
    }
}

}  // namespace
