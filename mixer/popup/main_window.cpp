#include "mixer/popup/main_window.h"

#include "mixer/popup/adc_test.h"
#include "mixer/popup/card.h"
#include "mixer/popup/clock.h"
#include "mixer/popup/function_line.h"
#include "mixer/popup/menu.h"
#include "mixer/popup/panel_mouse.h"
#include "mixer/popup/panels.h"
#include "mixer/screen/keyboard.h"
#include "mixer/screen/mouse.h"
#include "mixer/screen/text_screen.h"
#include "runtime/video.h"

int16_t current_item;

// The rest of the window's state is its own. These three keep external
// names only because the system tests read them by name from the program.
uint16_t exit_requested;
uint16_t pass_count;
uint16_t menu_has_mouse;

namespace {

uint16_t credit_pending = 1;
int32_t title_swap_deadline;
uint16_t title_swap_done;
uint16_t mono_adapter;
CursorState saved_cursor;
uint8_t saved_page;  // the display page the interrupted program showed

constexpr FarPtr COLOUR_TEXT_PAGE = {0x0000, 0xB800};
constexpr FarPtr MONO_TEXT_PAGE = {0x0000, 0xB000};

void volume_entry() { volume_panel(menu_volume_register[current_item]); }
// Choosing Exit ends the loop; the entry itself does nothing.
void exit_item() {}

void show_entry(int16_t entry, uint8_t attribute) {
    draw_text(menu_row(entry), MENU_COLUMN, menu_labels[entry], attribute);
}

void move_highlight(int16_t entry) {
    show_entry(current_item, ATTR_MENU_NORMAL);
    current_item = entry;
    show_entry(current_item, ATTR_MENU_HIGHLIGHT);
}

// The highlighted entry's handler; the input test is not offered on the
// monochrome display.
void start_current_entry() {
    if (current_item == MENU_ADC_TEST && mono_adapter == 1) return;
    menu_handlers[current_item]();
}

void draw_window() {
    // Twice over the whole screen: the first frame, black on black, blanks
    // the interrupted program's screen at once; the window's blue then goes
    // over it. A person watching sees the screen cleared, then the window.
    draw_box(0, 0, 24, 79, 0x00);
    draw_box(0, 0, 24, 79, 0x01);
    if (mono_adapter == 0) {
        draw_box(21, 2, 23, 77, 0x01);
        draw_text(22, 28, ADC_TEST_OFF_TEXT, 0x01);
    }
    draw_box(1, 2, 3, 77, 0x13);
    draw_text(2, 4, TITLE_TEXT, 0x1E);
    if (credit_pending == 1) {
        draw_text(4, 28, CREDIT_TEXT, 0x01);
        credit_pending = 0;
    } else {
        draw_text(4, 28, VERSION_TEXT, 0x03);
    }
    title_swap_deadline = elapsed_ms() + 2000;
    draw_box(5, 2, 20, 77, 0x10);
    draw_box(6, 26, 19, 51, 0x13);
    show_entry(0, ATTR_MENU_HIGHLIGHT);
    for (int16_t i = 1; i < MENU_ENTRIES; ++i) show_entry(i, ATTR_MENU_NORMAL);
}

// The first mouse set-up, before the screen is saved: keep the driver's
// state and find out whether a mouse answers.
void take_over_mouse() {
    if (!mou_driver_found()) {
        menu_has_mouse = 0;
        return;
    }
    mou_keep_driver_state();
    if (mou_reset() == 0xFFFF) {
        menu_has_mouse = 1;
        mou_hide();
    } else {
        menu_has_mouse = 0;
    }
}

// The pointer is kept inside the menu frame, columns 26-51 and rows 6-19,
// and parked on its top left corner.
void set_up_menu_pointer() {
    if (mou_reset() != 0) {
        menu_has_mouse = 1;
        mou_limit_x(MENU_POINTER_X_MIN, MENU_POINTER_X_MAX);
        mou_limit_y(MENU_POINTER_Y_MIN, MENU_POINTER_Y_MAX);
        mou_show();
        mou_move(0, 0);
        hide_text_cursor();
    } else {
        menu_has_mouse = 0;
    }
}

void keyboard_step() {
    mou_move(0, 0);
    uint16_t key = read_key();
    switch (key_char(key)) {
    case CHAR_ESC:
        move_highlight(MENU_EXIT);
        break;
    case CHAR_ENTER:
        mou_hide();
        start_current_entry();
        if (current_item == MENU_EXIT)
            exit_requested = 1;
        else
            mou_show();
        break;
    case 0:
        if (key_scan(key) == SCAN_UP)
            move_highlight(menu_entry_above(current_item));
        else if (key_scan(key) == SCAN_DOWN)
            move_highlight(menu_entry_below(current_item));
        break;
    default:
        break;  // consumed
    }
}

enum class MouseOutcome { carry_on, next_pass, leave };

MouseOutcome mouse_step() {
    if (mou_releases(MOUSE_RIGHT).count != 0) {
        mou_move(0, 0);
        move_highlight(MENU_EXIT);
        mou_move(10, 0);  // clipped to the same corner
    }
    if (mou_presses(MOUSE_LEFT).count != 0) {
        // The highlighted entry starts, wherever the click was.
        mou_hide();
        start_current_entry();
        if (current_item == MENU_EXIT) {
            exit_requested = 1;
            return MouseOutcome::leave;
        }
        mou_show();
    }
    MouseReading at = mou_read();
    int16_t column = pointer_cell(at.x);
    int16_t row = pointer_cell(at.y);
    if (column < MENU_POINTER_LEFT || column > MENU_POINTER_RIGHT) return MouseOutcome::carry_on;
    if (row - current_item == MENU_FIRST_ROW) return MouseOutcome::next_pass;
    int16_t entry = menu_entry_at(column, row);
    if (entry >= 0) {
        // The highlight follows the pointer; the pointer steps aside while
        // the labels are rewritten.
        mou_move(0, 0);
        move_highlight(entry);
        mou_move(at.x, at.y);
    }
    return MouseOutcome::carry_on;
}

void run_menu() {
    for (;;) {
        title_swap_step();
        ++pass_count;
        if (adc_test_on == 1) adc_test_tick(pass_count);
        if (key_waiting()) {
            keyboard_step();  // a pass that handles a key never ends the loop
            continue;
        }
        if (menu_has_mouse == 1) {
            MouseOutcome outcome = mouse_step();
            if (outcome == MouseOutcome::leave) return;
            if (outcome == MouseOutcome::next_pass) continue;
        }
        if (exit_requested == 1) return;
    }
}

// The window is drawn on page 0: while it is open that page is shown, and
// the page the interrupted program showed comes back when it closes (with
// its own cursor, which the BIOS keeps per page). The mouse driver draws on
// the page shown, so the pages change while its pointer is hidden.
void show_window_page() {
    if (saved_page != 0) show_page(0);
}
void give_back_page() {
    if (saved_page != 0) show_page(saved_page);
}

void give_back_mouse_and_display() {
    mou_give_back_driver_state(menu_has_mouse == 1);
    if (mono_adapter == 1) {
        set_video_mode(MODE_MONO_TEXT);  // clears the screen and shows page 0
        give_back_page();
    }
}

void close_window() {
    adc_test_on = 0;
    mou_reset();
    mou_hide();
    if (screen_mode == MODE_COLOUR_TEXT) restore_screen(0, 0, 24, 79);
    place_cursor(saved_cursor.position);
    set_cursor_shape(saved_cursor.shape);
    if (mono_adapter == 0) give_back_page();
    give_back_mouse_and_display();
}

// A colour screen in another mode: the function line takes the window's
// place and saves no more than what it covers (function_line). It is drawn
// over the page shown; the cursor the BIOS moves there is put back unless
// that is page 0, where the line leaves it after its text.
void run_function_line() {
    take_over_mouse();
    bios_text_page = saved_page;
    const CursorState cursor = read_cursor(saved_page);
    function_line(screen_mode);
    if (saved_page != 0) place_cursor(cursor.position, saved_page);
    give_back_mouse_and_display();
}

}  // namespace

void (*const menu_handlers[MENU_ENTRIES])() = {
    card_reset_dialog, volume_entry,      volume_entry,    volume_entry,   volume_entry,      volume_entry,
    volume_entry,      fm_steering_panel, adc_input_panel, adc_test_panel, stereo_mono_panel, exit_item,
};

void title_swap_step() {
    if (title_swap_done == 0 && elapsed_ms() > title_swap_deadline) {
        draw_text(4, 28, VERSION_TEXT, 0x03);
        title_swap_done = 1;
    }
}

void main_window() {
    // A bad port prints its error lines; the window does not open and the
    // display is left alone.
    if (!select_card_ports()) return;
    saved_cursor = read_cursor();
    current_item = 0;
    screen_mode = video_mode();
    saved_page = active_page();
    mono_adapter = 0;
    if (monochrome_display()) {
        mono_adapter = 1;
        set_video_mode(MODE_MONO_TEXT);
        text_page = MONO_TEXT_PAGE;
    } else if (screen_mode != MODE_COLOUR_TEXT) {
        run_function_line();
        return;
    } else {
        text_page = COLOUR_TEXT_PAGE;
    }
    take_over_mouse();
    if (mono_adapter == 0) show_window_page();  // mode 7 has just shown page 0
    save_screen(0, 0, 24, 79);
    exit_requested = 0;
    draw_window();
    hide_text_cursor();
    set_up_menu_pointer();
    title_swap_done = 0;
    run_menu();
    close_window();
}
