// Removing the resident copy, its resident side (the /U command that asks
// is in uninstall_command.cpp). The copy started with /U asks through the
// multiplex interrupt; the resident copy leaves only when all five of its
// vectors are still its own, by ending itself through DOS with its parent and
// terminate address pointing at the requester, so that DOS frees its memory
// and carries on in the requester.
#include "mixer/resident/resident.h"
#include "runtime/psp.h"
#include "runtime/stackswitch.h"
#include "runtime/vectors.h"

namespace {

// On popup_stack. Returns only when the copy must stay.
__attribute__((noinline)) void leave_if_all_vectors_ours() {
    if (!vector_is_ours(0x08, timer_hook) || !vector_is_ours(0x09, kbd_hook) ||
        !vector_is_ours(0x28, idle_hook) || !vector_is_ours(0x13, disk_hook) ||
        !vector_is_ours(0x2F, mux_hook))
        return;

    uint16_t refused = 0;
    refused |= restore_if_ours(0x09, kbd_hook, prev_int09);
    refused |= restore_if_ours(0x13, disk_hook, prev_int13);
    refused |= restore_if_ours(0x28, idle_hook, prev_int28);
    refused |= restore_if_ours(0x2F, mux_hook, prev_int2f);
    refused |= restore_if_ours(0x08, timer_hook, prev_int08);
    if (refused) return;

    // DOS goes back to our "parent", the requester, and continues at our
    // terminate address, the requester's continuation point.
    psp_set_parent(own_psp, get_psp());
    psp_set_terminate_address(own_psp, uninstall_return);
    set_psp(own_psp);
    dos_exit(0);
}

}  // namespace

uint16_t vector_is_ours(uint8_t vector, void (*hook)()) {
    return dos_get_vector(vector) == far_address_of(hook) ? 1 : 0;
}

uint16_t restore_if_ours(uint8_t vector, void (*hook)(), FarPtr previous) {
    if (!vector_is_ours(vector, hook)) return 1;
    dos_set_vector(vector, previous);
    return 0;
}

// Called by mux_hook with interrupts enabled.
void uninstall_resident() {
    to_popup_stack();
    leave_if_all_vectors_ours();
    to_caller_stack();
    RT_STACK_SWITCH_BARRIER();
}
