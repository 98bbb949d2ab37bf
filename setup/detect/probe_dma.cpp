// DMA test: the DMA controller is set to take one byte into a one-byte
// buffer, the DSP is asked to record one sample by DMA, and its
// end-of-transfer interrupt is awaited on the line the interrupt test found.
// The channel passes when the interrupt came and the byte changed.
#include "runtime/intstub.h"
#include "runtime/io.h"
#include "runtime/vectors.h"
#include "setup/detect/detect.h"

namespace {

constexpr uint16_t DMA_SINGLE_MASK = 0x0A;  // 04h OR c masks channel c, c alone unmasks it
constexpr uint16_t DMA_MODE = 0x0B;
constexpr uint16_t DMA_CLEAR_FLIP_FLOP = 0x0C;
constexpr uint8_t kDmaMaskOn = 0x04;
// Single transfer, address increment, no auto-initialisation, into memory.
constexpr uint8_t kDmaModeIntoMemory = 0x45;

constexpr uint8_t kDspTimeConstant = 0x40;
constexpr uint8_t kTimeConstant = 0xA6;
constexpr uint8_t kDspInputByDma = 0x24;

constexpr uint16_t kInterruptSeen = 0x8000;
constexpr uint8_t kUntouched = 0x01;

uint8_t channel() { return (uint8_t)(detect_state.dma_channel & 3); }

}  // namespace

// The DSP writes its one sample here.
volatile uint8_t dma_buffer;

// The vector the handler displaces; the handler never passes the interrupt on.
FarPtr dma_probe_prev;

extern "C" int dma_probe_body(IntFrame*) {
    (void)inb((uint16_t)(detect_state.base_port + DSP_STATUS_PORT));
    detect_state.dma_channel = (int16_t)(detect_state.dma_channel | kInterruptSeen);
    acknowledge_irq_line();
    return RT_IRET;
}

RT_INT_STUB(dma_probe_isr, dma_probe_body, dma_probe_prev)

void program_dma(uint16_t offset, uint8_t page, uint16_t count, uint8_t mode) {
    uint8_t c = channel();
    outb(DMA_SINGLE_MASK, (uint8_t)(kDmaMaskOn | c));
    outb(DMA_CLEAR_FLIP_FLOP, 0x00);
    outb(DMA_MODE, (uint8_t)((mode & 0xFC) | c));
    outb(detect_state.dma_page_port, page);
    outb(detect_state.dma_address_port, (uint8_t)offset);
    outb(detect_state.dma_address_port, (uint8_t)(offset >> 8));
    // The controller moves count + 1 bytes.
    outb((uint16_t)(detect_state.dma_address_port + 1), (uint8_t)count);
    outb((uint16_t)(detect_state.dma_address_port + 1), (uint8_t)(count >> 8));
    outb(DMA_SINGLE_MASK, c);
}

void unmask_irq_line() {
    uint16_t flags = irq_save();
    uint16_t port = detect_state.pic_mask_port;
    outb(port, (uint8_t)(inb(port) & ~detect_state.irq_mask_bit));
    irq_restore(flags);
}

// Line 2 stays open: on an AT it is the cascade that carries the whole
// second controller.
void mask_irq_line() {
    if (detect_state.irq == 2) return;
    uint16_t flags = irq_save();
    uint16_t port = detect_state.pic_mask_port;
    outb(port, (uint8_t)(inb(port) | detect_state.irq_mask_bit));
    irq_restore(flags);
}

int16_t probe_dma() {
    // Only channels 0 to 3 exist on this controller, and the test needs the
    // line of a successful interrupt test: without one it would hook and
    // finally mask whatever line was left, the timer included.
    if (detect_state.dma_channel < 0 || detect_state.dma_channel > 3 || detect_state.irq < 1 ||
        detect_state.irq > 15) {
        detect_state.dma_channel = -1;
        return -1;
    }
    dma_setup(detect_state.dma_channel);
    FarPtr old_vector = table_get_vector((uint8_t)detect_state.irq_vector);
    table_set_vector((uint8_t)detect_state.irq_vector, far_address_of(dma_probe_isr));
    unmask_irq_line();

    PhysicalAddress buffer = physical_address(own_segment(), (uint16_t)(uintptr_t)&dma_buffer);
    program_dma(buffer.offset, buffer.page, 0x0000, kDmaModeIntoMemory);

    dma_buffer = kUntouched;
    detect_state.dma_channel = (int16_t)(detect_state.dma_channel & ~kInterruptSeen);
    dsp_write(kDspTimeConstant);
    dsp_write(kTimeConstant);
    dsp_write(kDspInputByDma);
    dsp_write(0x00);  // length - 1 = 0: one byte, low byte first
    dsp_write(0x00);
    wait_ticks(4);

    mask_irq_line();
    table_set_vector((uint8_t)detect_state.irq_vector, old_vector);

    bool interrupt_seen = (detect_state.dma_channel & kInterruptSeen) != 0;
    detect_state.dma_channel = (int16_t)(detect_state.dma_channel & 0x00FF);
    outb(DMA_SINGLE_MASK, (uint8_t)(kDmaMaskOn | channel()));

    if (!interrupt_seen || dma_buffer == kUntouched) {
        detect_state.dma_channel = -1;
        (void)dsp_reset();  // ends a transfer the DSP may still be waiting for
    }
    return detect_state.dma_channel;
}
