#include "setup/startup_file/autoexec.h"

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
bool write_text(uint16_t handle, const TextBuffer& text) {
    static char chunk[1024];
    const uint32_t len = text_held(text) ? text.length : 0;
    uint32_t pos = 0;
    while (pos < len) {
        const uint16_t n = text_write_expand(text.block, &pos, len, chunk, sizeof chunk);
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

// Clears the read-only bit of a file that has it. False when the call
// failed; an ignored call that DOS carried out all the same is undone, and
// counts as failed too: the user chose to give up.
bool clear_read_only(const char* path, uint8_t attributes) {
    if (!(attributes & FILE_READ_ONLY)) return true;
    const uint8_t wanted = (uint8_t)(attributes & ~FILE_READ_ONLY);
    if (dos_set_attributes(path, wanted)) return true;
    uint8_t now;
    if (ignored() && dos_get_attributes(path, &now) && now == wanted) dos_set_attributes(path, attributes);
    return false;
}

// Gives a file whose read-only bit was cleared its attributes back.
void restore_read_only(const char* path, uint8_t attributes) {
    if (attributes & FILE_READ_ONLY) dos_set_attributes(path, attributes);
}

// Renames the backup to the start-up file's name again, with the file's
// old attributes. After an ignored rename DOS went on as if it had worked:
// the file counts as back unless DOS says there is none of that name.
int put_back(const char* backup, const char* path, uint8_t attributes) {
    if (!dos_rename(backup, path) && !(ignored() && !file_gone(path))) return SAVE_FAILED_IN_BACKUP;
    restore_read_only(path, attributes);
    return SAVE_FAILED;
}

// An older backup stays on the disk under a spare name until the new file
// is complete, so that a save that fails can give it its name back.
struct OlderBackup {
    bool moved;
    uint8_t attributes;
};

// SAVE_OK when there is none or it was moved aside; otherwise (whether
// there is one is not known, or the spare name is taken) the save must not
// go on to replace it. An ignored rename that DOS carried out all the same
// is undone.
int move_older_aside(const char* backup, const char* spare, OlderBackup& older) {
    older.moved = false;
    if (!dos_get_attributes(backup, &older.attributes))
        return dos_file_error == DOS_FILE_NOT_FOUND ? SAVE_OK : SAVE_FAILED;
    uint8_t taken;
    if (dos_get_attributes(spare, &taken)) return SAVE_SPARE_IN_USE;
    if (dos_rename(backup, spare)) {
        older.moved = true;
        return SAVE_OK;
    }
    if (ignored() && file_gone(backup)) dos_rename(spare, backup);
    return SAVE_FAILED;
}

// Gives the older backup its name again; false when it stays under the
// spare name.
bool put_older_back(const char* spare, const char* backup, const OlderBackup& older) {
    return !older.moved || dos_rename(spare, backup) || (ignored() && file_gone(spare));
}

// The old file back in place, then the older backup; *older_aside tells
// whether the older backup stays under the spare name.
int put_all_back(const char* backup, const char* path, uint8_t attributes, const char* spare,
                 const OlderBackup& older, bool* older_aside) {
    const int result = put_back(backup, path, attributes);
    const bool older_back = result == SAVE_FAILED && put_older_back(spare, backup, older);
    if (older.moved && !older_back && older_aside) *older_aside = true;
    return result;
}

// The new file is complete: the older backup goes for good. False when it
// stays under the spare name.
bool drop_older(const char* spare, const OlderBackup& older) {
    if (!older.moved) return true;
    return clear_read_only(spare, older.attributes) && (dos_delete(spare) || (ignored() && file_gone(spare)));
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
        return LOAD_TOO_LARGE;
    }
    TextBuffer buffer{NO_FAR_BLOCK, 0};
    if (text_allocate(buffer, length) != TEXT_OK) {
        dos_close(handle);
        return LOAD_NO_MEMORY;
    }

    TextReadState state{false, false, false};
    uint32_t out = 0;
    uint32_t raw = 0;  // bytes read from the file so far
    while (!state.ended) {
        uint32_t left = length - raw;
        uint16_t want = left < READ_CHUNK ? (uint16_t)left : READ_CHUNK;
        uint16_t got = 0;
        // Straight into the block, after the text converted so far.
        if (!dos_read_far(handle, far_block_address(buffer.block, out), want, &got) || got > want) {
            dos_close(handle);
            release_text(buffer);
            return LOAD_FAILED;
        }
        if (got == 0) break;
        raw += got;
        out = text_read_convert(buffer.block, out, got, state);
    }
    dos_close(handle);
    text_set_length(buffer, out);

    if (state.has_nul) {
        // The text ends at its first zero byte: editing it would lose
        // everything after that.
        release_text(buffer);
        return LOAD_NOT_TEXT;
    }
    text = buffer;
    return LOAD_OK;
}

int save_text_file(const char* path, TextBuffer& text, bool* older_aside) {
    char backup[MAX_PATH + 4];
    char spare[MAX_PATH + 4];
    // The old file becomes the backup before the new one is written, so
    // that it can be put back if the new one cannot be completed.
    uint8_t attributes = 0;
    bool backed_up = false;
    OlderBackup older{false, 0};
    if (dos_get_attributes(path, &attributes)) {
        if (!backup_name(path, backup, sizeof backup) || !spare_name(path, spare, sizeof spare))
            return SAVE_FAILED;
        // The first change to the disk: when it fails, nothing needs
        // undoing, and the user is not asked about steps that would undo
        // nothing.
        if (!clear_read_only(path, attributes)) return SAVE_FAILED;
        const int aside = move_older_aside(backup, spare, older);
        if (aside != SAVE_OK) {
            restore_read_only(path, attributes);
            return aside;
        }
        backed_up = dos_rename(path, backup);
        if (!backed_up) {
            // The user gave up on the rename, but DOS went on with it.
            if (ignored() && file_gone(path))
                return put_all_back(backup, path, attributes, spare, older, older_aside);
            // Writing now would overwrite the only copy.
            restore_read_only(path, attributes);
            if (!put_older_back(spare, backup, older) && older_aside) *older_aside = true;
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
            written = write_text(handle, text);
            if (!dos_close(handle)) written = false;
            release_text(text);
        }
    }
    if (written) {
        if (!drop_older(spare, older) && older_aside) *older_aside = true;
        return SAVE_OK;
    }

    // Put the old file back in place, then the older backup.
    if (created || maybe_created) dos_delete(path);
    if (!backed_up) return SAVE_FAILED;
    return put_all_back(backup, path, attributes, spare, older, older_aside);
}

AutoexecEdit edit_autoexec(const char* path, uint16_t port, int16_t irq, int16_t dma, TextBuffer& text,
                           char* shown) {
    int status = load_text_file(path, text);
    if (status == LOAD_NO_FILE) {
        uint16_t handle;
        if (dos_create(path, FILE_ARCHIVE, &handle)) dos_close(handle);
        status = load_text_file(path, text);
    }
    switch (status) {
    case LOAD_OK:
        break;
    case LOAD_NOT_TEXT:
        return AutoexecEdit::not_text;
    case LOAD_TOO_LARGE:
        return AutoexecEdit::too_large;
    case LOAD_NO_MEMORY:
        return AutoexecEdit::no_memory_read;
    default:
        return AutoexecEdit::not_read;
    }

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
