/* Interrupt entry and exit shared by every hook and handler.
 *
 * A stub made by RT_INT_STUB (runtime/intstub.h) pushes DS and EAX on the
 * stack it was entered on, loads EAX with its C++ body and calls
 * rt_int_common. Here we move onto our own stack unless we are already on
 * one of ours (SS = our segment: a nested interrupt, or the pop-up stack),
 * build an IntFrame of every register of the interrupted code, call the body
 * with a pointer to it, write back what the body changed and return to the
 * stub with the body's answer in rt_chain_flag: 0 = IRET, 1 = jump on to the
 * previous handler with the caller's registers. Interrupts stay disabled
 * from entry to exit except where the body enables them. */
#include "runtime/asm_offsets.inc"

/* The frame is built by pushes, from caller_ss down to PUSHAD: IntFrame
 * must be laid out in that order (runtime/intstub.h). */
.if FRAME_EDI != 0 || FRAME_ESI != 4 || FRAME_EBP != 8 || FRAME_UNUSED_ESP != 12 || FRAME_EBX != 16 || FRAME_EDX != 20 || FRAME_ECX != 24 || FRAME_EAX != 28
.error "IntFrame must begin with the general registers as PUSHAD stores them"
.endif
.if FRAME_DS != 32 || FRAME_ES != 34 || FRAME_FS != 36 || FRAME_GS != 38
.error "IntFrame's DS, ES, FS, GS must follow the general registers, as they are pushed"
.endif
.if FRAME_IP != 40 || FRAME_CS != 42 || FRAME_FLAGS != 44 || FRAME_CALLER_ESP != 46 || FRAME_CALLER_SS != 50 || FRAME_SIZE != 52
.error "IntFrame's interrupt return and the caller's stack must follow, as they are pushed"
.endif

        .code16
        .text
        .globl  rt_int_common
        .type   rt_int_common, @function
/* Entry stack (the caller's): ret(4) eax(4) ds(2), then the interrupt's
 * ip cs flags. */
        .set    ENTRY_EAX, 4
        .set    ENTRY_DS, 8
        .set    ENTRY_IRET, 10
rt_int_common:
        pushw   %cs
        popw    %ds
        movl    %eax, rt_tmp_body
        movl    %esp, rt_tmp_esp
        movw    %ss, %ax
        movw    %ax, rt_tmp_ss
        cmpw    %ax, rt_seg
        je      1f
        movw    %ds, %ax
        movw    %ax, %ss
        movl    rt_int_stack_top, %esp
1:
        pushw   rt_tmp_ss
        pushl   rt_tmp_esp
        subl    $6, %esp                /* ip, cs, flags: copied below */
        pushw   %gs
        pushw   %fs
        pushw   %es
        pushw   $0                      /* ds: copied below */
        pushal
        movw    FRAME_CALLER_SS(%esp), %fs
        movzwl  FRAME_CALLER_ESP(%esp), %ebx
        movl    %fs:ENTRY_EAX(%ebx), %eax
        movl    %eax, FRAME_EAX(%esp)
        movw    %fs:ENTRY_DS(%ebx), %ax
        movw    %ax, FRAME_DS(%esp)
        movl    %fs:ENTRY_IRET(%ebx), %eax
        movl    %eax, FRAME_IP(%esp)
        movw    %fs:ENTRY_IRET+4(%ebx), %ax
        movw    %ax, FRAME_FLAGS(%esp)
        movw    %ds, %ax
        movw    %ax, %es
        cld
        /* The frame's address in EAX and on the stack: the body takes it
         * from EAX (compiled with -mregparm=3). */
        movl    %esp, %eax
        pushl   %eax
        calll   *rt_tmp_body
        addl    $4, %esp
        cli
        movb    %al, rt_chain_flag
        movw    FRAME_CALLER_SS(%esp), %fs
        movzwl  FRAME_CALLER_ESP(%esp), %ebx
        movl    FRAME_EAX(%esp), %eax
        movl    %eax, %fs:ENTRY_EAX(%ebx)
        movw    FRAME_DS(%esp), %ax
        movw    %ax, %fs:ENTRY_DS(%ebx)
        movl    FRAME_IP(%esp), %eax
        movl    %eax, %fs:ENTRY_IRET(%ebx)
        movw    FRAME_FLAGS(%esp), %ax
        movw    %ax, %fs:ENTRY_IRET+4(%ebx)
        popal
        addl    $2, %esp
        popw    %es
        popw    %fs
        popw    %gs
        addl    $6, %esp
        lssl    (%esp), %esp
        retl
        .size   rt_int_common, .-rt_int_common

        .bss
        .globl  rt_tmp_body, rt_tmp_esp, rt_tmp_ss, rt_chain_flag
        .balign 4
rt_tmp_body:    .long 0
rt_tmp_esp:     .long 0
rt_tmp_ss:      .word 0
rt_chain_flag:  .byte 0

        .section .note.GNU-stack,"",@progbits
