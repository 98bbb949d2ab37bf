// The values the detectors derive from a line, a channel and an address.
#include <gtest/gtest.h>

#include "setup/detect/detect.h"

namespace {

struct LineCase {
    int16_t line;
    uint16_t vector;
    uint16_t mask_port;
    uint8_t mask_bit;
};

TEST(DetectState, InterruptLineGivesVectorAndMask) {
    const LineCase cases[] = {
        {0, 0x08, 0x21, 0x01}, {2, 0x0A, 0x21, 0x04},  {5, 0x0D, 0x21, 0x20},  {7, 0x0F, 0x21, 0x80},
        {8, 0x70, 0xA1, 0x01}, {10, 0x72, 0xA1, 0x04}, {15, 0x77, 0xA1, 0x80},
    };
    for (const LineCase& c : cases) {
        irq_setup(c.line);
        EXPECT_EQ(detect_state.irq, c.line);
        EXPECT_EQ(detect_state.irq_vector, c.vector) << "line " << c.line;
        EXPECT_EQ(detect_state.pic_mask_port, c.mask_port) << "line " << c.line;
        EXPECT_EQ(detect_state.irq_mask_bit, c.mask_bit) << "line " << c.line;
    }
}

struct ChannelCase {
    int16_t channel;
    uint16_t address_port;
    uint8_t page_port;
};

TEST(DetectState, DmaChannelGivesItsPorts) {
    // The address port is twice the channel number, but the page ports follow no such order, so no
    // formula can replace the table: channel 1 has 83h and channel 2 has 81h.
    const ChannelCase cases[] = {{0, 0x00, 0x87}, {1, 0x02, 0x83}, {2, 0x04, 0x81}, {3, 0x06, 0x82}};
    for (const ChannelCase& c : cases) {
        dma_setup(c.channel);
        EXPECT_EQ(detect_state.dma_channel, c.channel);
        EXPECT_EQ(detect_state.dma_address_port, c.address_port) << "channel " << c.channel;
        EXPECT_EQ(detect_state.dma_page_port, c.page_port) << "channel " << c.channel;
    }
}

struct AddressCase {
    uint16_t segment, offset;
    uint8_t page;
    uint16_t low;
};

TEST(DetectState, PhysicalAddressSplitsIntoPageAndOffset) {
    // The linear address is segment * 16 + offset; its low 16 bits are the offset and the four
    // bits above them the page. 12340h + 5678h = 179B8h gives page 1, offset 79B8h.
    const AddressCase cases[] = {
        {0x0000, 0x0000, 0x0, 0x0000}, {0x1234, 0x5678, 0x1, 0x79B8},
        {0x1FFF, 0x0010, 0x2, 0x0000},                                 // the sum carries into the page
        {0xF000, 0xFFFF, 0xF, 0xFFFF}, {0xFFFF, 0x0010, 0x0, 0x0000},  // wraps past 1 MiB
    };
    for (const AddressCase& c : cases) {
        PhysicalAddress a = physical_address(c.segment, c.offset);
        EXPECT_EQ(a.page, c.page) << std::hex << c.segment << ":" << c.offset;
        EXPECT_EQ(a.offset, c.low) << std::hex << c.segment << ":" << c.offset;
    }
}

}  // namespace
