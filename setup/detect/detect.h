// Hardware detection of TAM-SET: the card's base I/O address, its interrupt
// line and its DMA channel. The three detectors talk to each other only
// through the one DetectState record: the caller puts the candidate into it,
// the detector leaves the value found (or its failure value) there.
//
//   detect_state.base_port = 0x240;  probe_port()  -> 4 (DSP) + 2 (FM), or 0
//   detect_state.irq = 7;            probe_irq()   -> 7, or 0
//   detect_state.dma_channel = 1;    probe_dma()   -> 1, or -1
//
// probe_dma uses the line and vector of the last successful probe_irq.
#pragma once
#include <stdint.h>

#include "runtime/far.h"

struct DetectState {
    uint16_t base_port;            // base I/O address under test or found
    volatile int16_t irq;          // line; -n while the interrupt test waits; 0 = failed
    volatile int16_t dma_channel;  // channel; bit 15 = interrupt seen during the test; -1 = failed
    uint16_t irq_vector;           // vector of `irq`
    uint16_t pic_mask_port;        // mask register of the controller serving `irq`
    uint8_t irq_mask_bit;          // bit of `irq` in that register
    uint8_t saved_pic_mask;        // mask register as it was before the interrupt test
    uint16_t dma_address_port;     // address register of the channel; count is the next port
    uint8_t dma_page_port;         // page register of the channel
    uint16_t fm_index_delay;       // busy-loop iterations after an FM index write
    uint16_t fm_data_delay;        // busy-loop iterations after an FM data write
};

extern DetectState detect_state;

// Card ports, relative to base_port.
constexpr uint16_t DSP_RESET_PORT = 0x06;
constexpr uint16_t FM_INDEX_PORT = 0x08;  // read: FM status
constexpr uint16_t FM_DATA_PORT = 0x09;
constexpr uint16_t DSP_READ_PORT = 0x0A;
constexpr uint16_t DSP_WRITE_PORT = 0x0C;   // read: write status, bit 7 = busy
constexpr uint16_t DSP_STATUS_PORT = 0x0E;  // bit 7 = byte waiting; reading acknowledges the interrupt

// The interrupt controllers: the master serves lines 0-7, the slave 8-15.
constexpr uint16_t PIC_MASTER_COMMAND = 0x20;
constexpr uint16_t PIC_MASTER_MASK = 0x21;
constexpr uint16_t PIC_SLAVE_COMMAND = 0xA0;
constexpr uint16_t PIC_SLAVE_MASK = 0xA1;
constexpr uint8_t PIC_END_OF_INTERRUPT = 0x20;
// The mask register of the controller serving line n.
constexpr uint16_t pic_mask_port_of(int16_t n) { return (n & 8) ? PIC_SLAVE_MASK : PIC_MASTER_MASK; }

// DSP and FM access; every wait is bounded.
bool dsp_reset();
bool dsp_read_timed(uint8_t* byte);
bool dsp_write_timed(uint8_t byte);
void dsp_write(uint8_t byte);
void fm_write(uint8_t reg, uint8_t value);
bool fm_status_wait(uint8_t expected);

// Base I/O address test at base_port: 4 when the DSP identified itself,
// plus 2 when the FM timer test passed.
uint16_t probe_port();

// Interrupt test. irq_setup derives the vector, mask port and mask bit that
// both interrupt tests then use.
void irq_setup(int16_t n);
// The end of interrupt for the line under test, from its test handler.
void acknowledge_irq_line();
int16_t probe_irq();
extern "C" void irq_probe_isr();
void wait_ticks(int16_t n);

// DMA test.
struct PhysicalAddress {
    uint8_t page;     // bits 19 to 16
    uint16_t offset;  // bits 15 to 0
};
void dma_setup(int16_t c);
PhysicalAddress physical_address(uint16_t segment, uint16_t offset);
void program_dma(uint16_t offset, uint8_t page, uint16_t count, uint8_t mode);
int16_t probe_dma();
extern "C" void dma_probe_isr();
void unmask_irq_line();
void mask_irq_line();
