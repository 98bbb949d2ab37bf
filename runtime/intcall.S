/* intcall(n, in, out): the one path by which the programs call BIOS and DOS
 * services. Every general register, DS, ES, FS, GS is loaded from *in, and
 * everything (flags included) the service returned is stored in *out.
 *
 * The service is entered as INT n would enter it: flags pushed, interrupts
 * off, far call through the vector table. Doing it through the table rather
 * than by patching an INT instruction keeps it re-entrant for interrupt
 * handlers that call services themselves. */
        .code16
        .text
        .globl  intcall
        .type   intcall, @function
/* Regs layout (runtime/regs.h): edi esi ebp esp ebx edx ecx eax (0..31),
 * ds 32, es 34, fs 36, gs 38, eflags 40. */
intcall:
        pushal
        pushw   %fs
        pushw   %gs
        /* args: n at 40(%esp), in at 44, out at 48 */
        xorw    %ax, %ax
        movw    %ax, %fs
        movzbw  40(%esp), %bx
        shlw    $2, %bx
        pushl   %fs:(%bx)               /* vector: offset, segment */
        movl    48(%esp), %esi          /* in (shifted by the push) */
        pushw   38(%esi)
        pushw   36(%esi)
        pushw   34(%esi)
        pushw   32(%esi)
        pushl   28(%esi)
        pushl   24(%esi)
        pushl   20(%esi)
        pushl   16(%esi)
        pushl   12(%esi)
        pushl   8(%esi)
        pushl   4(%esi)
        pushl   0(%esi)
        popal
        popw    %ds
        popw    %es
        popw    %fs
        popw    %gs
        /* the caller's flags for the service's IRET, then the vector */
        pushfw
        cli
        lcallw  *%ss:2(%esp)
        /* The service's IRET consumed the flags image. */
        pushfl
        pushw   %gs
        pushw   %fs
        pushw   %es
        pushw   %ds
        pushal
        movw    %ss, %ax
        movw    %ax, %ds
        movw    %ax, %es
        /* 32 regs + 8 segs + 4 flags + 4 vector + 4 gs,fs + 32 saved + 4 ret */
        movl    92(%esp), %edi          /* out */
        movl    %esp, %esi
        movw    $11, %cx
        cld
        rep movsl
        leal    48(%esp), %esp          /* drop results and the vector */
        popw    %gs
        popw    %fs
        popal
        retl
        .size   intcall, .-intcall

        .section .note.GNU-stack,"",@progbits
