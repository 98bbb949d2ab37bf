// TAM-MIX from the DOS prompt to staying resident: the installation checks,
// the command line, the notices, the pop-up stack, the five hooks, and the
// memory that stays behind.
#include "mixer/resident/options.h"
#include "mixer/resident/resident.h"
#include "runtime/heap.h"
#include "runtime/io.h"
#include "runtime/psp.h"
#include "runtime/regs.h"
#include "runtime/string.h"
#include "runtime/vectors.h"

// All of this file is transient (mixer/tam_mix.ld): it runs before the
// program goes resident, or in the copy started with /U, and is not kept.
uint16_t hot_key_given;

// Printed by crt0.S when the memory block cannot even hold the file and its
// start-up, before the command line is read: true for /U as for installing.
// Nothing has been hooked or written then.
extern "C" const char rt_no_memory_text[] =
    "ERROR : Not enough memory to run TAM-MIX.\r\n"
    " \r\n$";

namespace {

RT_HEAP_NEED(POPUP_STACK_SIZE, 8192)

const char BANNER[] = "TAMBREL PRO Mixer Control   Version 1.00  ";
const char NOTICE_1[] = "Resident mixer control for the TAMBREL PRO stereo sound card.";
const char NOTICE_2[] = "It stays in memory and opens over any program on its hot key.";

void print_default_notice() {
    print_banner_block();
    put_line("Press ALT-1 to activate TAM-MIX ");
    put_line(" ");
}

void print_hot_key_notice(const char* blanked_arg) {
    print_banner_block();
    put_text("Press ");
    put_text(blanked_arg);
    put_line("  to activate TAM-MIX ");
}

void print_already_installed() {
    print_banner_block();
    put_line(" ");
    put_line("TAM-MIX already installed. Please un-install it first, ");
    put_line("then re-install with the new option.");
    put_line("Use   TAM-MIX /u   command to un-install.");
    put_line(" ");
}

[[noreturn]] void print_usage() {
    print_banner_block();
    put_line(" ");
    put_line("ERROR : Invalid TAM-MIX parameters ");
    put_line(" ");
    put_text("Usage: ");
    put_line(" TAM-MIX [/U] [/K_shiftselect_keyselect] ");
    put_line(" ");
    put_line("                /U will un-install TAM-MIX ");
    put_line(" ");
    put_line("                /K will specify the new hot-key");
    put_line("                 _shiftselect is one of the following keywords:");
    put_line("                      CTRL");
    put_line("                      ALT");
    put_line("                      SHIFTL");
    put_line("                      SHIFTR");
    put_line("                 _keyselect is a character between 1 - 9 ");
    put_line(" ");
    dos_exit(1);
}

// /F: the number after the two-character prefix moves the multiplex id.
void take_offset_option(const char* arg) {
    int16_t offset;
    if (!read_offset_number(arg + 2, &offset) || offset >= 16) print_usage();
    mux_id = (uint8_t)(mux_id + (uint8_t)offset);
}

// The pop-up stack is taken before the first notice is printed, so that a
// program that cannot stay never tells the user how to call it up. This is
// the memory check for installing: the block must hold the resident part
// with the stack, and the stack reserve above. The entry asked only for what
// the checks and /U need.
void take_popup_stack() {
    if (popup_stack_top.seg != 0) return;
    void* stack = rt_alloc(POPUP_STACK_SIZE);
    if (stack == nullptr) {
        // Nothing is hooked yet: leave as if we had never started.
        put_line("ERROR : Not enough memory for the TAM-MIX pop-up stack.");
        put_line("TAM-MIX was not installed.");
        put_line(" ");
        dos_exit(1);
    }
    popup_stack_top = FarPtr{(uint16_t)((uintptr_t)stack + POPUP_STACK_SIZE), own_segment()};
}

// /K: a keyword and a digit choose the hot key; the notice shows the
// argument as typed, its first two characters blanked.
void take_hot_key_option(char* arg) {
    hot_key_given = 1;
    uint16_t shift_mask;
    int16_t scan_code = match_hot_key_option(arg, &shift_mask);
    if (scan_code < 0) print_usage();
    hot_key.shift_mask = shift_mask;
    if (scan_code < 2 || scan_code > 10) print_usage();
    hot_key.scan_code = (uint16_t)scan_code;
    take_popup_stack();
    arg[0] = ' ';
    arg[1] = ' ';
    print_hot_key_notice(arg);
}

// Options strictly from left to right; a bad one ends the program with the
// usage text, /U ends it with the un-install command's report.
void parse_command_line(int argc, char** argv, bool copy_found) {
    for (int i = 0; i < argc; ++i) {
        char* arg = argv[i];
        if (arg[0] != '-' && arg[0] != '/') print_usage();
        switch (rt_toupper(arg[1])) {
        case 'U':
            uninstall_command();
        case 'F':
            take_offset_option(arg);
            break;
        case 'K':
            // A copy already there will refuse us anyway: say nothing now.
            if (!copy_found) take_hot_key_option(arg);
            break;
        default:
            print_usage();
        }
    }
}

// The previous vectors are read, the disk hook gets its own copy, then the
// hooks go in; the order of each step matters to programs watching.
void hook_vectors() {
    prev_int08 = dos_get_vector(0x08);
    prev_int09 = dos_get_vector(0x09);
    prev_int13 = dos_get_vector(0x13);
    prev_int28 = dos_get_vector(0x28);
    prev_int2f = dos_get_vector(0x2F);
    disk_prev_int13 = prev_int13;
    dos_set_vector(0x08, far_address_of(timer_hook));
    dos_set_vector(0x09, far_address_of(kbd_hook));
    dos_set_vector(0x13, far_address_of(disk_hook));
    dos_set_vector(0x28, far_address_of(idle_hook));
    dos_set_vector(0x2F, far_address_of(mux_hook));
}

// Nothing resident reads our own environment: give it back to DOS.
void release_environment() { dos_free_memory(psp_environment(own_psp)); }

// Everything from the PSP up to the end of the pop-up stack stays.
[[noreturn]] void stay_resident() {
    uint16_t paragraphs = (uint16_t)((own_segment() - own_psp) + ((popup_stack_top.off + 15u) >> 4));
    (void)dos_resize_memory(own_psp, paragraphs);  // the program stays with this size in any case
    // A hot key until here stayed pending: the window must not open while
    // this code, in memory just given back, still runs. From here on DOS
    // has the machine until we are resident, and the first free moment
    // after that serves the request. Interrupts stay off into DOS's call.
    cli();
    installing = 0;
    dos_keep_resident(paragraphs, 0);
}

}  // namespace

void print_banner_block() {
    put_line(" ");
    put_line(BANNER);
    put_line(NOTICE_1);
    put_line(NOTICE_2);
}

bool installation_check() {
    Regs r = regs_init();
    r.ah = mux_id;
    r.al = 0x00;
    intcall(0x2F, &r, &r);
    return r.al == 0xFF;
}

int dos_main(int argc, char** argv) {
    dos_ver = dos_version();
    own_psp = own_psp_segment();
    choose_criterr_answer();

    find_dos_flags();
    bool copy_found = installation_check();  // always under C0h
    parse_command_line(argc, argv, copy_found);
    if (installation_check()) {
        print_already_installed();
        return 1;
    }
    take_popup_stack();
    if (hot_key_given == 0) {
        print_default_notice();
        hot_key = DEFAULT_HOT_KEY;
    }

    hook_vectors();
    release_environment();
    stay_resident();
}
