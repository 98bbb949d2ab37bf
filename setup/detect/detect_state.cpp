// The one detection state of the program and the values derived from the
// line and channel under test. Nothing here touches the hardware, so it is
// built for the host tests as well.
#include "setup/detect/detect.h"

DetectState detect_state = {
    .base_port = 0x220,
    .irq = 0,
    .dma_channel = 1,
    .irq_vector = 0,
    .pic_mask_port = PIC_MASTER_MASK,
    .irq_mask_bit = 0,
    .saved_pic_mask = 0,
    .dma_address_port = 2,
    .dma_page_port = 0x83,
    .fm_index_delay = 100,
    .fm_data_delay = 600,
};

namespace {

// Page register of each DMA channel; the PC's page ports are not in order.
constexpr uint8_t kDmaPagePorts[4] = {0x87, 0x83, 0x81, 0x82};

}  // namespace

void irq_setup(int16_t n) {
    detect_state.irq = n;
    detect_state.irq_mask_bit = (uint8_t)(1u << (n & 7));
    uint16_t vector = (uint16_t)((n & 0x0F) + 8);
    if (vector >= 0x10) vector = (uint16_t)(vector + 0x60);
    detect_state.irq_vector = vector;
    detect_state.pic_mask_port = pic_mask_port_of(n);
}

void dma_setup(int16_t c) {
    detect_state.dma_channel = c;
    detect_state.dma_address_port = (uint16_t)((c & 3) * 2);
    detect_state.dma_page_port = kDmaPagePorts[c & 3];
}

PhysicalAddress physical_address(uint16_t segment, uint16_t offset) {
    uint32_t linear = ((uint32_t)segment << 4) + offset;
    return PhysicalAddress{(uint8_t)((linear >> 16) & 0x0F), (uint16_t)linear};
}
