// Records the card's settings as the TAMBREL line of \AUTOEXEC.BAT, keeping
// the old file as AUTOEXEC.B~K.
//
// The file is the user's: whatever goes wrong, the run ends either with the
// new file complete or with the old one back in place as AUTOEXEC.BAT; every
// result is returned for the caller to show (setup/flow/record_settings.h).
#pragma once
#include <stdint.h>

#include "setup/startup_file/env_line.h"
#include "setup/startup_file/text_buffer.h"

// load_text_file results.
constexpr int LOAD_OK = 0;
constexpr int LOAD_NO_FILE = -1;    // the file does not exist
constexpr int LOAD_NO_MEMORY = -2;  // DOS has not the memory to hold it
constexpr int LOAD_FAILED = 1;      // it exists but cannot be opened or read
constexpr int LOAD_NOT_TEXT = 2;    // it holds a zero byte, which the text cannot keep
constexpr int LOAD_TOO_LARGE = 3;   // 65535 bytes or more

// save_text_file results.
constexpr int SAVE_OK = 0;                // written, the old file is the backup
constexpr int SAVE_FAILED = 1;            // not written; AUTOEXEC.BAT is the old file (or none, as before)
constexpr int SAVE_FAILED_IN_BACKUP = 2;  // not written; the old file could only be kept as the backup

constexpr uint16_t MAX_PATH = 80;  // 79 characters and the zero

// The largest file the editor reads.
constexpr uint16_t MAX_TEXT_FILE = 0xFFFE;

const char* autoexec_path();

// Reads the whole file as DOS text (CR LF becomes LF, Ctrl-Z ends the text)
// into a new TextBuffer owned by the caller (on LOAD_OK only).
int load_text_file(const char* path, TextBuffer& text);

constexpr uint16_t SAVE_NAME_SIZE = MAX_PATH + 4;

// Where a save left files it made beside the start-up file, for the caller
// to tell.
struct SaveLeft {
    bool older_aside;  // the older backup stays under `spare`
    bool new_left;     // the new text stays under `temporary` (complete: `new_complete`)
    bool new_complete;
    char spare[SAVE_NAME_SIZE];
    char temporary[SAVE_NAME_SIZE];
};

// Writes the text, each LF as CR LF, to a file of a temporary name beside
// `path`; only once that file is complete does the old file become the
// backup and the new one take its name. A save that fails leaves `path`
// and the backup as they were (or, failing in between, the old file as
// the backup: SAVE_FAILED_IN_BACKUP). The text is released. Files the save
// makes get names no file has (numbered_name), so it never writes over a
// file of someone else's, and a file an earlier save left is no obstacle.
// With no file at `path`, an older backup stays as it is; without one the
// backup is an empty file, the old file's state.
int save_text_file(const char* path, TextBuffer& text, SaveLeft& left);

// What edit_autoexec did.
enum class AutoexecEdit {
    not_read,        // the file could not be read
    not_text,        // it holds a NUL byte
    too_large,       // it has 65535 bytes or more
    no_memory_read,  // DOS has not the memory to hold it
    no_memory,       // no room for the edit; nothing is to be saved
    line_added,      // no TAMBREL line was there: one was put at the start
    value_changed,   // the last TAMBREL line has the new value
};

constexpr uint16_t AUTOEXEC_SHOWN_SIZE = ENV_LINE_SIZE;
static_assert(ENV_VALUE_SIZE <= AUTOEXEC_SHOWN_SIZE);

// Reads the start-up file at `path` (an empty text when there is none)
// into `text` and puts the settings into its TAMBREL line. `shown` (of
// AUTOEXEC_SHOWN_SIZE) gets the line added, without its line feed, or the
// value set. Shows nothing: the caller tells the user, then saves the text
// (line_added, value_changed; `text` is empty otherwise).
AutoexecEdit edit_autoexec(const char* path, uint16_t port, int16_t irq, int16_t dma, TextBuffer& text,
                           char* shown);
