// Records the card's settings as the TAMBREL line of \AUTOEXEC.BAT, keeping
// the old file as AUTOEXEC.B~K.
//
// The file is the user's: whatever goes wrong, the run ends either with the
// new file complete or with the old one back in place as AUTOEXEC.BAT, and
// every failure is shown in a box.
#pragma once
#include <stdint.h>

#include "setup/startup_file/text_buffer.h"

// load_text_file results.
constexpr int LOAD_OK = 0;
constexpr int LOAD_NO_FILE = -1;    // the file does not exist
constexpr int LOAD_NO_MEMORY = -2;  // also for a file of 65535 bytes or more
constexpr int LOAD_FAILED = 1;      // it exists but cannot be opened or read
constexpr int LOAD_NOT_TEXT = 2;    // it holds a zero byte, which the text cannot keep

// save_text_file results.
constexpr int SAVE_OK = 0;                // written, the old file is the backup
constexpr int SAVE_FAILED = 1;            // not written; AUTOEXEC.BAT is the old file
constexpr int SAVE_FAILED_IN_BACKUP = 2;  // not written; the old file could only be kept as the backup

// The largest text a file may hold: its length and the terminating zero
// must fit in one heap block.
constexpr uint16_t MAX_TEXT_FILE = 0xFFFE;

const char* autoexec_path();

// Reads the whole file as DOS text (CR LF becomes LF, Ctrl-Z ends the text)
// into a new TextBuffer owned by the caller (on LOAD_OK only).
int load_text_file(const char* path, TextBuffer& text);

// Keeps the old file under the backup name and writes the text, each LF as
// CR LF. Once the new file is open the text is consumed: the buffer is freed
// and `text` is empty afterwards.
int save_text_file(const char* path, TextBuffer& text);

// Puts the settings of detect_state into the start-up file, telling the user
// in boxes what it does. 0 when the file was written completely.
int update_autoexec();
