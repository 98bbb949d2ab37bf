// Port I/O and the interrupt flag.
#pragma once
#include <stdint.h>

inline uint8_t inb(uint16_t port) {
    uint8_t v;
    asm volatile("inb %1, %0" : "=a"(v) : "Nd"(port));
    return v;
}
inline void outb(uint16_t port, uint8_t v) { asm volatile("outb %0, %1" : : "a"(v), "Nd"(port)); }

// A few bus cycles between a chip's index write and its data access.
inline void io_pause(uint8_t nops) {
    while (nops--) asm volatile("nop");
}

inline void cli() { asm volatile("cli" ::: "memory"); }
inline void sti() { asm volatile("sti" ::: "memory"); }

// Saves the flags and disables interrupts; irq_restore puts IF back as it was.
inline uint16_t irq_save() {
    uint16_t f;
    asm volatile("pushfw; popw %0; cli" : "=r"(f) : : "memory");
    return f;
}
inline void irq_restore(uint16_t f) { asm volatile("pushw %0; popfw" : : "r"(f) : "memory", "cc"); }
inline bool irq_enabled() {
    uint16_t f;
    asm volatile("pushfw; popw %0" : "=r"(f));
    return (f & 0x0200) != 0;
}

// Our own segment (CS = DS = ES = SS in the tiny model).
inline uint16_t own_segment() {
    uint16_t s;
    asm("movw %%cs, %0" : "=r"(s));
    return s;
}
