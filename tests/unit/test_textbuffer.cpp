#include <gtest/gtest.h>

#include <string>

#include "runtime/heap.h"
#include "setup/startup_file/text_buffer.h"

namespace {

// A TextBuffer in a block of the kind the editing operations use, freed at
// the end.
struct Text {
    TextBuffer buffer{NO_FAR_BLOCK, 0};
    explicit Text(const std::string& s) {
        EXPECT_EQ(TEXT_OK, text_allocate(buffer, s.size()));
        far_block_store(buffer.block, 0, s.data(), s.size());
        text_set_length(buffer, s.size());
    }
    ~Text() {
        rt_heap_fail_after(-1);
        release_text(buffer);
    }
    // The text up to its terminating zero, which must be where the length
    // says.
    std::string str() const {
        if (!text_held(buffer)) return "(none)";
        std::string s(buffer.block.bytes, buffer.length);
        EXPECT_EQ(0, buffer.block.bytes[buffer.length]);
        EXPECT_LT(buffer.length, buffer.block.size);
        return s;
    }
};

TEST(SetLineValue, WhichLinesChange) {
    const char* original = "SET TAMBREL=1\nREM\nset tambrel=2\r\nSET TAMBREL=3";
    struct Case {
        ValueWhich which;
        const char* want;
    } cases[] = {
        {ValueWhich::Last, "SET TAMBREL=1\nREM\nset tambrel=2\r\nSET TAMBREL=new value"},
        {ValueWhich::First, "SET TAMBREL=new value\nREM\nset tambrel=2\r\nSET TAMBREL=3"},
        {ValueWhich::Every, "SET TAMBREL=new value\nREM\nset tambrel=new value\r\nSET TAMBREL=new value"},
    };
    for (const Case& c : cases) {
        Text t(original);
        EXPECT_EQ(TEXT_OK, set_line_value(t.buffer, "^set tambrel=", nullptr, "new value",
                                          ValueWhere::AfterPattern, c.which));
        EXPECT_EQ(c.want, t.str());
    }
}

TEST(SetLineValue, ValuePosition) {
    struct Case {
        const char* line;
        const char* want;
    } cases[] = {
        {"SET TAMBREL=A240 I5 D3 T2", "SET TAMBREL=A220 I7 D1 T2"},
        {"Set  TamBrel=  old value", "Set  TamBrel=  A220 I7 D1 T2"},  // spaces before the value stay
        {"SET TAMBREL=   ", "SET TAMBREL= A220 I7 D1 T2"},             // only spaces: one is kept
        {"SET TAMBREL= ", "SET TAMBREL= A220 I7 D1 T2"},
        {"SET TAMBREL=", "SET TAMBREL=A220 I7 D1 T2"},
        {"SET TAMBREL=\told", "SET TAMBREL=A220 I7 D1 T2"},  // a tab belongs to the old value
        {"SET TAMBREL= \told", "SET TAMBREL= A220 I7 D1 T2"},
        {"SET TAMBREL=x  ", "SET TAMBREL=A220 I7 D1 T2"},  // trailing spaces go with the value
    };
    for (const Case& c : cases) {
        Text t(c.line);
        EXPECT_EQ(TEXT_OK, set_line_value(t.buffer, "^set tambrel=", nullptr, "A220 I7 D1 T2",
                                          ValueWhere::AfterPattern, ValueWhich::Last));
        EXPECT_EQ(c.want, t.str()) << "[" << c.line << "]";
    }
}

TEST(SetLineValue, SecondPatternAndAppend) {
    {
        Text t("PATH=C:\\DOS;C:\\BIN\nPATH=D:\\X\n");
        // Only lines whose value has ";C:" count; the value starts there.
        EXPECT_EQ(TEXT_OK, set_line_value(t.buffer, "^path=", ";c:", ";C:\\NEW", ValueWhere::AfterPattern,
                                          ValueWhich::Every));
        EXPECT_EQ("PATH=C:\\DOS;C:\\NEW\nPATH=D:\\X\n", t.str());
    }
    {
        Text t("PATH=C:\\DOS\nREM PATH=\n");
        EXPECT_EQ(TEXT_OK, set_line_value(t.buffer, "^path=", nullptr, ";C:\\TAM", ValueWhere::LineEnd,
                                          ValueWhich::First));
        EXPECT_EQ("PATH=C:\\DOS;C:\\TAM\nREM PATH=\n", t.str());
    }
}

TEST(SetLineValue, NothingMatchesOrNoText) {
    const char* original = " SET TAMBREL=x\nSET TAMBREL =y\n";
    Text t(original);
    EXPECT_EQ(TEXT_NOT_FOUND, set_line_value(t.buffer, "^set tambrel=", nullptr, "v",
                                             ValueWhere::AfterPattern, ValueWhich::Last));
    EXPECT_EQ(original, t.str());

    TextBuffer none{NO_FAR_BLOCK, 0};
    EXPECT_EQ(TEXT_NOT_FOUND,
              set_line_value(none, "^set", nullptr, "v", ValueWhere::AfterPattern, ValueWhich::Every));
    EXPECT_FALSE(text_held(none));
}

TEST(InsertLine, Places) {
    struct Case {
        const char* text;
        const char* anchor;
        InsertPlace place;
        const char* want;
    } cases[] = {
        {"A\nB\n", nullptr, InsertPlace::AtStart, "NEW\nA\nB\n"},
        {"A\nB", nullptr, InsertPlace::AtStart, "NEW\nA\nB"},
        {"A\nB\n", nullptr, InsertPlace::AtEnd, "A\nB\nNEW\n"},
        {"A\nB", nullptr, InsertPlace::AtEnd, "A\nB\nNEW\n"},  // the unended last line gets a line feed
        {"", nullptr, InsertPlace::AtEnd, "NEW\n"},
        {"", nullptr, InsertPlace::AtStart, "NEW\n"},
        // After the last line that begins with the anchor, leading spaces ignored.
        {"path a\n  PATH b\nREM\n", "path", InsertPlace::AtStart, "path a\n  PATH b\nNEW\nREM\n"},
        {"REM\npath b", "path", InsertPlace::AtStart, "REM\npath b\nNEW\n"},
        {"REM\r", nullptr, InsertPlace::AtEnd, "REM\rNEW\n"},  // a CR ends a line too
        {"REM\x8A", nullptr, InsertPlace::AtEnd, "REM\x8ANEW\n"},
        // No line begins with the anchor: the place decides.
        {"REM\n", "path", InsertPlace::AtStart, "NEW\nREM\n"},
        {"REM\n", "path", InsertPlace::AtEnd, "REM\nNEW\n"},
    };
    for (const Case& c : cases) {
        Text t(c.text);
        EXPECT_EQ(TEXT_OK, insert_line(t.buffer, "NEW\n", c.anchor, c.place));
        EXPECT_EQ(c.want, t.str()) << "[" << c.text << "]";
    }
}

// Edits stay in the text's block while they fit its room; one that
// outgrows it moves the text to a larger block.
TEST(ReplaceSpan, InTheBlockWhileItFits) {
    Text t("abcdef");
    const char* before = t.buffer.block.bytes;
    EXPECT_EQ(TEXT_OK, replace_span(t.buffer, 2, 2, "XY"));
    EXPECT_EQ("abXYef", t.str());
    EXPECT_EQ(TEXT_OK, replace_span(t.buffer, 6, 0, "gh"));
    EXPECT_EQ("abXYefgh", t.str());
    EXPECT_EQ(TEXT_OK, replace_span(t.buffer, 0, 4, ""));
    EXPECT_EQ("efgh", t.str());
    EXPECT_EQ(TEXT_NOT_FOUND, replace_span(t.buffer, 3, 2, "z"));  // past the end
    EXPECT_EQ("efgh", t.str());
    // Growing by all the room there is, with the zero after it.
    const std::string fill(t.buffer.block.size - 5, 'r');
    EXPECT_EQ(TEXT_OK, replace_span(t.buffer, 2, 0, fill.c_str()));
    EXPECT_EQ("ef" + fill + "gh", t.str());
    EXPECT_EQ(before, t.buffer.block.bytes);
    // One byte more takes a new block, and keeps every byte.
    rt_heap_fail_after(0);
    EXPECT_EQ(TEXT_NO_MEMORY, replace_span(t.buffer, 0, 0, "!"));
    EXPECT_EQ("ef" + fill + "gh", t.str());
    rt_heap_fail_after(-1);
    EXPECT_EQ(TEXT_OK, replace_span(t.buffer, 0, 0, "!"));
    EXPECT_EQ("!ef" + fill + "gh", t.str());
}

// Without memory every operation leaves the text exactly as it was.
TEST(TextBuffer, AllocationFailureLeavesTheText) {
    const std::string original = "REM first\nSET TAMBREL=A240\nREM last";
    // Longer than the room a block has beyond its text.
    const std::string longer(TEXT_ROOM + 16, 'v');
    {
        Text t(original);
        const char* before = t.buffer.block.bytes;
        rt_heap_fail_after(0);
        EXPECT_EQ(TEXT_NO_MEMORY, set_line_value(t.buffer, "^set tambrel=", nullptr, longer.c_str(),
                                                 ValueWhere::AfterPattern, ValueWhich::Last));
        EXPECT_EQ(TEXT_NO_MEMORY, replace_span(t.buffer, 0, 3, longer.c_str()));
        EXPECT_EQ(TEXT_NO_MEMORY, insert_line(t.buffer, longer.c_str(), nullptr, InsertPlace::AtStart));
        // At the end the line feed and the line would go in together.
        EXPECT_EQ(TEXT_NO_MEMORY, insert_line(t.buffer, longer.c_str(), nullptr, InsertPlace::AtEnd));
        EXPECT_EQ(before, t.buffer.block.bytes);
        EXPECT_EQ(original, t.str());
    }
    {
        TextBuffer none{NO_FAR_BLOCK, 0};
        rt_heap_fail_after(0);
        EXPECT_EQ(TEXT_NO_MEMORY, insert_line(none, "NEW\n", nullptr, InsertPlace::AtStart));
        EXPECT_FALSE(text_held(none));
        rt_heap_fail_after(-1);
    }
}

// The setup program's own edits need no second block, whatever the size
// of the text: the new line or a longer value fits the room; and a text may
// grow past 64 KiB.
TEST(TextBuffer, TheSetupEditsFitTheRoom) {
    const std::string line = "SET TAMBREL=A240 I10 D0 T2\n";  // the longest there is
    {
        Text t(std::string(65533, 'x'));
        rt_heap_fail_after(0);
        EXPECT_EQ(TEXT_OK, insert_line(t.buffer, line.c_str(), nullptr, InsertPlace::AtStart));
        EXPECT_EQ(line + std::string(65533, 'x'), t.str());
    }
    {
        const std::string rest = "\n" + std::string(65520, 'y');
        Text t("SET TAMBREL=" + rest);
        rt_heap_fail_after(0);
        EXPECT_EQ(TEXT_OK, set_line_value(t.buffer, "^set tambrel=", nullptr, "A240 I10 D0 T2",
                                          ValueWhere::AfterPattern, ValueWhich::Last));
        EXPECT_EQ("SET TAMBREL=A240 I10 D0 T2" + rest, t.str());
    }
}

}  // namespace
