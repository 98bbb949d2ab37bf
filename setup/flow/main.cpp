// TAM-SET takes no arguments: the whole program is its dialogue.
#include "runtime/dos.h"
#include "setup/flow/setup_flow.h"

int dos_main(int, char**) { return setup_main(); }
