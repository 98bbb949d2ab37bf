#include "setup/flow/record_settings.h"

#include "runtime/format.h"
#include "setup/flow/screens.h"
#include "setup/startup_file/autoexec.h"
#include "setup/startup_file/env_line.h"
#include "setup/startup_file/later_setting.h"
#include "setup/startup_file/shown_line.h"

namespace {

constexpr const char* ACCESS_ERROR = "Error in accessing %s";
constexpr const char* WRITE_ERROR = "Error in writing %s";

// Lines a closing box ends with when a later line, which the edit leaves
// alone, still sets TAMBREL: the user has to remove it for the new setting
// to take effect. Fills `lines` and returns how many (0 when there is none).
constexpr int LATER_LINES = 4;
constexpr uint16_t SHOWN_LINE_SIZE = 69;  // the widest text a box holds, and the zero

struct LaterTexts {
    char first[SHOWN_LINE_SIZE];
    char second[SHOWN_LINE_SIZE];
    char shown[SHOWN_LINE_SIZE];
};

int later_setting_lines(TextBuffer& text, const char** lines, LaterTexts& texts) {
    const LaterSetting later = find_later_setting(text);
    if (later.number == 0) return 0;
    shown_line(text, later.start, later.length, texts.shown, sizeof texts.shown);
    if (later.count == 1) {
        rt_format(texts.first, sizeof texts.first,
                  "Line %d of AUTOEXEC.BAT sets TAMBREL again after this setting,", later.number);
        rt_format(texts.second, sizeof texts.second,
                  "so its value wins at the next start. Please remove that line:");
    } else {
        rt_format(texts.first, sizeof texts.first,
                  "%d later lines of AUTOEXEC.BAT set TAMBREL again; the last one,", later.count);
        rt_format(texts.second, sizeof texts.second,
                  "line %d, wins at the next start. Please remove them all:", later.number);
    }
    lines[0] = "";
    lines[1] = texts.first;
    lines[2] = texts.second;
    lines[3] = texts.shown;
    return LATER_LINES;
}

// Why the program itself refuses a file, said under the access error.
constexpr const char* NUL_BYTE = "The file holds a NUL byte and cannot be edited.";
constexpr const char* TOO_LARGE = "The file is too large to edit (65535 bytes or more).";
constexpr const char* NO_MEMORY = "There is not enough memory to edit it.";

constexpr const char* NOT_CHANGED = "Your AUTOEXEC.BAT file has not been changed.";
constexpr const char* KEPT_IN_BACKUP = "Your original AUTOEXEC.BAT file is kept in AUTOEXEC.B~K.";
// Files the save made that it could not give their names back or remove.
constexpr const char* OLDER_ASIDE = "Your older AUTOEXEC.B~K file is kept in %s.";
constexpr const char* NEW_COMPLETE = "The new AUTOEXEC.BAT file is left in %s.";
constexpr const char* NEW_INCOMPLETE = "An incomplete new file is left in %s; please remove it.";

// The reason line for an edit that did not happen, if the program itself
// refused the file.
const char* refusal(AutoexecEdit edit) {
    switch (edit) {
    case AutoexecEdit::not_text:
        return NUL_BYTE;
    case AutoexecEdit::too_large:
        return TOO_LARGE;
    case AutoexecEdit::no_memory_read:
    case AutoexecEdit::no_memory:
        return NO_MEMORY;
    default:
        return nullptr;
    }
}

// A line of the box that tells where a file the save made is, by its name
// without the path.
void left_line(char* line, uint16_t size, const char* format, const char* path) {
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == ':') name = p + 1;
    rt_format(line, size, format, name);
}

// Shows a box of the lines given (nullptr: none), a blank line between
// each two.
void show_lines(const char* const* given, int count) {
    const char* lines[7];
    int n = 0;
    for (int i = 0; i < count; ++i) {
        if (!given[i]) continue;
        if (n) lines[n++] = "";
        lines[n++] = given[i];
    }
    clear_and_show_box(lines, n, true);
}

}  // namespace

int update_autoexec(uint16_t port, int16_t irq, int16_t dma) {
    const char* path = autoexec_path();
    TextBuffer text{NO_FAR_BLOCK, 0};
    char shown[AUTOEXEC_SHOWN_SIZE];
    const AutoexecEdit edit = edit_autoexec(path, port, irq, dma, text, shown);
    if (edit != AutoexecEdit::line_added && edit != AutoexecEdit::value_changed) {
        char first[MAX_PATH + 24];
        rt_format(first, sizeof first, ACCESS_ERROR, path);
        const char* lines[2] = {first, refusal(edit)};
        show_lines(lines, 2);
        return 1;
    }
    // The box for a changed value; the one for an added line is the same
    // from its second line on, with that line saying so.
    // Both end with the lines about a later setting, if there is one.
    const char* box[7 + LATER_LINES] = {"The SET TAMBREL environment string in your AUTOEXEC.BAT is ",
                                        "changed to following settings.",
                                        "",
                                        shown,
                                        "",
                                        "Your original AUTOEXEC.BAT file is copied into AUTOEXEC.B~K",
                                        "as a backup."};
    LaterTexts later;
    const int more = later_setting_lines(text, box + 7, later);
    if (edit == AutoexecEdit::line_added) {
        box[1] = "Following statement is added into your AUTOEXEC.BAT file.";
        clear_and_show_box(box + 1, 6 + more, true);
    } else {
        clear_and_show_box(box, 7 + more, true);
    }

    SaveLeft left;
    const int saved = save_text_file(path, text, left);
    release_text(text);
    char first[MAX_PATH + 24];
    char older[SHOWN_LINE_SIZE];
    char temporary[SHOWN_LINE_SIZE];
    rt_format(first, sizeof first, WRITE_ERROR, path);
    left_line(older, sizeof older, OLDER_ASIDE, left.spare);
    left_line(temporary, sizeof temporary, left.new_complete ? NEW_COMPLETE : NEW_INCOMPLETE, left.temporary);
    const char* lines[4] = {first, saved == SAVE_FAILED_IN_BACKUP ? KEPT_IN_BACKUP : NOT_CHANGED,
                            left.older_aside ? older : nullptr, left.new_left ? temporary : nullptr};
    if (saved == SAVE_OK) {
        if (left.older_aside) show_lines(lines + 2, 1);
        return 0;
    }
    show_lines(lines, 4);
    return saved;
}
