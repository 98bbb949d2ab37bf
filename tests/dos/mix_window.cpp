// Opens the pop-up window once, as the hot key would, and returns to DOS
// when it is closed.
#include "mixer/popup/main_window.h"
#include "runtime/dos.h"

int dos_main(int, char**) {
    main_window();
    return 0;
}
