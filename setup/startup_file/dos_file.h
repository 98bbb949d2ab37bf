// The DOS file services the start-up file editor uses (INT 21h). Each call
// reports success; on failure `dos_file_error` holds DOS's error code.
#pragma once
#include <stdint.h>

#include "runtime/far.h"

constexpr uint16_t DOS_FILE_NOT_FOUND = 0x02;
// Not a DOS code: a device error during the call was answered "ignore"
// (DOS before 3.1 cannot make a call fail), so the call counts as failed,
// although DOS may have gone on as if it had worked.
constexpr uint16_t DOS_ERROR_IGNORED = 0x100;

// Called by the critical-error handler when it answers "ignore" in place of
// "fail": the call in progress then counts as failed (DOS_ERROR_IGNORED).
void dos_file_call_ignored();

constexpr uint8_t FILE_READ_ONLY = 0x01;
constexpr uint8_t FILE_DIRECTORY = 0x10;
constexpr uint8_t FILE_ARCHIVE = 0x20;

constexpr uint8_t OPEN_READ = 0x00;
constexpr uint8_t OPEN_READ_WRITE = 0x02;

extern uint16_t dos_file_error;

bool dos_create(const char* path, uint8_t attributes, uint16_t* handle);  // 3Ch
bool dos_open(const char* path, uint8_t mode, uint16_t* handle);          // 3Dh
bool dos_close(uint16_t handle);                                          // 3Eh
// 3Fh / 40h: *done gets the byte count DOS reports.
bool dos_read(uint16_t handle, void* buffer, uint16_t count, uint16_t* done);
bool dos_write(uint16_t handle, const void* buffer, uint16_t count, uint16_t* done);
// 3Fh into memory outside our segment (at most 65536 - to.off bytes).
bool dos_read_far(uint16_t handle, FarPtr to, uint16_t count, uint16_t* done);
// 42h: moves the file position; *position gets the new one.
bool dos_seek(uint16_t handle, uint8_t origin, uint32_t offset, uint32_t* position);
bool dos_delete(const char* path);                               // 41h
bool dos_get_attributes(const char* path, uint8_t* attributes);  // 4300h
bool dos_set_attributes(const char* path, uint8_t attributes);   // 4301h
bool dos_rename(const char* old_path, const char* new_path);     // 56h
