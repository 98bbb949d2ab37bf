#include "runtime/dos.h"

int dos_main(int, char**) {
    put_line("TAM-SET");
    return 0;
}
