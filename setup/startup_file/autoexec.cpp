#include "setup/startup_file/autoexec.h"

#include "runtime/heap.h"
#include "runtime/string.h"
#include "setup/startup_file/dos_file.h"
#include "setup/startup_file/env_line.h"
#include "setup/startup_file/text_mode.h"

namespace {

constexpr uint16_t READ_CHUNK = 16384;

// Always the file in the root of the current drive.
constexpr const char* AUTOEXEC_PATH = "\\AUTOEXEC.BAT";

// Writes the text, each LF as CR LF. A write that stores less than it was
// given (a full disk) is a failure.
bool write_text(uint16_t handle, const char* text) {
    static char chunk[1024];
    const uint16_t len = rt_strlen(text);
    uint16_t pos = 0;
    while (pos < len) {
        const uint16_t n = text_write_expand(text, &pos, len, chunk, sizeof chunk);
        uint16_t done = 0;
        if (!dos_write(handle, chunk, n, &done) || done != n) return false;
    }
    return true;
}

// A call whose device error was answered "ignore" (DOS before 3.1) counts
// as failed, yet DOS may have carried it out; only the disk can tell.
bool ignored() { return dos_file_error == DOS_ERROR_IGNORED; }

// Only DOS saying there is no such file counts, not a call that failed.
bool file_gone(const char* path) {
    uint8_t attributes;
    return !dos_get_attributes(path, &attributes) && dos_file_error == DOS_FILE_NOT_FOUND;
}

// Renames the backup to the start-up file's name again, with the file's
// old attributes. After an ignored rename DOS went on as if it had worked:
// the file counts as back unless DOS says there is none of that name.
int put_back(const char* backup, const char* path, uint8_t attributes) {
    if (!dos_rename(backup, path) && !(ignored() && !file_gone(path))) return SAVE_FAILED_IN_BACKUP;
    dos_set_attributes(path, attributes);
    return SAVE_FAILED;
}

}  // namespace

const char* autoexec_path() { return AUTOEXEC_PATH; }

int load_text_file(const char* path, TextBuffer& text) {
    uint16_t handle;
    if (!dos_open(path, OPEN_READ, &handle)) {
        // Only a file that is not there may be created afresh; any other
        // failure (no access, no handle, a device error) leaves it alone.
        return dos_file_error == DOS_FILE_NOT_FOUND ? LOAD_NO_FILE : LOAD_FAILED;
    }

    uint32_t length = 0, start = 0;
    if (!dos_seek(handle, 2, 0, &length) || !dos_seek(handle, 0, 0, &start)) {
        dos_close(handle);
        return LOAD_FAILED;
    }
    if (length > MAX_TEXT_FILE) {
        dos_close(handle);
        return LOAD_NO_MEMORY;
    }
    char* buffer = (char*)rt_alloc((uint16_t)(length + 1));
    if (!buffer) {
        dos_close(handle);
        return LOAD_NO_MEMORY;
    }

    TextReadState state{false, false, false};
    uint16_t out = 0;
    uint32_t raw = 0;  // bytes read from the file so far
    while (!state.ended) {
        uint32_t left = length - raw;
        uint16_t want = left < READ_CHUNK ? (uint16_t)left : READ_CHUNK;
        uint16_t got = 0;
        if (!dos_read(handle, buffer + out, want, &got) || got > want) {
            dos_close(handle);
            rt_free(buffer);
            return LOAD_FAILED;
        }
        if (got == 0) break;
        raw += got;
        out = text_read_convert(buffer, out, got, state);
    }
    dos_close(handle);
    buffer[out] = 0;

    if (state.has_nul) {
        // The text ends at its first zero byte: editing it would lose
        // everything after that.
        rt_free(buffer);
        return LOAD_NOT_TEXT;
    }
    text.text = buffer;
    return LOAD_OK;
}

int save_text_file(const char* path, TextBuffer& text) {
    char backup[MAX_PATH + 4];
    // The old file becomes the backup before the new one is written, so
    // that it can be put back if the new one cannot be completed.
    uint8_t attributes = 0;
    bool backed_up = false;
    if (dos_get_attributes(path, &attributes)) {
        if (!backup_name(path, backup, sizeof backup)) return SAVE_FAILED;
        dos_set_attributes(path, (uint8_t)(attributes & ~FILE_READ_ONLY));
        uint8_t old_backup;
        if (dos_get_attributes(backup, &old_backup))
            dos_set_attributes(backup, (uint8_t)(old_backup & ~FILE_READ_ONLY));
        dos_delete(backup);
        backed_up = dos_rename(path, backup);
        if (!backed_up) {
            // The user gave up on the rename, but DOS went on with it.
            if (ignored() && file_gone(path)) return put_back(backup, path, attributes);
            // Writing now would overwrite the only copy.
            dos_set_attributes(path, attributes);
            return SAVE_FAILED;
        }
    } else if (dos_file_error != DOS_FILE_NOT_FOUND) {
        // Whether the file is there is not known (a device error): writing
        // now could replace it with no backup made.
        return SAVE_FAILED;
    }

    uint16_t handle;
    bool created = dos_create(path, 0, &handle);
    const bool maybe_created = !created && ignored();
    bool written = false;
    if (created) {
        // Created and closed at once: closing makes DOS write the new,
        // empty entry (normal attributes) to the disk before any of the
        // text is written; the text then goes through an ordinary
        // read-write open of that file.
        dos_close(handle);
        if (dos_open(path, OPEN_READ_WRITE, &handle)) {
            written = write_text(handle, text.text ? text.text : "");
            if (!dos_close(handle)) written = false;
            release_text(text);
        }
    }
    if (written) return SAVE_OK;

    // Put the old file back in place.
    if (created || maybe_created) dos_delete(path);
    if (!backed_up) return SAVE_FAILED;
    return put_back(backup, path, attributes);
}

AutoexecEdit edit_autoexec(const char* path, uint16_t port, int16_t irq, int16_t dma, TextBuffer& text,
                           char* shown) {
    int status = load_text_file(path, text);
    if (status == LOAD_NO_FILE) {
        uint16_t handle;
        if (dos_create(path, FILE_ARCHIVE, &handle)) dos_close(handle);
        status = load_text_file(path, text);
    }
    if (status != LOAD_OK) return status == LOAD_NO_MEMORY ? AutoexecEdit::no_memory : AutoexecEdit::not_read;

    AutoexecEdit result = AutoexecEdit::value_changed;
    format_env_value(shown, AUTOEXEC_SHOWN_SIZE, port, irq, dma);
    int edit =
        set_line_value(text, ENV_LINE_PATTERN, nullptr, shown, ValueWhere::AfterPattern, ValueWhich::Last);
    if (edit == TEXT_NOT_FOUND) {
        format_env_line(shown, AUTOEXEC_SHOWN_SIZE, port, irq, dma);
        edit = insert_line(text, shown, nullptr, InsertPlace::AtStart);
        shown[rt_strlen(shown) - 1] = 0;  // shown without its line feed
        result = AutoexecEdit::line_added;
    }
    if (edit != TEXT_OK) {
        // Not enough memory for the edit: saving the text unchanged would
        // only pretend the settings were recorded.
        release_text(text);
        return AutoexecEdit::no_memory;
    }
    return result;
}
