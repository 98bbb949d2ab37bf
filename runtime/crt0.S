/* Program entry for the tiny model: DOS jumps here at 100h with CS = DS =
 * ES = SS = the PSP segment. Everything up to the processor check is written
 * in 8086 instructions only, because everything after it is 386 code.
 *
 * The entry first makes sure that the memory block holds every byte the
 * program uses from the start (up to _mem_end) and a stack above it, and
 * leaves with a message and status 1 before writing anything when it does
 * not. A resident program asks here only for what its start-up and its
 * checks need (mixer/tam_mix.ld); what staying resident needs besides is
 * checked when it is about to install. */
#include "runtime/asm_offsets.inc"

        .code16
        .section .text.startup_entry,"ax",@progbits
        .globl  _start
_start:
        movw    PSP_MEMORY_TOP, %ax     /* the first segment past our block */
        movw    %cs, %bx
        subw    %bx, %ax
        cmpw    $_mem_paragraphs, %ax
        jb      .Lno_memory
        jmp     rt_check_cpu
.Lno_memory:
        movw    $rt_no_memory_text, %dx
        movb    $0x09, %ah
        int     $0x21
        movw    $0x4c01, %ax
        int     $0x21

        /* The message, '$'-terminated for DOS function 09h; a program may
         * give its own. It and the processor check are used only at start:
         * their sections say so (.transient, runtime/transient.h). */
        .section .transient.rodata.rt_no_memory_text,"a",@progbits
        .weak   rt_no_memory_text
rt_no_memory_text:
        .ascii  "Not enough memory for this program.\r\n$"

        .section .transient.text.rt_check_cpu,"ax",@progbits
rt_check_cpu:
        /* 8086/8088: flag bits 12-15 always read as 1. */
        pushf
        pop     %ax
        mov     %ax, %cx
        and     $0x0fff, %ax
        push    %ax
        popf
        pushf
        pop     %ax
        and     $0xf000, %ax
        cmp     $0xf000, %ax
        je      .Lold_cpu
        /* 80286 in real mode: bits 12-14 always read as 0. */
        mov     %cx, %ax
        or      $0x7000, %ax
        push    %ax
        popf
        pushf
        pop     %ax
        test    $0x7000, %ax
        jz      .Lold_cpu
        push    %cx
        popf
        jmp     .Lcpu_ok
.Lold_cpu:
        push    %cx
        popf
        mov     $.Lold_cpu_msg, %dx
        mov     $0x09, %ah
        int     $0x21
        mov     $0x4c01, %ax
        int     $0x21
.Lold_cpu_msg:
        .ascii  "This program needs an 80386 or later processor.\r\n$"

.Lcpu_ok:
        cld
        /* Compiled code addresses through ESP: its upper half must be 0. */
        movzwl  %sp, %esp
        /* Clear BSS (for a resident program its transient part's only: the
         * resident variables are zeros in the file, mixer/tam_mix.ld). */
        movw    $_bss_start, %di
        movw    $_bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        movl    %esp, rt_initial_sp
        movw    %cs, rt_seg
        calll   rt_start_c
        /* rt_start_c never returns (it exits through DOS). */
1:      hlt
        jmp     1b

        .section .note.GNU-stack,"",@progbits
