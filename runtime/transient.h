// Code a resident program needs only until it goes resident. It is linked
// into the program's transient part (mixer/tam_mix.ld), which is given back
// to DOS; other programs keep it with the rest of their code. The linker
// refuses a reference to it from the resident part.
#pragma once

#ifdef TAM_DOS
#define RT_TRANSIENT __attribute__((section(".transient.text")))
#else
#define RT_TRANSIENT
#endif

// A resident buffer that holds nothing the program relies on before it
// first writes it there, once resident (a screen or driver-state save). A
// resident program's transient part may be linked over such buffers
// (mixer/tam_mix.ld), so they are not cleared at start and begin with
// whatever lay there. No interrupt hook may touch one before the program is
// resident. Elsewhere it is plain BSS.
#ifdef TAM_DOS
#define RT_NOINIT __attribute__((section(".noinit")))
#else
#define RT_NOINIT
#endif
