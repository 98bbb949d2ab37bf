/*
 * Runs the setup dialogue from the introduction to the program's exit status. Three constant
 * tables, one each for the port, the interrupt and the DMA channel, feed a single routine that
 * opens the menu, tests a chosen value or scans, and reports the outcome. Each test stores its
 * candidate in detect_state before probing, so after a successful step the last value stored there
 * is the one the status line and the AUTOEXEC.BAT update use. The steps run in a fixed order, and
 * the first one that yields nothing ends the sequence with nothing recorded.
 */
#include "setup/flow/setup_flow.h"

#include "runtime/count.h"
#include "runtime/dos.h"
#include "runtime/format.h"
#include "runtime/vectors.h"
#include "setup/detect/detect.h"
#include "setup/flow/critical_error.h"
#include "setup/flow/reboot.h"
#include "setup/flow/record_settings.h"
#include "setup/flow/screens.h"

namespace {

// Row 5 lies above the work area, which begins at row 8, so boxes drawn later leave the status
// line standing.
constexpr uint8_t STATUS_ROW = 5;
// Centres the status line: with a one-digit interrupt the text is 65 cells, leaving 7 free on the
// left and 8 on the right; interrupt 10 makes it 66, with 7 on both sides.
constexpr uint8_t STATUS_COLUMN = 7;
constexpr uint8_t CRITICAL_ERROR_VECTOR = 0x24;

// setup_main passes the line count of both introduction boxes as a literal 6, so adding or
// removing a line here means changing the call too.
const char* const intro_first[] = {
    "This program adds the command to set the TAMBREL environment",
    "string in your AUTOEXEC.BAT file.",
    "",
    "It will prompt you for the various hardware settings on base",
    "I/O address, interrupt and DMA channel. If necessary, please",
    "refer to the installation note.",
};

const char* const intro_second[] = {
    "At each prompt, you may select the \"Auto Scan\" option for this",
    "program to scan the setting automatically. However, this may not",
    "work due to hardware conflict with another adaptor card.",
    "",
    "In such a case, please run the program again and specify the",
    "setting manually.",
};

constexpr const char* SCAN_LAST_LINE = "Run this program again and select the other options manually.";
constexpr const char* SUPPORT_FIRST = "If all the options have been tried, call the Technical Support ";
constexpr const char* SUPPORT_SECOND = "Line shown on the Installation Note.";
constexpr const char* STATUS_FORMAT = " -  Base I/O Address: %3X  *  Interrupt: %d  *  DMA Channel: %d  - ";
constexpr const char* INTERRUPT_ERROR = "Error in Interrupt detection.";

// The testing box of each step: its title, blank, the step's warning,
// "this program may halt.", blank, and a last line: advice for a chosen
// value, SCAN_LAST_LINE in a scan.
constexpr int TESTING_LINES = 6;

// Everything in which the three steps differ.
struct SetupStep {
    const char* const* menu;  // title, blank, the values, "Auto Scan"
    int menu_lines;
    const int16_t* values;  // of the value options, in menu order
    // Counted from 1, as menu_choose counts options: 3 in the interrupt step is its third value,
    // interrupt 7.
    int default_option;     // highlighted whenever the menu opens
    // Kept apart from the menu order so that a scan can begin with the step's default: the
    // interrupt menu lists 2, 5, 7, 10, but the scan tries 7, 10, 2, 5.
    const int16_t* scan_order;
    int scan_count;
    const char* testing_title;    // a format for the candidate
    const char* testing_warning;  // the line before "this program may halt."
    const char* advice;
    const char* const* error_box;      // ERROR_LINES lines
    const char* const* not_found_box;  // NOT_FOUND_LINES lines
    const char* result_format;
    int16_t (*test)(int16_t);  // the value found, or `failed`
    // Must be a value no candidate can have, since run_step tells success from failure by this
    // comparison alone. Channel 0 is a real choice, so the DMA step uses -1 where the others use
    // 0.
    int16_t failed;
};

constexpr int ERROR_LINES = 11;
constexpr int NOT_FOUND_LINES = 4;

// ---- base I/O address ----

const char* const port_menu[] = {"~Base I/O Port", "", "220 Hex (Default)", "240 Hex", "Auto Scan"};
const int16_t port_values[] = {0x220, 0x240};
static_assert(count_of(port_values) == count_of(port_menu) - 3,
              "a value for each menu line between the blank and \"Auto Scan\"");
const int16_t port_scan[] = {0x220, 0x240};
constexpr const char* PORT_ADVICE = "Turn off the system and change the jumper to another I/O address.";
const char* const port_error_box[ERROR_LINES] = {
    "~* * *  Error found on I/O address setting * * *",
    "",
    "Check whether the I/O address selected corresponds to the jumper",
    "setting on the card.",
    "",
    "If it is correct, this I/O address may be already in used.",
    "",
    PORT_ADVICE,
    "",
    SUPPORT_FIRST,
    SUPPORT_SECOND,
};
const char* const port_not_found_box[NOT_FOUND_LINES] = {"Hardware card cannot be detected.", "",
                                                         SUPPORT_FIRST, SUPPORT_SECOND};

// Gives test_port the signature the table needs. Both ports, 0x220 and 0x240, fit in an int16_t,
// so the casts lose nothing.
int16_t test_port_value(int16_t port) { return (int16_t)test_port((uint16_t)port); }

const SetupStep port_step = {
    .menu = port_menu,
    .menu_lines = count_of(port_menu),
    .values = port_values,
    .default_option = 1,
    .scan_order = port_scan,
    .scan_count = count_of(port_scan),
    .testing_title = "~Testing I/O Address %X Hex",
    .testing_warning = "If another adaptor card on the system uses the same I/O address,",
    .advice = PORT_ADVICE,
    .error_box = port_error_box,
    .not_found_box = port_not_found_box,
    .result_format = "Base I/O address is at %03X Hex.",
    .test = test_port_value,
    .failed = 0,
};

// ---- interrupt line ----

const char* const irq_menu[] = {
    "~DAC Interrupt", "", "Interrupt 2", "Interrupt 5", "Interrupt 7 (Default)", "Interrupt 10", "Auto Scan"};
const int16_t irq_values[] = {2, 5, 7, 10};
static_assert(count_of(irq_values) == count_of(irq_menu) - 3,
              "a value for each menu line between the blank and \"Auto Scan\"");
// The assertion above covers only the menu values; nothing checks this list against them, so a new
// interrupt has to be added here as well or a scan will skip it.
const int16_t irq_scan[] = {7, 10, 2, 5};
constexpr const char* IRQ_ADVICE = "Turn off the system and change the jumper to another interrupt.";
const char* const irq_error_box[ERROR_LINES] = {
    "~* * *  Error found on interrupt setting * * *",
    "",
    "Check whether the interrupt selected corresponds to the jumper",
    "setting on the card.",
    "",
    "If it is correct, this interrupt may be already in used.",
    "",
    IRQ_ADVICE,
    "",
    SUPPORT_FIRST,
    SUPPORT_SECOND,
};
const char* const irq_not_found_box[NOT_FOUND_LINES] = {"Interrupt cannot be detected.", "", SUPPORT_FIRST,
                                                        SUPPORT_SECOND};

const SetupStep irq_step = {
    .menu = irq_menu,
    .menu_lines = count_of(irq_menu),
    .values = irq_values,
    .default_option = 3,
    .scan_order = irq_scan,
    .scan_count = count_of(irq_scan),
    .testing_title = "~Testing Interrupt %d",
    .testing_warning = "If another adaptor card on the system uses the same interrupt,",
    .advice = IRQ_ADVICE,
    .error_box = irq_error_box,
    .not_found_box = irq_not_found_box,
    .result_format = "Interrupt is at interrupt %d.",
    .test = test_irq,
    .failed = 0,
};

// ---- DMA channel ----

const char* const dma_menu[] = {"~DAC DMA Channel",    "",          "Channel 0",
                                "Channel 1 (Default)", "Channel 3", "Auto Scan"};
const int16_t dma_values[] = {0, 1, 3};
static_assert(count_of(dma_values) == count_of(dma_menu) - 3,
              "a value for each menu line between the blank and \"Auto Scan\"");
const int16_t dma_scan[] = {1, 3, 0};
constexpr const char* DMA_ADVICE = "Turn off the system and change the jumper to another DMA channel.";
const char* const dma_error_box[ERROR_LINES] = {
    "~* * *  Error found on DMA setting * * *",
    "",
    "Check whether the DMA channel selected corresponds to the jumper",
    "setting on the card.",
    "",
    "If it is correct, this DMA channel may be already in used.",
    "",
    DMA_ADVICE,
    "",
    SUPPORT_FIRST,
    SUPPORT_SECOND,
};
const char* const dma_not_found_box[NOT_FOUND_LINES] = {"DMA Channel cannot be detected.", "", SUPPORT_FIRST,
                                                        SUPPORT_SECOND};

const SetupStep dma_step = {
    .menu = dma_menu,
    .menu_lines = count_of(dma_menu),
    .values = dma_values,
    .default_option = 2,
    .scan_order = dma_scan,
    .scan_count = count_of(dma_scan),
    .testing_title = "~Testing DMA Channel %d",
    .testing_warning = "If another adaptor card on the system uses the same DMA channel,",
    .advice = DMA_ADVICE,
    .error_box = dma_error_box,
    .not_found_box = dma_not_found_box,
    .result_format = "DMA Channel is at channel %d.",
    .test = test_dma,
    .failed = -1,
};

// One candidate: its testing box, then its test.
int16_t try_value(const SetupStep& step, int16_t value, const char* last_line, bool wait) {
    // Room for the longest title, "~Testing I/O Address 240 Hex", which is 28 characters and a
    // terminator.
    char title[40];
    rt_format(title, sizeof title, step.testing_title, value);
    const char* const box[TESTING_LINES] = {title, "",       step.testing_warning, "this program may halt.",
                                            "",    last_line};
    // The box has to be up before the test starts: if the probe halts the machine, the warning and
    // the advice are what stays on the screen.
    show_box(box, TESTING_LINES, wait);
    return step.test(value);
}

// One step: the menu until a chosen value passes its test, or one scan.
// Returns the value found, or the step's failure value.
int16_t run_step(const SetupStep& step) {
    // For the interrupt menu 7 - 3 gives 4, so options 1 to 4 are values and option 5 is "Auto
    // Scan".
    const int value_options = step.menu_lines - 3;  // without title, blank and "Auto Scan"
    for (;;) {
        const int option = menu_choose(step.menu, step.menu_lines, step.default_option);
        // Esc gives the same result as a scan that found nothing, so callers cannot tell the two
        // apart.
        if (option == 0) return step.failed;

        int16_t found = step.failed;
        if (option <= value_options) {
            // Options count from 1 and the array from 0: option 4 of the interrupt menu reads
            // values[3], interrupt 10.
            found = try_value(step, step.values[option - 1], step.advice, true);
            if (found == step.failed) {
                clear_and_show_box(step.error_box, ERROR_LINES, true);
                continue;
            }
        } else {
            // Only the first testing box of a scan waits, so the user reads
            // the warning once; the later ones flash by.
            for (int i = 0; i < step.scan_count; ++i) {
                found = try_value(step, step.scan_order[i], SCAN_LAST_LINE, i == 0);
                if (found != step.failed) break;
            }
            clear_work_area();
            if (found == step.failed) {
                clear_and_show_box(step.not_found_box, NOT_FOUND_LINES, true);
                // Unlike a failed choice, a failed scan does not go back to the menu, because
                // every candidate has already been tried.
                return step.failed;
            }
        }
        show_found(step.result_format, found);
        return found;
    }
}

}  // namespace

// probe_port takes no argument, so the candidate must be in detect_state before the call. It stays
// there after a failure too, so base_port means something only once a test has succeeded.
uint16_t test_port(uint16_t port) {
    detect_state.base_port = port;
    return probe_port() != 0 ? port : 0;
}

// Stores the line first, as test_port does, but hands on the probe's own result, which run_step
// compares with 0.
int16_t test_irq(int16_t n) {
    detect_state.irq = n;
    return probe_irq();
}

// The probe's result goes back unchanged; channel 0 is a success here and only -1 a failure.
int16_t test_dma(int16_t channel) {
    detect_state.dma_channel = channel;
    return probe_dma();
}

// The format must take exactly one integer. The longest text from the step tables, the port's, is
// 31 characters and fits the buffer.
void show_found(const char* format, int value) {
    char line[48];
    rt_format(line, sizeof line, format, value);
    const char* box[1] = {line};
    clear_and_show_box(box, 1, true, ATTR_RESULT);
}

uint16_t choose_port() { return (uint16_t)run_step(port_step); }

int16_t choose_irq() { return run_step(irq_step); }

// Turned into 1 or 0 because the channel itself may be 0, which a caller testing for zero would
// take for a failure. The channel is read from detect_state.dma_channel instead.
int choose_dma() { return run_step(dma_step) != -1 ? 1 : 0; }

int choose_settings() {
    clear_work_area();
    if (choose_port() == 0) return 0;
    // Also reached when the user leaves the interrupt menu with Esc, since that returns 0 as well.
    if (choose_irq() == 0) {
        // The line goes out through DOS at the cursor, on a plain row.
        place_cursor(screen_pos(STATUS_ROW, 0));
        fill_line(STATUS_ROW, ATTR_PLAIN, ' ');
        put_line(INTERRUPT_ERROR);
        return 0;
    }
    if (choose_dma() == 0) return 0;

    fill_line(STATUS_ROW, ATTR_BACKGROUND, CH_SHADE);
    char status[LINE_BUFFER_SIZE];
    // The values come from detect_state, not from the steps' return values; by now all three steps
    // have succeeded, so each field holds the candidate that passed.
    rt_format(status, sizeof status, STATUS_FORMAT, detect_state.base_port, detect_state.irq,
              detect_state.dma_channel);
    screen_write(screen_pos(STATUS_ROW, STATUS_COLUMN), status, ATTR_RESULT);
    return 1;
}

// The order at the start matters: the display is detected after the mode is set and before
// anything is drawn, because detection supplies the video segment and status port that drawing
// relies on. The cursor shape is read before it is hidden, or the exit path would restore a hidden
// cursor.
int setup_main() {
    set_video_mode(MODE_COLOUR_TEXT);
    detect_display();
    saved_cursor_shape = read_cursor().shape;
    set_cursor_shape(CURSOR_HIDDEN);
    draw_header(ATTR_BACKGROUND, ATTR_RESULT);
    // The end row is one past the last one filled, so this shades rows 4 to 24, down to the bottom
    // of a 25-row screen.
    fill_lines(4, 25, CH_SHADE, ATTR_BACKGROUND);
    // Comes before the vector is switched, so the handler cannot be entered until this call is
    // done; both come before the AUTOEXEC.BAT update.
    critical_error_start();
    // DOS puts the previous handler back when the program ends.
    dos_set_vector(CRITICAL_ERROR_VECTOR, far_address_of(critical_error_handler));

    clear_and_show_box(intro_first, 6, true);
    clear_and_show_box(intro_second, 6, true);

    // Stays 1 unless the update reports success with 0, so leaving a menu, a failed step and a
    // failed update all end with the same status.
    int status = 1;
    if (choose_settings()) {
        if (update_autoexec(detect_state.base_port, detect_state.irq, detect_state.dma_channel) == 0) {
            status = 0;
            ask_reboot();
        }
    }

    // Success and failure both pass through here, so the plain screen and the saved cursor come
    // back in either case.
    draw_header(ATTR_PLAIN, ATTR_PLAIN);
    set_cursor_shape(saved_cursor_shape);
    return status;
}
