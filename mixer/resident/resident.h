// TAM-MIX's resident core: what start-up, the interrupt hooks, the pop-up
// context switch and the un-install share. Everything here lives in the
// program's one segment and stays resident with it.
#pragma once
#include <stdint.h>

#include "runtime/dos.h"
#include "runtime/far.h"
#include "runtime/process.h"
#include "runtime/transient.h"

// ---- start-up and command line (main.cpp) -------------------------------

// The hot key: every bit of shift_mask down in the BIOS shift state, and
// the make code of one of the top-row digit keys (02h for "1" to 0Ah for "9").
struct HotKey {
    uint16_t shift_mask;  // 1 right Shift, 2 left Shift, 4 Ctrl, 8 Alt
    uint16_t scan_code;
};
constexpr HotKey DEFAULT_HOT_KEY = {8, 0x02};  // ALT-1
constexpr uint8_t BASE_MUX_ID = 0xC0;

extern HotKey hot_key;
extern uint8_t mux_id;  // AH of every multiplex call we make or answer
extern uint16_t hot_key_given;
extern FarPtr popup_stack_top;  // just past the 8192-byte pop-up stack
extern FarPtr prev_int08, prev_int09, prev_int13, prev_int28, prev_int2f;
extern uint16_t own_psp;
extern DosVersion dos_ver;  // as DOS reported it at start-up

// " ", the banner and the two notice lines, each as a line.
void print_banner_block();
// INT 2Fh with AH = mux_id, AL = 00h: true when something answers FFh.
bool installation_check();

// ---- interrupt hooks and pop-up scheduling (hooks.cpp) ---------------------

// The resident-state words; tested and set with interrupts disabled.
// installing: 1 until the start-up hands over to DOS to stay resident; a hot
// key meanwhile is only left pending.
extern volatile uint16_t installing;
extern volatile uint16_t in_popup;       // popup is running (or an un-install request)
extern volatile uint16_t popup_pending;  // a hot key waits to be served
extern volatile uint16_t idle_depth;     // idle_hook is in its own body
extern volatile uint16_t disk_busy;      // INT 13h calls in progress

// DOS's InDOS and critical-error bytes; 0:0 when not found.
extern FarPtr indos_flag;
extern FarPtr criterr_flag;
// Where the un-install requester continues once this copy has ended.
extern FarPtr uninstall_return;
// The disk hook's own copy of prev_int13, read through the code segment.
extern FarPtr disk_prev_int13;

RT_TRANSIENT void find_dos_flags();
// -1 when a DOS byte was not found, 1 when DOS is busy, 0 when it is free.
int16_t check_busy();
// The same, for DOS's idle call: InDOS 1 is DOS waiting for console input.
int16_t check_busy_idle();

extern "C" void timer_hook();
extern "C" void kbd_hook();
extern "C" void disk_hook();
extern "C" void idle_hook();
extern "C" void mux_hook();

// ---- pop-up context switch (popup.cpp) --------------------------------------

// The interrupted program's stack while popup_stack is in use.
extern FarPtr caller_stack;

// Called with in_popup already 1: runs the window, or turns the request into
// a pending one when DOS is busy.
void popup();
extern "C" void to_popup_stack();
extern "C" void to_caller_stack();
uint16_t get_psp();
void set_psp(uint16_t psp);
void save_ext_error(ExtErrorRecord* record);
void restore_ext_error(const ExtErrorRecord* record);
// The answer popup_criterr gives, chosen by the DOS version at start-up.
extern uint16_t criterr_answer;
RT_TRANSIENT void choose_criterr_answer();
extern "C" void ignore_break();
extern "C" void popup_criterr();

// ---- un-install (uninstall.cpp) ----------------------------------------------

[[noreturn]] void uninstall_command();
int16_t request_uninstall();
// Ends this resident copy when all five vectors are still ours; comes back
// only when one is not.
void uninstall_resident();
uint16_t vector_is_ours(uint8_t vector, void (*hook)());
uint16_t restore_if_ours(uint8_t vector, void (*hook)(), FarPtr previous);
