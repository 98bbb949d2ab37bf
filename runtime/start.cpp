// Start-up, after the processor check and the BSS clear in crt0.S: the
// command tail split into arguments, then the program's dos_main. Used once,
// so a resident program need not keep it (see mixer/tam_mix.ld).
#include "runtime/args.h"
#include "runtime/dos.h"
#include "runtime/far.h"

extern "C" {
uint32_t rt_initial_sp;
extern uint16_t rt_seg;

[[noreturn]] void rt_start_c() {
    static char arg_text[128];
    static char* argv[kMaxArgs + 1];
    uint8_t len = far_read8(rt_seg, 0x80);
    char tail[128];
    far_copy_in(tail, rt_seg, 0x81, len > 127 ? 127 : len);
    int argc = split_args(tail, len > 127 ? 127 : len, arg_text, argv);
    dos_exit((uint8_t)dos_main(argc, argv));
}
}
