/* The allocator of the sanitizer build's copy of the CPU library
 * (cmake/sanitized_cpu_library.cmake): the library's own allocations go to
 * the C library directly, past the sanitizer's allocator.
 *
 * The library is not instrumented, so the sanitizer checks nothing in it;
 * but its store path makes and frees a small tree for every guest store,
 * and through the sanitizer's allocator (a stack trace recorded for each
 * block, a quarantine for each free) that was near half of the sanitizer
 * run. The emulator's own allocations are checked as before.
 *
 * Only the __libc_ entry points that the sanitizer leaves alone are used:
 * it takes over __libc_memalign, so aligned blocks come from __libc_valloc
 * (page aligned, which serves any alignment up to a page). */
#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* block, size_t size);
extern void __libc_free(void* block);
extern void* __libc_valloc(size_t size);

void* tam_cpu_malloc(size_t size) { return __libc_malloc(size); }

void* tam_cpu_calloc(size_t count, size_t size) { return __libc_calloc(count, size); }

void* tam_cpu_realloc(void* block, size_t size) { return __libc_realloc(block, size); }

void tam_cpu_free(void* block) { __libc_free(block); }

int tam_cpu_posix_memalign(void** block, size_t alignment, size_t size) {
    if (alignment > 4096) {
        fprintf(stderr, "tam-emu: the CPU library asked for memory aligned to %zu bytes\n", alignment);
        abort();
    }
    *block = __libc_valloc(size);
    return *block ? 0 : ENOMEM;
}

char* tam_cpu_strdup(const char* text) {
    size_t n = strlen(text) + 1;
    char* copy = __libc_malloc(n);
    if (copy) memcpy(copy, text, n);
    return copy;
}

/* The fortified vasprintf the library was built to call; the flag asks for
 * checks that vsnprintf makes anyway. */
int tam_cpu_vasprintf_chk(char** out, int flag, const char* format, va_list args) {
    (void)flag;
    va_list again;
    va_copy(again, args);
    int n = vsnprintf(NULL, 0, format, again);
    va_end(again);
    *out = NULL;
    if (n < 0) return -1;
    char* text = __libc_malloc((size_t)n + 1);
    if (!text) return -1;
    vsnprintf(text, (size_t)n + 1, format, args);
    *out = text;
    return n;
}
