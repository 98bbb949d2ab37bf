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
        /* In a block shorter than 64 KiB DOS puts the stack at the block's
         * end, which may lie inside the BSS or even below its end: clearing
         * the BSS would then wipe the stack and write past the block. So
         * the block must hold the BSS and the stack before anything else
         * runs. The word at PSP offset 2 is the segment past the block; a
         * stack pointer of 0 stands for the top of the whole segment. */
        movl    %esp, %ecx
        testl   %ecx, %ecx
        jnz     1f
        movl    $0x10000, %ecx
1:      movw    0x02, %ax
        movw    %cs, %dx
        subw    %dx, %ax
        jb      .Lno_memory
        movl    $0x10000, %ebx
        cmpw    $0x1000, %ax
        jae     2f
        movzwl  %ax, %ebx
        shll    $4, %ebx
2:      cmpl    %ecx, %ebx
        jbe     3f
        movl    %ecx, %ebx
3:      cmpl    $0x10000, %ebx
        jb      4f
        movl    $0xfffe, %ebx
4:      cmpl    $rt_min_top, %ebx
        jb      .Lno_memory
        /* From here on the stack starts at that top, inside the block
         * whatever the stack pointer DOS chose. */
        movl    %ebx, %esp
        /* Clear BSS. */
        movw    $_bss_start, %di
        movw    $_bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        movl    %ebx, rt_memory_top
        movw    %cs, rt_seg
        calll   rt_start_c
        /* rt_start_c never returns (it exits through DOS). */
1:      hlt
        jmp     1b

.Lno_memory:
        mov     $.Lno_memory_msg, %dx
        mov     $0x09, %ah
        int     $0x21
        mov     $0x4c01, %ax
        int     $0x21
.Lno_memory_msg:
        .ascii  "Not enough memory to run this program.\r\n$"

        .section .note.GNU-stack,"",@progbits
