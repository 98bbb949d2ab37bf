/*
 * Asks the closing question of the run in a box and, on Y, leaves the program through a jump to
 * the processor's reset entry. ask_reboot reads keys until an accepted answer arrives; other keys
 * change nothing on the screen.
 */
#include "setup/flow/reboot.h"

#include "runtime/farjump.h"
#include "setup/flow/screens.h"

namespace {

constexpr int QUESTION_LINES = 4;
const char* const question_box[QUESTION_LINES] = {
    "For the environment string in AUTOEXEC.BAT to take effect,",
    "the system needs to be rebooted.",
    "",
    "Reboot your system now (Y/N)? ",
};
// In a box without a title the first line is on row 10, so the fourth, the question, is on 13.
constexpr uint8_t QUESTION_ROW = 13;
constexpr int QUESTION_LENGTH = 30;

const char* const reboot_box[1] = {"Reboot system now..."};

constexpr uint16_t RESET_SEGMENT = 0xF000;
constexpr uint16_t RESET_OFFSET = 0xFFF0;

}  // namespace

void ask_reboot() {
    // The width is 66 here, which puts the cursor in column 6 + 4 + 30 = 40.
    const int w = clear_and_show_box(question_box, QUESTION_LINES, false);
    // Just after the question: the box's text starts four columns inside it.
    place_cursor(screen_pos(QUESTION_ROW, (uint8_t)((79 - w) / 2 + 4 + QUESTION_LENGTH)));
    set_cursor_shape(saved_cursor_shape);
    for (;;) {
        const char answer = (char)(read_key() & 0xFF);
        if (answer == 'Y' || answer == 'y') {
            set_cursor_shape(CURSOR_HIDDEN);
            clear_and_show_box(reboot_box, 1, false, ATTR_REBOOT);
            reboot_machine();
        }
        if (answer == 'N' || answer == 'n' || answer == 0x1B) {
            set_cursor_shape(CURSOR_HIDDEN);
            return;
        }
    }
}

void reboot_machine() { far_jump(RESET_SEGMENT, RESET_OFFSET); }
