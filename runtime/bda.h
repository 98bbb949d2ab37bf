// The BIOS data area at 0040:0000: the BIOS keeps its state there, and the
// programs read a few words of it. Only the fields the programs use have
// names.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "runtime/far.h"

constexpr uint16_t BDA_SEGMENT = 0x0040;

struct BiosDataArea {
    uint16_t serial_ports[4];    // 00h
    uint16_t parallel_ports[3];  // 08h
    uint16_t extended_segment;   // 0Eh
    uint16_t equipment;          // 10h
    uint8_t reserved_12[5];      // 12h
    uint8_t shift_state;         // 17h: 1 right Shift, 2 left Shift, 4 Ctrl, 8 Alt...
    uint8_t reserved_18[0x31];   // 18h
    uint8_t video_mode;          // 49h
    uint16_t video_columns;      // 4Ah
    uint8_t reserved_4c[0x17];   // 4Ch
    uint16_t crtc_port;          // 63h: 3D4h colour, 3B4h monochrome
    uint8_t reserved_65[7];      // 65h
    uint32_t tick_count;         // 6Ch: timer ticks since midnight
} __attribute__((packed));
static_assert(offsetof(BiosDataArea, shift_state) == 0x17 && offsetof(BiosDataArea, video_mode) == 0x49 &&
                  offsetof(BiosDataArea, crtc_port) == 0x63 && offsetof(BiosDataArea, tick_count) == 0x6C,
              "the BIOS data area is laid out as the BIOS lays it out");

#ifdef TAM_DOS
inline uint16_t bda_crtc_port() { return far_read16(BDA_SEGMENT, offsetof(BiosDataArea, crtc_port)); }
// The low word of the tick count: enough to measure a few seconds.
inline uint16_t bda_ticks() { return far_read16(BDA_SEGMENT, offsetof(BiosDataArea, tick_count)); }
#endif
