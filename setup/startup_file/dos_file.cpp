/*
 * Turns each file request into an INT 21h register set, passes it through one shared helper and
 * copies DOS's answer out only on success. The helper folds two kinds of failure, the carry flag
 * and an ignored device error, into a false result with the reason in dos_file_error. That
 * variable is shared by all the calls, so a caller must read it before making another.
 */
#include "setup/startup_file/dos_file.h"

#include "runtime/regs.h"

// Written only on failure: a successful call leaves the previous code standing.
uint16_t dos_file_error;

namespace {

// Set from inside a call, by the critical-error handler; each call clears
// it first and looks at it afterwards.
volatile bool critical_error_ignored;

bool call(Regs& r) {
    critical_error_ignored = false;
    intcall(0x21, &r, &r);
    // Tested before carry, because after an ignored error DOS may return with carry clear and the
    // call would pass for a success.
    if (critical_error_ignored) {
        critical_error_ignored = false;
        dos_file_error = DOS_ERROR_IGNORED;
        return false;
    }
    if (r.carry()) {
        dos_file_error = r.ax;
        return false;
    }
    return true;
}

// Keeps only the offset, so the pointer must lie in the segment the call's DS or ES holds.
inline uint16_t near(const void* p) { return (uint16_t)(uintptr_t)p; }

}  // namespace

void dos_file_call_ignored() { critical_error_ignored = true; }

// DOS empties an existing file of this name, so save_text_file renames the old one first.
bool dos_create(const char* path, uint8_t attributes, uint16_t* handle) {
    Regs r = regs_init();
    r.ah = 0x3C;
    r.cx = attributes;
    r.dx = near(path);
    if (!call(r)) return false;
    *handle = r.ax;
    return true;
}

bool dos_open(const char* path, uint8_t mode, uint16_t* handle) {
    Regs r = regs_init();
    r.ah = 0x3D;
    r.al = mode;
    r.dx = near(path);
    if (!call(r)) return false;
    *handle = r.ax;
    return true;
}

bool dos_close(uint16_t handle) {
    Regs r = regs_init();
    r.ah = 0x3E;
    r.bx = handle;
    return call(r);
}

bool dos_read(uint16_t handle, void* buffer, uint16_t count, uint16_t* done) {
    Regs r = regs_init();
    r.ah = 0x3F;
    r.bx = handle;
    r.cx = count;
    r.dx = near(buffer);
    if (!call(r)) return false;
    *done = r.ax;
    return true;
}

bool dos_read_far(uint16_t handle, FarPtr to, uint16_t count, uint16_t* done) {
    Regs r = regs_init();
    r.ah = 0x3F;
    r.bx = handle;
    r.cx = count;
    // Replaces our DS for this call only, as DOS takes the buffer from DS:DX.
    r.ds = to.seg;
    r.dx = to.off;
    if (!call(r)) return false;
    *done = r.ax;
    return true;
}

// A full disk still returns true with a smaller *done, so callers must compare it with count.
bool dos_write(uint16_t handle, const void* buffer, uint16_t count, uint16_t* done) {
    Regs r = regs_init();
    r.ah = 0x40;
    r.bx = handle;
    r.cx = count;
    r.dx = near(buffer);
    if (!call(r)) return false;
    *done = r.ax;
    return true;
}

bool dos_seek(uint16_t handle, uint8_t origin, uint32_t offset, uint32_t* position) {
    Regs r = regs_init();
    r.ah = 0x42;
    r.al = origin;
    r.bx = handle;
    // CX:DX holds the offset: 0x12345 goes in as CX 1, DX 0x2345.
    r.cx = (uint16_t)(offset >> 16);
    r.dx = (uint16_t)offset;
    if (!call(r)) return false;
    *position = ((uint32_t)r.dx << 16) | r.ax;
    return true;
}

bool dos_delete(const char* path) {
    Regs r = regs_init();
    r.ah = 0x41;
    r.dx = near(path);
    return call(r);
}

bool dos_get_attributes(const char* path, uint8_t* attributes) {
    Regs r = regs_init();
    r.ax = 0x4300;
    r.dx = near(path);
    if (!call(r)) return false;
    *attributes = (uint8_t)r.cx;
    return true;
}

bool dos_set_attributes(const char* path, uint8_t attributes) {
    Regs r = regs_init();
    r.ax = 0x4301;
    r.cx = attributes;
    r.dx = near(path);
    return call(r);
}

bool dos_rename(const char* old_path, const char* new_path) {
    Regs r = regs_init();
    r.ah = 0x56;
    r.dx = near(old_path);
    r.di = near(new_path);  // ES:DI, ES is ours
    return call(r);
}
