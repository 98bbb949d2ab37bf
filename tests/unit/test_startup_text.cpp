/*
 * Checks the text work around one setting in a DOS startup file: building its line and the backup
 * names, turning CR LF into line feeds on reading and back on writing, and finding and showing a
 * later setting. The tests wrap their own strings and vectors in a FarBlock or TextBuffer without
 * copying, so these have to outlive the calls. Reading and writing go chunk by chunk, with a state
 * or a position handed from call to call.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "setup/startup_file/env_line.h"
#include "setup/startup_file/later_setting.h"
#include "setup/startup_file/save_names.h"
#include "setup/startup_file/shown_line.h"
#include "setup/startup_file/text_mode.h"

namespace {

// A TextBuffer over the bytes given, the last of them its terminating zero.
TextBuffer over(std::vector<char>& bytes) {
    // The size counts the zero and the length does not: "REM" with its zero gives 4 and 3. The
    // vector must hold at least that zero, or the length wraps round to a huge value.
    return TextBuffer{FarBlock{bytes.data(), (uint32_t)bytes.size()}, (uint32_t)bytes.size() - 1};
}

TEST(EnvLine, ValueAndLine) {
    char buf[ENV_LINE_SIZE];
    struct Case {
        uint16_t port;
        int irq, dma;
        const char* value;
    } cases[] = {
        {0x220, 7, 1, "A220 I7 D1 T2"},
        {0x240, 10, 0, "A240 I10 D0 T2"},
        {0x240, 5, 3, "A240 I5 D3 T2"},
    };
    for (const Case& c : cases) {
        // The port is written in hexadecimal, the other two in decimal, and T2 comes from no
        // argument: 0x240, 10, 0 gives A240 I10 D0 T2.
        format_env_value(buf, ENV_VALUE_SIZE, c.port, c.irq, c.dma);
        EXPECT_STREQ(c.value, buf);
        format_env_line(buf, sizeof buf, c.port, c.irq, c.dma);
        EXPECT_EQ(std::string("SET TAMBREL=") + c.value + "\n", buf);
    }
}

TEST(EnvLine, BackupName) {
    struct Case {
        const char* path;
        const char* want;
    } cases[] = {
        {"\\AUTOEXEC.BAT", "\\AUTOEXEC.B~K"},
        {"C:\\AUTOEXEC.BAT", "C:\\AUTOEXEC.B~K"},
        {"\\AUTOEXEC", "\\AUTOEXEC.B~K"},
        {"\\A.B\\AUTOEXEC", "\\A.B\\AUTOEXEC.B~K"},  // a dot in a directory is no extension
        {"X.Y.Z", "X.Y.B~K"},
    };
    for (const Case& c : cases) {
        char buf[80];
        ASSERT_TRUE(backup_name(c.path, buf, sizeof buf)) << c.path;
        EXPECT_STREQ(c.want, buf);
    }
    char small[13];
    // The 13 characters of the backup name fill the buffer and leave no room for the zero; the
    // numbered names are as long and fail in it too.
    EXPECT_FALSE(backup_name("\\AUTOEXEC.BAT", small, sizeof small));  // needs 14 bytes
    char exact[14];
    EXPECT_TRUE(backup_name("\\AUTOEXEC.BAT", exact, sizeof exact));
    // The names of the files the save makes beside it.
    char numbered[80];
    ASSERT_TRUE(numbered_name("C:\\AUTOEXEC.BAT", 0, numbered, sizeof numbered));
    EXPECT_STREQ("C:\\AUTOEXEC.~00", numbered);
    ASSERT_TRUE(numbered_name("\\AUTOEXEC.BAT", 99, numbered, sizeof numbered));
    EXPECT_STREQ("\\AUTOEXEC.~99", numbered);
    ASSERT_TRUE(numbered_name("\\AUTOEXEC", 7, numbered, sizeof numbered));
    EXPECT_STREQ("\\AUTOEXEC.~07", numbered);
    EXPECT_FALSE(numbered_name("\\AUTOEXEC.BAT", 1, small, sizeof small));
}

// Reads `file` as DOS text in the given chunk sizes.
std::string read_in_chunks(const std::string& file, std::vector<uint16_t> chunks, TextReadState* out_state) {
    std::string buf(file.size() + 1, '\0');
    const FarBlock block{&buf[0], static_cast<uint32_t>(buf.size())};
    TextReadState state{};
    uint32_t out = 0;
    size_t raw = 0;
    for (uint16_t n : chunks) {
        if (raw >= file.size()) break;
        if (n > file.size() - raw) n = (uint16_t)(file.size() - raw);
        // Each chunk goes in right behind the text converted so far, in the same buffer. A CR at
        // the end of a chunk is kept at once, since no closing call follows; when the next chunk
        // starts with a line feed, as in "A\r" then "\nB", the two become one line feed.
        file.copy(&buf[out], n, raw);
        raw += n;
        // Chunks after a Ctrl-Z are still passed in, so the state has to remember that the text
        // has ended.
        out = text_read_convert(block, out, n, state);
    }
    *out_state = state;
    return buf.substr(0, out);
}

TEST(TextMode, Reading) {
    struct Case {
        std::string file;
        std::vector<uint16_t> chunks;
        std::string want;
        bool nul;
    } cases[] = {
        {"A\r\nB\r\n", {100}, "A\nB\n", false},
        {"A\r\nB", {2, 100}, "A\nB", false},  // CR LF split between two reads
        {"A\rB\r", {100}, "A\rB\r", false},   // a lone CR stays
        {"A\r\r\nB", {100}, "A\r\nB", false},
        {"A\nB", {100}, "A\nB", false},
        {"A\r\n\x1A"
         "B\r\n",
         {100},
         "A\n",
         false},  // Ctrl-Z ends the text
        {"A\r\n\x1A"
         "B",
         {3, 1, 100},
         "A\n",
         false},  // also in a later chunk
        {std::string("A\0B", 3), {100}, std::string("A\0B", 3), true},
    };
    for (const Case& c : cases) {
        TextReadState state;
        EXPECT_EQ(c.want, read_in_chunks(c.file, c.chunks, &state));
        EXPECT_EQ(c.nul, state.has_nul);
    }
}

TEST(TextMode, WritingExpandsLineFeeds) {
    std::string text = "A\nBC\n\nD";
    const FarBlock block{&text[0], static_cast<uint32_t>(text.size())};
    // The smallest room, 2, just holds one CR LF pair.
    for (uint16_t cap : {2, 3, 64}) {
        std::string file;
        uint32_t pos = 0;
        char out[64];
        while (pos < text.size()) {
            uint16_t n = text_write_expand(block, &pos, (uint32_t)text.size(), out, cap);
            // Stops the test when a call makes no progress, since the loop would then never end.
            ASSERT_GT(n, 0);
            file.append(out, n);
        }
        EXPECT_EQ("A\r\nBC\r\n\r\nD", file) << "cap " << cap;
    }
}

}  // namespace

namespace {

TEST(EnvLine, LaterSetting) {
    struct Case {
        const char* text;
        uint16_t number, count;
        const char* line;  // the line found
    } cases[] = {
        {"SET TAMBREL=A220 I7 D1 T2\n", 0, 0, ""},
        {"SET TAMBREL=A220 I7 D1 T2\n@SET TAMBREL=x\n", 2, 1, "@SET TAMBREL=x"},
        {"SET TAMBREL=A220 I7 D1 T2\r  SET TAMBREL=x", 2, 1, "  SET TAMBREL=x"},
        {"SET TAMBREL=a\n@set  tambrel=b\nREM\n\t@\tSet Tambrel=\n", 4, 2, "\t@\tSet Tambrel="},
        // A line the pattern finds starts the count afresh.
        {"@SET TAMBREL=a\nSET TAMBREL=b\n", 0, 0, ""},
        {"@SET TAMBREL=a\nset\ttambrel=b\n @SET TAMBREL=c\n", 3, 1, " @SET TAMBREL=c"},
        // Not settings of TAMBREL: another name, a blank before the "=",
        // another command, no blank after SET, two "@".
        {"SET TAMBREL=a\n@SET TAMBRELS=b\n@SET TAMBREL =c\nREM SET TAMBREL=d\n@SET=e\n@SETTAMBREL=f\n@@SET "
         "TAMBREL=g\n",
         0, 0, ""},
        {"", 0, 0, ""},
    };
    for (const Case& c : cases) {
        std::vector<char> bytes(c.text, c.text + std::strlen(c.text) + 1);
        TextBuffer buffer = over(bytes);
        LaterSetting later = find_later_setting(buffer);
        EXPECT_EQ(c.number, later.number) << c.text;
        EXPECT_EQ(c.count, later.count) << c.text;
        if (later.number) {
            EXPECT_EQ(c.line, std::string(c.text).substr(later.start, later.length)) << c.text;
        }
        EXPECT_STREQ(c.text, bytes.data()) << "the text is the same afterwards";
    }
}

TEST(EnvLine, ShownLine) {
    struct Case {
        std::string line;
        uint16_t size;
        const char* shown;
    } cases[] = {
        {"@SET TAMBREL=x", 20, "@SET TAMBREL=x"},
        {"\t@SET\x01TAMBREL=x", 20, " @SET?TAMBREL=x"},
        {"0123456789", 11, "0123456789"},
        {"0123456789A", 11, "0123456..."},
        {"0123456789", 4, "..."},
    };
    for (const Case& c : cases) {
        // The REM lines on both sides would show in the result if the start or the length were not
        // kept to.
        const std::string text = "REM\n" + c.line + "\nREM";
        std::vector<char> bytes(text.c_str(), text.c_str() + text.size() + 1);
        std::vector<char> buf(c.size);
        // The size includes the zero: with 11, ten characters fit whole, while eleven are cut to
        // seven and three dots. A tab comes out as a blank and byte 0x01 as a question mark.
        shown_line(over(bytes), 4, (uint32_t)c.line.size(), buf.data(), c.size);
        EXPECT_STREQ(c.shown, buf.data()) << c.line;
    }
}

}  // namespace
