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
