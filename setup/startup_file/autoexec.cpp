#include "setup/startup_file/autoexec.h"

#include "runtime/string.h"
#include "setup/startup_file/dos_file.h"
#include "setup/startup_file/env_line.h"
#include "setup/startup_file/save_names.h"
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

// A call whose device error was answered "ignore" (DOS before 3.1 has no
// "fail") counts as failed: the user gave up. Yet DOS went on as if it had
// worked, so what it changes counts as changed unless the disk shows
// otherwise.
bool ignored() { return dos_file_error == DOS_ERROR_IGNORED; }

// Only DOS saying there is no such file counts, not a call that failed.
bool file_gone(const char* path) {
    uint8_t attributes;
    return !dos_get_attributes(path, &attributes) && dos_file_error == DOS_FILE_NOT_FOUND;
}

// 1: there; 0: DOS says there is no such file; -1: not known.
int file_there(const char* path, uint8_t* attributes) {
    if (dos_get_attributes(path, attributes)) return 1;
    return dos_file_error == DOS_FILE_NOT_FOUND ? 0 : -1;
}

// False when the file is still there, as far as the disk tells.
bool remove_file(const char* path) {
    if (dos_delete(path) || dos_file_error == DOS_FILE_NOT_FOUND) return true;
    uint8_t attributes;
    return ignored() && file_there(path, &attributes) != 1;
}

// RENAMED, or NOT_RENAMED, or GIVEN_UP: the user gave up on it, but DOS went
// on with it.
enum Renamed { NOT_RENAMED, RENAMED, GIVEN_UP };
Renamed rename_file(const char* from, const char* to) {
    if (dos_rename(from, to)) return RENAMED;
    return ignored() && !file_gone(to) ? GIVEN_UP : NOT_RENAMED;
}

// Gives a file its name back; false when it stays under the new one.
bool rename_back(const char* from, const char* to) { return rename_file(to, from) != NOT_RENAMED; }

constexpr uint8_t NUMBERED_NAMES = 100;

// A numbered name beside `path` that no file has (false when the disk does
// not say so for any): the save makes its files only under such names.
bool free_name(const char* path, char* name) {
    for (uint8_t n = 0; n < NUMBERED_NAMES; ++n) {
        uint8_t attributes;
        if (!numbered_name(path, n, name, SAVE_NAME_SIZE)) return false;
        const int there = file_there(name, &attributes);
        if (there != 1) return there == 0;
    }
    return false;
}

// Creates the file and writes the text into it; true only when every byte
// was stored and DOS closed the file without error. Whatever happens, a
// file may be left under that name.
bool write_new_file(const char* name, const TextBuffer& text) {
    uint16_t handle;
    if (!dos_create(name, 0, &handle)) return false;
    const bool written = write_text(handle, text);
    return dos_close(handle) && written;
}

// The steps of a save, each undone when a later one fails.
struct Save {
    const char* path;
    char backup[SAVE_NAME_SIZE];
    uint8_t attributes;      // of the old file
    bool had_file;           // there was a file at `path`
    bool read_only_cleared;  // (or may have been)
    bool older_moved;        // the older backup went aside under left.spare
    bool empty_backup;       // an empty backup was made for a missing file
    SaveLeft& left;
};

// Undoes what the save did, in reverse order; `old_moved`: the old file
// went to the backup's name.
int undo(Save& s, bool old_moved) {
    const bool old_back = !old_moved || rename_back(s.path, s.backup);
    if (old_back && s.read_only_cleared) dos_set_attributes(s.path, s.attributes);
    if (s.empty_backup) remove_file(s.backup);
    if (s.older_moved && !(old_back && rename_back(s.backup, s.left.spare))) s.left.older_aside = true;
    if (!remove_file(s.left.temporary)) s.left.new_left = true;
    return old_back ? SAVE_FAILED : SAVE_FAILED_IN_BACKUP;
}

// The new file is complete under its temporary name: the old one becomes
// the backup, the new one takes its name, the older backup goes.
int put_in_place(Save& s) {
    uint8_t older_attributes = 0;
    const int older = file_there(s.backup, &older_attributes);
    if (older < 0) return undo(s, false);
    if (s.had_file) {
        // An older backup gives way under a spare name until the new file
        // is in place; a directory of that name does not.
        if (older && (older_attributes & FILE_DIRECTORY)) return undo(s, false);
        if (older) {
            if (!free_name(s.path, s.left.spare)) return undo(s, false);
            const Renamed aside = rename_file(s.backup, s.left.spare);
            s.older_moved = aside != NOT_RENAMED;
            if (aside != RENAMED) return undo(s, false);
        }
        if (s.attributes & FILE_READ_ONLY) {
            const bool cleared = dos_set_attributes(s.path, (uint8_t)(s.attributes & ~FILE_READ_ONLY));
            s.read_only_cleared = cleared || ignored();
            if (!cleared) return undo(s, false);
        }
        const Renamed old = rename_file(s.path, s.backup);
        if (old != RENAMED) return undo(s, old == GIVEN_UP);
    } else if (!older) {
        // No file before: the backup is an empty one, as that file was.
        uint16_t handle;
        s.empty_backup = true;
        if (!dos_create(s.backup, FILE_ARCHIVE, &handle) || !dos_close(handle)) return undo(s, false);
    }
    // A rename given up on that cannot be undone leaves the new file in
    // place: the save is done.
    const Renamed moved = rename_file(s.left.temporary, s.path);
    if (moved == NOT_RENAMED || (moved == GIVEN_UP && rename_back(s.left.temporary, s.path)))
        return undo(s, s.had_file);
    if (s.older_moved) {
        const bool dropped =
            (!(older_attributes & FILE_READ_ONLY) ||
             dos_set_attributes(s.left.spare, (uint8_t)(older_attributes & ~FILE_READ_ONLY))) &&
            remove_file(s.left.spare);
        if (!dropped) s.left.older_aside = true;
    }
    return SAVE_OK;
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

int save_text_file(const char* path, TextBuffer& text, SaveLeft& left) {
    left.older_aside = left.new_left = left.new_complete = false;
    left.spare[0] = left.temporary[0] = 0;
    Save s{path, {}, 0, false, false, false, false, left};
    const int there = file_there(path, &s.attributes);
    s.had_file = there == 1;
    // Nothing on the disk changes before the new file is complete.
    if (there < 0 || !backup_name(path, s.backup, sizeof s.backup) || !free_name(path, left.temporary)) {
        release_text(text);
        return SAVE_FAILED;
    }
    const bool complete = write_new_file(left.temporary, text);
    release_text(text);
    if (!complete) {
        if (!remove_file(left.temporary)) left.new_left = true;
        return SAVE_FAILED;
    }
    left.new_complete = true;
    return put_in_place(s);
}

AutoexecEdit edit_autoexec(const char* path, uint16_t port, int16_t irq, int16_t dma, TextBuffer& text,
                           char* shown) {
    int status = load_text_file(path, text);
    // A missing file is an empty text; the disk is left alone until the
    // save.
    if (status == LOAD_NO_FILE) status = text_allocate(text, 0) == TEXT_OK ? LOAD_OK : LOAD_NO_MEMORY;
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
