// The five interrupt hooks of the resident TAM-MIX and the rules for when
// the pop-up may start: never inside a DOS call (except DOS's own idle
// call), never while a critical error is handled, never during a disk BIOS
// call. A hot key at a bad moment is remembered and served by the timer at
// the first free tick, or by DOS's idle call.
//
// Each hook has a fast path in front of its body (runtime/hookstub.h): the
// timer and keyboard interrupts come all the time, and on almost all of them
// there is nothing to do but pass them on.
#include "mixer/resident/resident.h"
#include "runtime/hookstub.h"
#include "runtime/io.h"
#include "runtime/keyboard.h"
#include "runtime/regs.h"

HotKey hot_key = DEFAULT_HOT_KEY;
uint8_t mux_id = BASE_MUX_ID;
FarPtr popup_stack_top;
FarPtr prev_int08, prev_int09, prev_int13, prev_int28, prev_int2f;
uint16_t own_psp;
DosVersion dos_ver;

volatile uint16_t installing = 1;
volatile uint16_t in_popup;
volatile uint16_t popup_pending;
volatile uint16_t idle_depth;
volatile uint16_t disk_busy;

FarPtr indos_flag;
FarPtr criterr_flag;
FarPtr uninstall_return;
FarPtr disk_prev_int13;

namespace {

bool not_found(FarPtr p) { return p.off == 0 && p.seg == 0; }

uint8_t dos_byte(FarPtr p) { return far_read8(p.seg, p.off); }

// Calls the previous handler of a hardware interrupt as the processor would
// have: interrupts still disabled for it, and the interrupted program's own
// flags kept for our return to it.
void call_prev_irq(const FarPtr* prev, IntFrame* f) {
    uint16_t flags = f->flags;
    f->flags = (uint16_t)(flags & ~(FLAG_INTERRUPT | 0x0100));  // IF and TF off, as at entry
    rt_call_far_int(prev, f);
    f->flags = flags;
}

// The hot key's own character, stored by the BIOS a moment ago (or the
// oldest key typed ahead, which the pop-up would discard anyway).
void discard_one_key() {
    if (key_waiting()) read_key();
}

}  // namespace

void find_dos_flags() {
    Regs r = regs_init();
    r.ah = 0x34;
    intcall(0x21, &r, &r);
    indos_flag = FarPtr{r.bx, r.es};

    if (dos_ver.major < 3) {
        criterr_flag = FarPtr{(uint16_t)(indos_flag.off + 1), indos_flag.seg};
    } else if (dos_ver.major == 3 && dos_ver.minor == 0) {
        criterr_flag = FarPtr{(uint16_t)(indos_flag.off - 1), indos_flag.seg};
    } else {
        // The critical-error byte is the first byte of the swappable data area.
        r = regs_init();
        r.ax = 0x5D06;
        intcall(0x21, &r, &r);
        criterr_flag = FarPtr{r.si, r.ds};
    }
}

int16_t check_busy() {
    if (not_found(indos_flag) || not_found(criterr_flag)) return -1;
    if (dos_byte(criterr_flag) != 0) return 1;
    if (dos_byte(indos_flag) != 0) return 1;
    return 0;
}

int16_t check_busy_idle() {
    if (not_found(indos_flag) || not_found(criterr_flag)) return -1;
    if (dos_byte(criterr_flag) != 0) return 1;
    if ((int8_t)dos_byte(indos_flag) > 1) return 1;
    return 0;
}

// INT 08h. The tick always reaches the previous handler; a pending pop-up
// starts after it, with interrupts enabled, once DOS and the disk are free.
extern "C" int timer_body(IntFrame* f) {
    if (in_popup != 0 || popup_pending == 0 || installing != 0 || check_busy() != 0 || disk_busy != 0) {
        call_prev_irq(&prev_int08, f);
        return RT_IRET;
    }
    popup_pending = 0;
    in_popup = 1;
    call_prev_irq(&prev_int08, f);  // tick counted and acknowledged first
    sti();
    popup();
    cli();
    in_popup = 0;
    return RT_IRET;
}

// INT 09h. Every key but the hot key goes straight on to the previous
// handler; so does every key while the pop-up is open. The stub enters here
// only when the byte it read at port 60h was the hot key's scan code, and
// the port is not read again: the keyboard's next byte may be there by now.
extern "C" int kbd_body(IntFrame* f) {
    if (in_popup != 0) return RT_CHAIN;
    if ((shift_state() & hot_key.shift_mask) != hot_key.shift_mask) return RT_CHAIN;
    if (disk_busy != 0 || installing != 0) {
        popup_pending = 1;
        return RT_CHAIN;
    }
    popup_pending = 0;
    in_popup = 1;
    call_prev_irq(&prev_int09, f);  // the BIOS does the controller work
    discard_one_key();
    // No STI, unlike the timer path: the pop-up runs with interrupts as
    // INT 09h entered, disabled, until a BIOS or DOS service it calls
    // enables them (the keyboard BIOS does while it waits for a key).
    // in_popup, set above, keeps a nested hot key out either way.
    popup();
    in_popup = 0;
    return RT_IRET;
}

// INT 28h, issued by DOS while it waits for console input.
extern "C" int idle_body(IntFrame*) {
    idle_depth = (uint16_t)(idle_depth + 1);
    if (popup_pending != 0 && installing == 0 && check_busy_idle() == 0 && in_popup == 0 && disk_busy == 0) {
        in_popup = 1;
        popup();  // skips its own DOS test: idle_depth is set
        in_popup = 0;
    }
    idle_depth = (uint16_t)(idle_depth - 1);
    return RT_CHAIN;
}

// INT 2Fh under our id: the installation check and the un-install request.
extern "C" int mux_body(IntFrame* f) {
    if (f->ah != mux_id) return RT_CHAIN;
    switch (f->al) {
    case 0x00:
        f->al = 0xFF;
        break;
    case 0x01:
        uninstall_return = FarPtr{f->dx, f->bx};
        if (in_popup != 0) break;  // AL stays 01h
        // The request runs on popup_stack like a pop-up: in_popup keeps the
        // timer and the hot key from starting one meanwhile.
        in_popup = 1;
        sti();
        uninstall_resident();  // comes back only when it refused
        cli();
        in_popup = 0;
        f->ax = 0xFFFF;
        break;
    default:
        break;  // ours, but nothing to do; not passed on
    }
    return RT_IRET;
}

RT_INT_STUB_CALL_UNLESS(timer_hook, timer_body, prev_int08, in_popup, popup_pending)
RT_INT_STUB_IF_PORT(kbd_hook, kbd_body, prev_int09, in_popup, 0x60, hot_key, 2, scan_code)
RT_COUNTING_PASS_STUB(disk_hook, disk_busy, disk_prev_int13)
RT_INT_STUB_IF_SET(idle_hook, idle_body, prev_int28, popup_pending)
RT_INT_STUB_IF_AH(mux_hook, mux_body, prev_int2f, mux_id)
