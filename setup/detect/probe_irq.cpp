// Interrupt test: hook the line's vector with a handler of our own, unmask
// the line, make sure nothing else is firing on it, then ask the DSP for its
// interrupt and see whether the handler caught it. Vector and mask register
// are put back exactly as they were.
#include "runtime/bda.h"
#include "runtime/intstub.h"
#include "runtime/io.h"
#include "runtime/vectors.h"
#include "setup/detect/detect.h"

namespace {

constexpr uint8_t kDspRaiseInterrupt = 0xF2;

}  // namespace

// The vector the handler displaces; the handler itself never passes the
// interrupt on.
FarPtr irq_probe_prev;

extern "C" int irq_probe_body(IntFrame*) {
    (void)inb((uint16_t)(detect_state.base_port + DSP_STATUS_PORT));
    // The first interrupt turns the waiting -n into n. Any further one in
    // the same test means something else keeps firing on the line, and the
    // test fails (0). Negating back and forth instead would let a line with
    // an odd number of foreign interrupts pass as the card's.
    int16_t irq = detect_state.irq;
    detect_state.irq = (int16_t)(irq < 0 ? -irq : 0);
    acknowledge_irq_line();
    return RT_IRET;
}

RT_INT_STUB(irq_probe_isr, irq_probe_body, irq_probe_prev)

// For the line irq_setup chose: the slave controller first when it serves
// the line, then the master, which the slave reaches through line 2.
void acknowledge_irq_line() {
    if (detect_state.pic_mask_port == PIC_SLAVE_MASK) outb(PIC_SLAVE_COMMAND, PIC_END_OF_INTERRUPT);
    outb(PIC_MASTER_COMMAND, PIC_END_OF_INTERRUPT);
}

void wait_ticks(int16_t n) {
    uint16_t start = bda_ticks();
    for (;;) {
        // A signed 16-bit difference, so the low word passing FFFFh to 0
        // still counts as one tick; and its absolute value, because at
        // midnight the BIOS sets the counter back to 0: the wait then ends
        // at once rather than lasting until the counter has come round.
        int16_t moved = (int16_t)(bda_ticks() - start);
        if (moved < 0) moved = (int16_t)-moved;
        if (moved >= n) return;
    }
}

int16_t probe_irq() {
    // Line 0 is the timer the waits count on: hooking it would never end.
    // Nothing but lines 1 to 15 exists.
    if (detect_state.irq < 1 || detect_state.irq > 15) {
        detect_state.irq = 0;
        return 0;
    }
    bool enabled_on_entry = irq_enabled();
    irq_setup(detect_state.irq);
    detect_state.irq = (int16_t)-detect_state.irq;
    FarPtr old_vector = table_get_vector((uint8_t)detect_state.irq_vector);

    cli();
    (void)inb((uint16_t)(detect_state.base_port + DSP_STATUS_PORT));  // a DSP interrupt left pending
    table_set_vector((uint8_t)detect_state.irq_vector, far_address_of(irq_probe_isr));
    detect_state.saved_pic_mask = inb(detect_state.pic_mask_port);
    outb(detect_state.pic_mask_port, (uint8_t)(detect_state.saved_pic_mask & ~detect_state.irq_mask_bit));
    sti();

    wait_ticks(3);
    if (detect_state.irq >= 0) {
        // Something other than the DSP raised the line.
        detect_state.irq = 0;
    } else {
        dsp_write(kDspRaiseInterrupt);
        wait_ticks(3);
        if (detect_state.irq < 0) {
            (void)inb((uint16_t)(detect_state.base_port + DSP_STATUS_PORT));  // a late one
            detect_state.irq = 0;
        }
    }

    outb(detect_state.pic_mask_port, detect_state.saved_pic_mask);
    table_set_vector((uint8_t)detect_state.irq_vector, old_vector);
    if (enabled_on_entry)
        sti();
    else
        cli();
    return detect_state.irq;
}
