#include "setup/flow/setup_flow.h"

#include "runtime/dos.h"
#include "runtime/format.h"
#include "runtime/vectors.h"
#include "setup/detect/detect.h"
#include "setup/flow/critical_error.h"
#include "setup/flow/reboot.h"
#include "setup/flow/screens.h"
#include "setup/startup_file/autoexec.h"

namespace {

constexpr uint8_t VIDEO_MODE_TEXT = 3;  // 80 by 25 colour text
constexpr uint8_t STATUS_ROW = 5;
constexpr uint8_t STATUS_COLUMN = 7;
constexpr uint8_t CRITICAL_ERROR_VECTOR = 0x24;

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

// The title of the testing box on screen; it has to live until the test
// has ended, since the box refers to it.
char testing_title[40];

// The testing box of each step: title, blank, the step's warning,
// "this program may halt.", blank, and the last line its caller sets.
constexpr int TESTING_LINES = 6;
constexpr int TESTING_TITLE = 0;
constexpr int TESTING_LAST = 5;

const char* port_testing_box[TESTING_LINES] = {
    testing_title,
    "",
    "If another adaptor card on the system uses the same I/O address,",
    "this program may halt.",
    "",
    nullptr,
};
const char* irq_testing_box[TESTING_LINES] = {
    testing_title,
    "",
    "If another adaptor card on the system uses the same interrupt,",
    "this program may halt.",
    "",
    nullptr,
};
const char* dma_testing_box[TESTING_LINES] = {
    testing_title,
    "",
    "If another adaptor card on the system uses the same DMA channel,",
    "this program may halt.",
    "",
    nullptr,
};

// Everything in which the three steps differ.
struct SetupStep {
    const char* const* menu;  // title, blank, the values, "Auto Scan"
    int menu_lines;
    const int16_t* values;  // of the value options, in menu order
    int default_option;     // highlighted whenever the menu opens
    const int16_t* scan_order;
    int scan_count;
    const char** testing_box;
    const char* advice;
    const char* const* error_box;      // ERROR_LINES lines
    const char* const* not_found_box;  // NOT_FOUND_LINES lines
    const char* result_format;
    int16_t (*try_value)(int16_t);
    int16_t failed;  // what try_value returns when the test failed
};

constexpr int ERROR_LINES = 11;
constexpr int NOT_FOUND_LINES = 4;

// ---- base I/O address ----

const char* const port_menu[] = {"~Base I/O Port", "", "220 Hex (Default)", "240 Hex", "Auto Scan"};
const int16_t port_values[] = {0x220, 0x240};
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

int16_t try_port_value(int16_t port) { return (int16_t)try_port((uint16_t)port); }

const SetupStep port_step = {
    port_menu,
    5,
    port_values,
    1,
    port_scan,
    2,
    port_testing_box,
    PORT_ADVICE,
    port_error_box,
    port_not_found_box,
    "Base I/O address is at %03X Hex.",
    try_port_value,
    0,
};

// ---- interrupt line ----

const char* const irq_menu[] = {
    "~DAC Interrupt", "", "Interrupt 2", "Interrupt 5", "Interrupt 7 (Default)", "Interrupt 10", "Auto Scan"};
const int16_t irq_values[] = {2, 5, 7, 10};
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
    irq_menu,
    7,
    irq_values,
    3,
    irq_scan,
    4,
    irq_testing_box,
    IRQ_ADVICE,
    irq_error_box,
    irq_not_found_box,
    "Interrupt is at interrupt %d.",
    try_irq,
    0,
};

// ---- DMA channel ----

const char* const dma_menu[] = {"~DAC DMA Channel",    "",          "Channel 0",
                                "Channel 1 (Default)", "Channel 3", "Auto Scan"};
const int16_t dma_values[] = {0, 1, 3};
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
    dma_menu,
    6,
    dma_values,
    2,
    dma_scan,
    3,
    dma_testing_box,
    DMA_ADVICE,
    dma_error_box,
    dma_not_found_box,
    "DMA Channel is at channel %d.",
    try_dma,
    -1,
};

// One step: the menu until a chosen value passes its test, or one scan.
// Returns the value found, or the step's failure value.
int16_t run_step(const SetupStep& step) {
    const int value_options = step.menu_lines - 3;  // without title, blank and "Auto Scan"
    for (;;) {
        const int option = menu_choose(step.menu, step.menu_lines, step.default_option);
        if (option == 0) return step.failed;

        int16_t found = step.failed;
        if (option <= value_options) {
            step.testing_box[TESTING_LAST] = step.advice;
            found = step.try_value(step.values[option - 1]);
            if (found == step.failed) {
                clear_and_show_box(step.error_box, ERROR_LINES, true);
                continue;
            }
        } else {
            // Only the first testing box of a scan waits, so the user reads
            // the warning once; the later ones flash by.
            step.testing_box[TESTING_LAST] = SCAN_LAST_LINE;
            for (int i = 0; i < step.scan_count; ++i) {
                found = step.try_value(step.scan_order[i]);
                if (found != step.failed) break;
                box_wait = false;
            }
            box_wait = true;
            clear_work_area();
            if (found == step.failed) {
                clear_and_show_box(step.not_found_box, NOT_FOUND_LINES, true);
                return step.failed;
            }
        }
        show_found(step.result_format, found);
        return found;
    }
}

// The testing box with its title formatted for the candidate.
void show_testing_box(const char** box, const char* title_format, int candidate) {
    rt_format(testing_title, sizeof testing_title, title_format, candidate);
    show_box(box, TESTING_LINES, box_wait);
}

}  // namespace

uint16_t try_port(uint16_t port) {
    detect_state.base_port = port;
    show_testing_box(port_testing_box, "~Testing I/O Address %X Hex", port);
    return probe_port() != 0 ? port : 0;
}

int16_t try_irq(int16_t n) {
    show_testing_box(irq_testing_box, "~Testing Interrupt %d", n);
    detect_state.irq = n;
    return probe_irq();
}

int16_t try_dma(int16_t channel) {
    show_testing_box(dma_testing_box, "~Testing DMA Channel %d", channel);
    detect_state.dma_channel = channel;
    return probe_dma();
}

void show_found(const char* format, int value) {
    char line[48];
    rt_format(line, sizeof line, format, value);
    const char* box[1] = {line};
    box_attr = ATTR_RESULT;
    clear_and_show_box(box, 1, true);
    box_attr = ATTR_BOX;
}

uint16_t choose_port() { return (uint16_t)run_step(port_step); }

int16_t choose_irq() { return run_step(irq_step); }

int choose_dma() { return run_step(dma_step) != -1 ? 1 : 0; }

int choose_settings() {
    clear_work_area();
    if (choose_port() == 0) return 0;
    if (choose_irq() == 0) {
        // The line goes out through DOS at the cursor, on a plain row.
        set_cursor_pos(screen_pos(STATUS_ROW, 0));
        fill_line(STATUS_ROW, ATTR_PLAIN, ' ');
        put_line(INTERRUPT_ERROR);
        return 0;
    }
    if (choose_dma() == 0) return 0;

    fill_line(STATUS_ROW, ATTR_BACKGROUND, CH_SHADE);
    char status[LINE_BUFFER_SIZE];
    rt_format(status, sizeof status, STATUS_FORMAT, detect_state.base_port, detect_state.irq,
              detect_state.dma_channel);
    screen_write(screen_pos(STATUS_ROW, STATUS_COLUMN), status, ATTR_RESULT);
    return 1;
}

int setup_main() {
    set_video_mode(VIDEO_MODE_TEXT);
    detect_display();
    saved_cursor_shape = set_cursor_shape(CURSOR_HIDDEN);
    draw_header(ATTR_BACKGROUND, ATTR_RESULT);
    fill_lines(4, 25, CH_SHADE, ATTR_BACKGROUND);
    critical_error_start();
    // DOS puts the previous handler back when the program ends.
    dos_set_vector(CRITICAL_ERROR_VECTOR, far_address_of(critical_error_handler));

    clear_and_show_box(intro_first, 6, true);
    clear_and_show_box(intro_second, 6, true);

    int status = 1;
    if (choose_settings()) {
        if (update_autoexec() == 0) {
            status = 0;
            ask_reboot();
        }
    }

    draw_header(ATTR_PLAIN, ATTR_PLAIN);
    set_cursor_shape(saved_cursor_shape);
    return status;
}
