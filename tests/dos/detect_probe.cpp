// DETPROBE: runs the hardware detectors of TAM-SET from the command line and
// prints what each one found, with the state around it that the tests check:
// whether the vector table came back unchanged, both interrupt controller
// masks before and after, and the interrupt flag on return.
//
//   DETPROBE P220 I7 D1     probe_port at 220h, probe_irq on line 7, probe_dma on channel 1
//   DETPROBE P220 C7        probe_irq on line 7 entered with interrupts disabled
//   DETPROBE M3DB8 P220 I5  first sets the masks: slave (A1h) 3Dh, master (21h) B8h
//
// Each probe prints one line; exit status 0, or 2 for an argument it
// does not understand.
#include "runtime/dos.h"
#include "runtime/far.h"
#include "runtime/io.h"
#include "runtime/string.h"
#include "setup/detect/detect.h"

namespace {

uint8_t vector_table[1024];

void save_table() { far_copy_in(vector_table, 0, 0, sizeof vector_table); }

bool table_kept() {
    for (uint16_t i = 0; i < sizeof vector_table; ++i)
        if (far_read8(0, i) != vector_table[i]) return false;
    return true;
}

bool parse_number(const char* s, uint16_t base, uint16_t* out) {
    uint16_t v = 0;
    if (!*s) return false;
    for (; *s; ++s) {
        uint16_t d;
        if (*s >= '0' && *s <= '9')
            d = (uint16_t)(*s - '0');
        else if (base == 16 && *s >= 'A' && *s <= 'F')
            d = (uint16_t)(*s - 'A' + 10);
        else if (base == 16 && *s >= 'a' && *s <= 'f')
            d = (uint16_t)(*s - 'a' + 10);
        else
            return false;
        v = (uint16_t)(v * base + d);
    }
    *out = v;
    return true;
}

struct Around {
    uint8_t master_before, slave_before;
};

Around before() {
    save_table();
    return Around{inb(0x21), inb(0xA1)};
}

void report(const char* what, uint16_t value, int16_t result, Around a) {
    put_linef("%s=%d result=%d vector=%02X table=%s pic=%02X,%02X->%02X,%02X if=%s", what, value, result,
              detect_state.irq_vector, table_kept() ? "kept" : "changed", a.master_before, a.slave_before,
              inb(0x21), inb(0xA1), irq_enabled() ? "on" : "off");
}

}  // namespace

int dos_main(int argc, char** argv) {
    for (int i = 0; i < argc; ++i) {
        const char* arg = argv[i];
        char kind = rt_toupper(arg[0]);
        uint16_t value;
        if (!parse_number(arg + 1, (kind == 'P' || kind == 'M') ? 16 : 10, &value)) kind = '?';
        switch (kind) {
        case 'P': {
            detect_state.base_port = value;
            Around a = before();
            uint16_t result = probe_port();
            put_linef("port=%03X result=%d table=%s pic=%02X,%02X->%02X,%02X", value, result,
                      table_kept() ? "kept" : "changed", a.master_before, a.slave_before, inb(0x21),
                      inb(0xA1));
            break;
        }
        case 'M':
            outb(0xA1, (uint8_t)(value >> 8));
            outb(0x21, (uint8_t)value);
            break;
        case 'I':
        case 'C': {
            detect_state.irq = (int16_t)value;
            Around a = before();
            if (kind == 'C') cli();
            int16_t result = probe_irq();
            report(kind == 'C' ? "irqcli" : "irq", value, result, a);
            sti();
            break;
        }
        case 'D': {
            detect_state.dma_channel = (int16_t)value;
            Around a = before();
            int16_t result = probe_dma();
            report("dma", value, result, a);
            break;
        }
        default:
            put_linef("unknown argument %s", arg);
            return 2;
        }
    }
    return 0;
}
