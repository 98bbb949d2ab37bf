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
// One cell: the character in the low byte, the attribute in the high byte.
inline void video_write16(uint16_t offset, uint16_t value) {
    far_write16(text_page.seg, (uint16_t)(text_page.off + offset), value);
}
inline void video_copy_in(void* dst, uint16_t offset, uint16_t n) {
    far_copy_in(dst, text_page.seg, (uint16_t)(text_page.off + offset), n);
}
inline void video_copy_out(uint16_t offset, const void* src, uint16_t n) {
    far_copy_out(text_page.seg, (uint16_t)(text_page.off + offset), src, n);
}
// `count` cells of one character and attribute (the character in the low byte).
inline void video_fill_cells(uint16_t offset, uint16_t cell, uint16_t count) {
    far_fill16(text_page.seg, (uint16_t)(text_page.off + offset), cell, count);
}
#else
// The whole 64 KiB the text page's segment can address.
extern uint8_t host_video_memory[0x10000];
inline uint8_t video_read8(uint16_t offset) { return host_video_memory[(uint16_t)(text_page.off + offset)]; }
inline void video_write8(uint16_t offset, uint8_t value) {
    host_video_memory[(uint16_t)(text_page.off + offset)] = value;
}
inline void video_write16(uint16_t offset, uint16_t value) {
    video_write8(offset, (uint8_t)value);
    video_write8((uint16_t)(offset + 1), (uint8_t)(value >> 8));
}
inline void video_copy_in(void* dst, uint16_t offset, uint16_t n) {
    for (uint16_t i = 0; i < n; ++i) static_cast<uint8_t*>(dst)[i] = video_read8((uint16_t)(offset + i));
}
inline void video_copy_out(uint16_t offset, const void* src, uint16_t n) {
    for (uint16_t i = 0; i < n; ++i)
        video_write8((uint16_t)(offset + i), static_cast<const uint8_t*>(src)[i]);
}
inline void video_fill_cells(uint16_t offset, uint16_t cell, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i) video_write16((uint16_t)(offset + 2 * i), cell);
}
#endif
