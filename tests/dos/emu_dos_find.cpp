// EMUFIND: lists a directory with find first / find next. With "/P" it
// asks the resident EMUTSR, after the first entry, to run a search of its
// own, as a pop-up might in the middle of ours; our search must go on
// where it was.
#include "runtime/dos.h"
#include "runtime/regs.h"
#include "runtime/string.h"

uint8_t find_dta[128];
char find_pattern[80] = "*.*";

int dos_main(int argc, char** argv) {
    bool popup = false;
    for (int i = 0; i < argc; ++i) {
        if (argv[i][0] == '/' && (argv[i][1] == 'P' || argv[i][1] == 'p'))
            popup = true;
        else
            rt_strlcpy(find_pattern, argv[i], sizeof find_pattern);
    }
    Regs r = regs_init();
    r.ah = 0x1A;
    r.dx = (uint16_t)(uintptr_t)find_dta;
    intcall(0x21, &r, &r);
    r = regs_init();
    r.ah = 0x4E;
    r.cx = 0x10;
    r.dx = (uint16_t)(uintptr_t)find_pattern;
    intcall(0x21, &r, &r);
    if (r.carry()) {
        put_linef("no match, error %d", (int)r.ax);
        return 1;
    }
    bool first = true;
    while (!r.carry()) {
        const char* name = (const char*)find_dta + 0x1E;
        put_linef("%s%s", name, (find_dta[0x15] & 0x10) ? " <DIR>" : "");
        if (first && popup) {
            Regs m = regs_init();
            m.ax = 0xD002;
            intcall(0x2F, &m, &m);
        }
        first = false;
        r = regs_init();
        r.ah = 0x4F;
        intcall(0x21, &r, &r);
    }
    put_linef("end, error %d", (int)r.ax);
    return 0;
}
