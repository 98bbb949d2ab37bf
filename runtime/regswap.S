/* The one register swap by which the programs call another handler as an
 * interrupt: every register loaded from a block, flags pushed, interrupts
 * off, far call, everything the handler returned stored in a block. Two
 * entries use it: intcall, through which every BIOS and DOS call goes, and
 * rt_call_far_int, by which an interrupt body calls the handler before it.
 * The offsets come from the C++ structures (runtime/asm_offsets.inc). */
#include "runtime/asm_offsets.inc"

/* What the loads and stores below take for granted. */
.irp    r, EDI, ESI, EBP, UNUSED_ESP, EBX, EDX, ECX, EAX, DS, ES, FS, GS
.if     REGS_\r != FRAME_\r
.error  "Regs and IntFrame must share their registers' places: one swap serves both"
.endif
.endr
.irp    r, EDI, ESI, EBP, UNUSED_ESP, EBX, EDX, ECX, EAX
.if     REGS_\r\()_SIZE != 4
.error  "the general registers must be 32-bit members of RegisterBlock"
.endif
.endr
.irp    r, DS, ES, FS, GS
.if     REGS_\r\()_SIZE != 2
.error  "the segment registers must be 16-bit members of RegisterBlock"
.endif
.endr
.if     REGS_EFLAGS_SIZE != 4 || FRAME_FLAGS_SIZE != 2
.error  "Regs::eflags must be 32 bits wide and IntFrame::flags 16"
.endif

        .code16
        .text
/* rt_regswap: ESI = the registers to load (a RegisterBlock), EDI = where
 * the results go (one too; it may be the same), EAX = the handler, segment
 * in the upper half, DX = the flags image its IRET takes. Returns the flags
 * the handler left in EAX, with DS = ES = SS; changes every general register
 * but EDI, and FS and GS. */
        .type   rt_regswap, @function
rt_regswap:
        pushl   %edi
        pushl   %eax
        pushw   %dx
        pushw   REGS_GS(%esi)
        pushw   REGS_FS(%esi)
        pushw   REGS_ES(%esi)
        pushw   REGS_DS(%esi)
        /* in the order POPAD takes them */
        pushl   REGS_EAX(%esi)
        pushl   REGS_ECX(%esi)
        pushl   REGS_EDX(%esi)
        pushl   REGS_EBX(%esi)
        pushl   REGS_UNUSED_ESP(%esi)
        pushl   REGS_EBP(%esi)
        pushl   REGS_ESI(%esi)
        pushl   REGS_EDI(%esi)
        popal
        popw    %ds
        popw    %es
        popw    %fs
        popw    %gs
        /* the flags image on the stack, the handler above it */
        cli
        lcallw  *%ss:2(%esp)
        /* The handler's IRET took the flags image. Its segment registers
         * and ESI are stored before DS and ES are ours again. */
        pushfl
        pushl   %edi
        movl    12(%esp), %edi          /* edi 4, flags 4, handler 4, then where to */
        popl    %ss:REGS_EDI(%edi)
        movw    %ds, %ss:REGS_DS(%edi)
        movw    %es, %ss:REGS_ES(%edi)
        movl    %esi, %ss:REGS_ESI(%edi)
        movw    %ss, %si
        movw    %si, %ds
        movw    %si, %es
        movl    %ebp, REGS_EBP(%edi)
        movl    %ebx, REGS_EBX(%edi)
        movl    %edx, REGS_EDX(%edi)
        movl    %ecx, REGS_ECX(%edi)
        movl    %eax, REGS_EAX(%edi)
        movw    %fs, REGS_FS(%edi)
        movw    %gs, REGS_GS(%edi)
        popl    %eax                    /* the flags */
        addl    $8, %esp
        retl
        .size   rt_regswap, .-rt_regswap

/* intcall(n, in, out): the one path by which the programs call BIOS and DOS
 * services. Every general register, DS, ES, FS, GS is loaded from *in, and
 * everything (flags included) the service returned is stored in *out.
 *
 * The service is entered as INT n would enter it: the caller's flags
 * pushed, interrupts off, far call through the vector table. Doing it
 * through the table rather than by patching an INT instruction keeps it
 * re-entrant for interrupt handlers that call services themselves. */
        .globl  intcall
        .type   intcall, @function
intcall:
        pushal
        pushw   %fs
        pushw   %gs
        .set    ARGS, 32 + 4 + 4        /* pushal, fs and gs, the return */
        xorw    %ax, %ax
        movw    %ax, %fs
        movzbw  ARGS(%esp), %bx
        shlw    $2, %bx
        movl    %fs:(%bx), %eax         /* vector: offset, segment */
        movl    ARGS+4(%esp), %esi
        movl    ARGS+8(%esp), %edi
        pushfw
        popw    %dx
        calll   rt_regswap
        movl    %eax, REGS_EFLAGS(%edi)
        popw    %gs
        popw    %fs
        popal
        retl
        .size   intcall, .-intcall

/* rt_call_far_int(target, frame): calls the handler at *target as an
 * interrupt with every register taken from *frame and its flags image, and
 * stores what it returns, flags included, back into *frame. */
        .globl  rt_call_far_int
        .type   rt_call_far_int, @function
rt_call_far_int:
        pushal
        pushw   %fs
        pushw   %gs
        movl    ARGS(%esp), %esi
        movl    (%esi), %eax            /* offset, segment */
        movl    ARGS+4(%esp), %esi
        movl    %esi, %edi
        movw    FRAME_FLAGS(%esi), %dx
        calll   rt_regswap
        movw    %ax, FRAME_FLAGS(%edi)
        popw    %gs
        popw    %fs
        popal
        retl
        .size   rt_call_far_int, .-rt_call_far_int

        .section .note.GNU-stack,"",@progbits
