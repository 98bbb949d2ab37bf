/* Program entry for the tiny model: DOS jumps here at 100h with CS = DS =
 * ES = SS = the PSP segment. The processor check runs first and is written
 * in 8086 instructions only, because everything after it is 386 code. */
        .code16
        .section .text.startup_entry,"ax",@progbits
        .globl  _start
_start:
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
        /* Clear BSS. */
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
