#include "runtime/dos.h"

int dos_main(int, char**) {
    put_line(" ");
    put_line("TAMBREL PRO Mixer Control   Version 1.00  ");
    put_line(" ");
    return 0;
}
