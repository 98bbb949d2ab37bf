#include "setup/flow/record_settings.h"

#include "runtime/format.h"
#include "setup/flow/screens.h"
#include "setup/startup_file/autoexec.h"

namespace {

constexpr const char* ACCESS_ERROR = "Error in accessing %s";
constexpr const char* WRITE_ERROR = "Error in writing %s";
constexpr const char* NO_MEMORY = "There is not enough memory to edit it.";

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
    const char* box[7] = {"The SET TAMBREL environment string in your AUTOEXEC.BAT is ",
                          "changed to following settings.",
                          "",
                          shown,
                          "",
                          "Your original AUTOEXEC.BAT file is copied into AUTOEXEC.B~K",
                          "as a backup."};
    if (edit == AutoexecEdit::line_added) {
        box[1] = "Following statement is added into your AUTOEXEC.BAT file.";
        clear_and_show_box(box + 1, 6, true);
    } else {
        clear_and_show_box(box, 7, true);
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
