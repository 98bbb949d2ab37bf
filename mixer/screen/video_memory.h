// Byte access to the text page. On DOS this is video memory at text_page;
// in the native tests it is a plain buffer standing in for it.
#pragma once
#include <stdint.h>

#include "runtime/far.h"

// First cell of the text screen: B800h:0000h colour, B000h:0000h monochrome.
extern FarPtr text_page;

#ifdef TAM_DOS
inline uint8_t video_read8(uint16_t offset) {
    return far_read8(text_page.seg, (uint16_t)(text_page.off + offset));
}
inline void video_write8(uint16_t offset, uint8_t value) {
    far_write8(text_page.seg, (uint16_t)(text_page.off + offset), value);
}
#else
// The whole 64 KiB the text page's segment can address.
extern uint8_t host_video_memory[0x10000];
inline uint8_t video_read8(uint16_t offset) { return host_video_memory[(uint16_t)(text_page.off + offset)]; }
inline void video_write8(uint16_t offset, uint8_t value) {
    host_video_memory[(uint16_t)(text_page.off + offset)] = value;
}
#endif
