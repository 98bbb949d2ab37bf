// EMUKEYS: reads keys through the BIOS the way the pop-up does, with a
// keyboard hook in front of the BIOS handler. For each of the keys given on
// the command line as a count (default 4) it prints the key word of INT 16h
// function 10h, the shift state of function 02h, and the scan code bytes the
// hook saw at port 60h since the last key.
#include "runtime/dos.h"
#include "runtime/format.h"
#include "runtime/intstub.h"
#include "runtime/io.h"
#include "runtime/regs.h"
#include "runtime/vectors.h"

FarPtr keys_prev_int09;
volatile uint8_t keys_seen[16];
volatile uint16_t keys_seen_count;

extern "C" int keys_int09_body(IntFrame*) {
    // Look at the byte, then let the BIOS have it: both read the same one.
    uint8_t code = inb(0x60);
    if (keys_seen_count < sizeof keys_seen) keys_seen[keys_seen_count] = code;
    keys_seen_count = (uint16_t)(keys_seen_count + 1);
    return RT_CHAIN;
}
RT_INT_STUB(keys_int09, keys_int09_body, keys_prev_int09)

int dos_main(int argc, char** argv) {
    int count = 4;
    if (argc > 1 && argv[1][0] >= '1' && argv[1][0] <= '9') count = argv[1][0] - '0';
    keys_prev_int09 = dos_get_vector(0x09);
    dos_set_vector(0x09, far_address_of(keys_int09));
    put_line("ready");
    for (int i = 0; i < count; ++i) {
        Regs r = regs_init();
        r.ah = 0x10;
        intcall(0x16, &r, &r);
        uint16_t key = r.ax;
        r = regs_init();
        r.ah = 0x02;
        intcall(0x16, &r, &r);
        uint8_t shift = r.al;
        char line[96];
        uint16_t n =
            rt_format(line, sizeof line, "key %04X shift %02X bytes", (unsigned)key, (unsigned)shift);
        asm volatile("cli");
        uint16_t seen = keys_seen_count;
        for (uint16_t j = 0; j < seen && j < sizeof keys_seen && n < 90; ++j)
            n = (uint16_t)(n +
                           rt_format(line + n, (uint16_t)(sizeof line - n), " %02X", (unsigned)keys_seen[j]));
        keys_seen_count = 0;
        asm volatile("sti");
        put_line(line);
    }
    dos_set_vector(0x09, keys_prev_int09);
    return 0;
}
