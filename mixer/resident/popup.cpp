// Taking the machine over from the interrupted program for the pop-up, and
// giving it back: our own stack, PSP and DTA, Ctrl-Break and Ctrl-C made
// harmless, critical errors failed, DOS's extended error kept, the keyboard
// buffer emptied; afterwards everything put back in the reverse order.
#include "mixer/popup/main_window.h"
#include "mixer/resident/resident.h"
#include "runtime/hookstub.h"
#include "runtime/keyboard.h"
#include "runtime/process.h"
#include "runtime/stackswitch.h"
#include "runtime/vectors.h"

FarPtr caller_stack;
uint16_t criterr_answer;

namespace {

FarPtr saved_int1b;
FarPtr saved_int23;
FarPtr saved_int24;
uint16_t saved_psp;
FarPtr saved_dta;
ExtErrorRecord saved_ext_error;

// DOS 2 reads the current PSP only where it believes a critical error is
// being handled; the byte is raised around the one call and lowered again.
void raise_criterr() { far_write8(criterr_flag.seg, criterr_flag.off, 0xFF); }
void lower_criterr() { far_write8(criterr_flag.seg, criterr_flag.off, 0x00); }
bool criterr_known() { return criterr_flag.off != 0 || criterr_flag.seg != 0; }

// Everything popup does on popup_stack.
__attribute__((noinline)) void popup_on_own_stack() {
    if (check_busy() != 0 && idle_depth == 0) {
        popup_pending = 1;  // DOS is inside a call: serve it later
        return;
    }
    popup_pending = 0;

    saved_int1b = dos_get_vector(0x1B);
    saved_int23 = dos_get_vector(0x23);
    saved_int24 = dos_get_vector(0x24);
    dos_set_vector(0x1B, far_address_of(ignore_break));
    dos_set_vector(0x23, far_address_of(ignore_break));
    dos_set_vector(0x24, far_address_of(popup_criterr));

    saved_psp = get_psp();
    set_psp(own_psp);
    saved_dta = dos_get_dta();
    dos_set_dta(FarPtr{0x0080, own_psp});
    save_ext_error(&saved_ext_error);
    empty_key_buffer();

    main_window();

    restore_ext_error(&saved_ext_error);
    dos_set_dta(saved_dta);
    set_psp(saved_psp);
    dos_set_vector(0x1B, saved_int1b);
    dos_set_vector(0x23, saved_int23);
    dos_set_vector(0x24, saved_int24);
}

}  // namespace

RT_STACK_SWITCH(to_popup_stack, caller_stack, popup_stack_top)
RT_STACK_SWITCH(to_caller_stack, popup_stack_top, caller_stack)

// Called with in_popup already 1, on the stack the hook's body runs on.
void popup() {
    to_popup_stack();
    popup_on_own_stack();
    to_caller_stack();
    RT_STACK_SWITCH_BARRIER();
}

uint16_t get_psp() {
    if (dos_ver.major == 2) {
        if (!criterr_known()) return 0;
        raise_criterr();
        uint16_t psp = dos_get_psp_v2();
        lower_criterr();
        return psp;
    }
    return dos_get_psp();
}

void set_psp(uint16_t psp) {
    if (!criterr_known()) return;
    raise_criterr();
    dos_set_psp(psp);
    lower_criterr();
}

void save_ext_error(ExtErrorRecord* record) {
    if (dos_ver.major < 3) return;
    *record = dos_get_ext_error();
}

void restore_ext_error(const ExtErrorRecord* record) {
    if (dos_ver.major < 3) return;
    dos_set_ext_error(*record);
}

void choose_criterr_answer() {
    // Fail the DOS call where DOS knows how to; ignore elsewhere. The fail
    // answer came with DOS 3.1: DOS 3.0 takes 3 as abort, and would end the
    // program the pop-up interrupted.
    bool can_fail = dos_ver.major > 3 || (dos_ver.major == 3 && dos_ver.minor >= 10);
    criterr_answer = can_fail ? 0x0003 : 0x0000;
}

// These two are entered during the pop-up, possibly on DOS's own stack: they
// return at once, without entering compiled code.
RT_IRET_STUB(ignore_break)
RT_IRET_AX_STUB(popup_criterr, criterr_answer)
