#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/heap.h"
#include "setup/startup_file/text_buffer.h"

namespace {

// A TextBuffer on the heap the editing operations use, freed at the end.
struct Text {
    TextBuffer buffer{nullptr};
    explicit Text(const char* s) {
        buffer.text = (char*)rt_alloc((uint16_t)(std::strlen(s) + 1));
        std::strcpy(buffer.text, s);
    }
    ~Text() {
        rt_heap_fail_after(-1);
        release_text(buffer);
    }
    std::string str() const { return buffer.text ? buffer.text : "(none)"; }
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

    TextBuffer none{nullptr};
    EXPECT_EQ(TEXT_NOT_FOUND,
              set_line_value(none, "^set", nullptr, "v", ValueWhere::AfterPattern, ValueWhich::Every));
    EXPECT_EQ(nullptr, none.text);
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

TEST(ReplaceSpan, SameLengthInPlaceOtherwiseNewBlock) {
    Text t("abcdef");
    char* before = t.buffer.text;
    EXPECT_EQ(TEXT_OK, replace_span(t.buffer, 2, 2, "XY"));
    EXPECT_EQ(before, t.buffer.text);
    EXPECT_EQ("abXYef", t.str());
    EXPECT_EQ(TEXT_OK, replace_span(t.buffer, 6, 0, "gh"));
    EXPECT_EQ("abXYefgh", t.str());
    EXPECT_EQ(TEXT_OK, replace_span(t.buffer, 0, 4, ""));
    EXPECT_EQ("efgh", t.str());
    EXPECT_EQ(TEXT_NOT_FOUND, replace_span(t.buffer, 3, 2, "z"));  // past the end
    EXPECT_EQ("efgh", t.str());
}

// Without memory every operation leaves the text exactly as it was.
TEST(TextBuffer, AllocationFailureLeavesTheText) {
    const char* original = "REM first\nSET TAMBREL=A240\nREM last";
    {
        Text t(original);
        char* before = t.buffer.text;
        rt_heap_fail_after(0);
        EXPECT_EQ(TEXT_NO_MEMORY, set_line_value(t.buffer, "^set tambrel=", nullptr, "A220 I7 D1 T2",
                                                 ValueWhere::AfterPattern, ValueWhich::Last));
        EXPECT_EQ(TEXT_NO_MEMORY, replace_span(t.buffer, 0, 3, "REMARK"));
        EXPECT_EQ(TEXT_NO_MEMORY, insert_line(t.buffer, "NEW\n", nullptr, InsertPlace::AtStart));
        // At the end the line feed and the line would go in together.
        EXPECT_EQ(TEXT_NO_MEMORY, insert_line(t.buffer, "NEW\n", nullptr, InsertPlace::AtEnd));
        EXPECT_EQ(before, t.buffer.text);
        EXPECT_EQ(original, t.str());
    }
    {
        // A text near 64 KiB cannot grow past what one block can hold.
        std::string big(65533, 'x');
        Text t(big.c_str());
        EXPECT_EQ(TEXT_NO_MEMORY, insert_line(t.buffer, "NEW\n", nullptr, InsertPlace::AtStart));
        EXPECT_EQ(big, t.str());
    }
}

}  // namespace
