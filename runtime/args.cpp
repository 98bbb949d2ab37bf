/*
 * One pass copies each argument into buf with its terminator, and argv points into buf, which must
 * outlive it.
 */
#include "runtime/args.h"

int split_args(const char* tail, uint16_t len, char* buf, char** argv) {
    int argc = 0;
    uint16_t o = 0;
    uint16_t i = 0;
    while (i < len && tail[i] != '\r') {
        while (i < len && (tail[i] == ' ' || tail[i] == '\t')) ++i;
        if (i >= len || tail[i] == '\r') break;
        if (argc == kMaxArgs) break;
        argv[argc++] = buf + o;
        while (i < len && tail[i] != ' ' && tail[i] != '\t' && tail[i] != '\r') buf[o++] = tail[i++];
        buf[o++] = 0;
    }
    // Even a full list gets this null, so argv needs kMaxArgs + 1 slots.
    argv[argc] = nullptr;
    return argc;
}
