#include "setup/flow/critical_error.h"

#include "runtime/dos.h"
#include "runtime/far.h"
#include "runtime/format.h"
#include "runtime/intstub.h"
#include "runtime/io.h"
#include "runtime/string.h"
#include "setup/flow/screens.h"
#include "setup/startup_file/dos_file.h"

namespace {

constexpr uint8_t AH_DEVICE_ERROR = 0x80;  // clear: a disk error, AL the drive
constexpr uint8_t AH_RETRY_ALLOWED = 0x10;
constexpr uint16_t DEVICE_NAME_OFFSET = 0x0A;  // in the device header
constexpr int DEVICE_NAME_LENGTH = 8;

constexpr uint8_t QUESTION_ROW = 12;  // the blank row under the error text
constexpr uint8_t QUESTION_COLUMN = 29;
constexpr const char* RETRY_QUESTION = " [R]e-try or [A]bort ";

struct ErrorText {
    uint8_t code;
    const char* text;
};
constexpr ErrorText error_texts[] = {
    {0x00, "write-protected."}, {0x02, "driver not ready."}, {0x0A, "write error."},
    {0x0B, "read error."},      {0x0C, "general error."},
};
constexpr const char* OTHER_ERROR = "access error.";

const char* error_text_of(uint8_t code) {
    for (const ErrorText& e : error_texts)
        if (e.code == code) return e.text;
    return OTHER_ERROR;
}

// DOS 3.1 brought the "fail" answer and the flags that say which answers
// are allowed.
bool dos_can_fail = true;

// Room for an 8-character device name, " - " and the longest text.
char error_line[40];
const char* error_box[3] = {"~Error", "", error_line};

}  // namespace

void critical_error_start() {
    const DosVersion v = dos_version();
    dos_can_fail = v.major > 3 || (v.major == 3 && v.minor >= 10);
}

const char* critical_error_text(char* buffer, uint16_t size, uint8_t ah, uint8_t al, uint8_t code,
                                const char* device_name) {
    uint16_t n;
    if (!(ah & AH_DEVICE_ERROR)) {
        n = rt_format(buffer, size, "Drive %c - ", (char)('A' + (al & 0x7F)));
    } else {
        char name[DEVICE_NAME_LENGTH + 1];
        int length = DEVICE_NAME_LENGTH;
        while (length > 0 && device_name[length - 1] == ' ') --length;
        memcpy(name, device_name, (size_t)length);
        name[length] = 0;
        n = rt_format(buffer, size, "%s - ", name);
    }
    rt_strlcpy(buffer + n, error_text_of(code), (uint16_t)(size - n));
    return buffer;
}

// DOS calls this in the middle of one of our own calls, on our stack. The
// error code is the low byte of DI; the high byte means nothing.
extern "C" int critical_error_body(IntFrame* f) {
    sti();  // the keyboard has to get through while we wait for the answer
    // Without "fail", "ignore" stands in for it and the call in progress is
    // marked as failed; "abort" would end the program without its exit.
    uint8_t action = dos_can_fail ? CRITICAL_FAIL : CRITICAL_IGNORE;

    char device_name[DEVICE_NAME_LENGTH];
    for (int i = 0; i < DEVICE_NAME_LENGTH; ++i)
        device_name[i] = (char)far_read8(f->bp, (uint16_t)(f->si + DEVICE_NAME_OFFSET + i));
    critical_error_text(error_line, sizeof error_line, f->ah, f->al, (uint8_t)f->di, device_name);

    // Before 3.1 DOS allows retry always and has no flag for it.
    const bool retry_allowed = !dos_can_fail || (f->ah & AH_RETRY_ALLOWED) != 0;
    clear_and_show_box(error_box, 3, !retry_allowed);
    if (retry_allowed) {
        screen_write(screen_pos(QUESTION_ROW, QUESTION_COLUMN), RETRY_QUESTION, ATTR_BOX);
        for (;;) {
            const char answer = rt_toupper((char)(read_key() & 0xFF));
            if (answer == 'R') {
                action = CRITICAL_RETRY;
                break;
            }
            if (answer == 'A') break;
        }
    }
    clear_work_area();
    if (action == CRITICAL_IGNORE) dos_file_call_ignored();
    f->al = action;
    return RT_IRET;
}

// Never passed on: DOS's own handler would print its prompt over our screen.
FarPtr prev_int24;
RT_INT_STUB(critical_error_handler, critical_error_body, prev_int24)
