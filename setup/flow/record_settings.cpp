#include "setup/flow/record_settings.h"

#include "runtime/format.h"
#include "setup/flow/screens.h"
#include "setup/startup_file/autoexec.h"
#include "setup/startup_file/env_line.h"

namespace {

constexpr const char* ACCESS_ERROR = "Error in accessing %s";
constexpr const char* WRITE_ERROR = "Error in writing %s";
constexpr const char* NO_MEMORY = "There is not enough memory to edit it.";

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

int later_setting_lines(char* text, const char** lines, LaterTexts& texts) {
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

// Shows a box of one formatted line and the lines after it.
void show_message(const char* format, const char* path, const char* second_line) {
    char first[MAX_PATH + 24];
    rt_format(first, sizeof first, format, path);
    const char* lines[3] = {first, "", second_line};
    clear_and_show_box(lines, second_line ? 3 : 1, true);
}

}  // namespace

int update_autoexec(uint16_t port, int16_t irq, int16_t dma) {
    const char* path = autoexec_path();
    TextBuffer text{nullptr};
    char shown[AUTOEXEC_SHOWN_SIZE];
    const AutoexecEdit edit = edit_autoexec(path, port, irq, dma, text, shown);
    if (edit == AutoexecEdit::not_read || edit == AutoexecEdit::no_memory) {
        show_message(ACCESS_ERROR, path, edit == AutoexecEdit::no_memory ? NO_MEMORY : nullptr);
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
    const int more = later_setting_lines(text.text, box + 7, later);
    if (edit == AutoexecEdit::line_added) {
        box[1] = "Following statement is added into your AUTOEXEC.BAT file.";
        clear_and_show_box(box + 1, 6 + more, true);
    } else {
        clear_and_show_box(box, 7 + more, true);
    }

    const int saved = save_text_file(path, text);
    release_text(text);
    if (saved == SAVE_FAILED) {
        show_message(WRITE_ERROR, path, "Your AUTOEXEC.BAT file has not been changed.");
    } else if (saved == SAVE_FAILED_IN_BACKUP) {
        show_message(WRITE_ERROR, path, "Your original AUTOEXEC.BAT file is kept in AUTOEXEC.B~K.");
    }
    return saved;
}
