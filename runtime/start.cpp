// Start-up, after the processor check and the BSS clear in crt0.S: the
// command tail split into arguments, then the program's dos_main. Used once,
// so a resident program need not keep it (see mixer/tam_mix.ld).
#include "runtime/args.h"
#include "runtime/dos.h"
#include "runtime/psp.h"

extern "C" {
uint32_t rt_initial_sp;
extern uint16_t rt_seg;

[[noreturn]] void rt_start_c() {
    static char arg_text[128];
    static char* argv[kMaxArgs + 1];
    uint8_t len = psp_tail_length(rt_seg);
    if (len > sizeof(Psp::tail)) len = sizeof(Psp::tail);
    char tail[sizeof(Psp::tail)];
    psp_copy_tail(rt_seg, tail, len);
    int argc = split_args(tail, len, arg_text, argv);
    dos_exit((uint8_t)dos_main(argc, argv));
}
}
