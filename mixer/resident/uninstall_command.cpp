// The /U command: the copy started with /U asks the resident one to leave
// through the multiplex interrupt and says how it went. Transient, like the
// start-up (mixer/tam_mix.ld).
#include "mixer/resident/resident.h"
#include "runtime/resume.h"

namespace {

constexpr int16_t REQUEST_NOT_ANSWERED = 1;  // AL came back as sent
constexpr int16_t REQUEST_RESUMED = 2;       // the resident copy has ended

}  // namespace

int16_t request_uninstall() {
    return (int16_t)rt_int2f_resumable((uint16_t)((mux_id << 8) | 0x01), REQUEST_RESUMED);
}

void uninstall_command() {
    print_banner_block();
    put_line(" ");
    int16_t result = request_uninstall();
    if (result == REQUEST_NOT_ANSWERED) {
        // A copy that answers the installation check but left the request
        // as it was is in its pop-up.
        if (installation_check()) {
            put_line("ERROR: TAM-MIX is open and cannot be un-installed now.");
            put_line("Close the TAM-MIX window, then try again.");
            dos_exit(1);
        }
        put_line("TAM-MIX was not installed");
        dos_exit(0);
    }
    if (result == REQUEST_RESUMED) {
        put_line("TAM-MIX un-installed");
        dos_exit(0);
    }
    put_line("ERROR: TAM-MIX is not the last TSR.");
    put_line("Please un-install first all the TSRs loaded after TAM-MIX.");
    dos_exit(1);
}
