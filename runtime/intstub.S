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
        .code16
        .text
        .globl  rt_int_common
        .type   rt_int_common, @function
/* IntFrame: edi esi ebp esp ebx edx ecx eax (0..31), ds 32, es 34, fs 36,
 * gs 38, ip 40, cs 42, flags 44, then the way back: old esp 46, old ss 50.
 * Entry stack (the caller's): ret(4) eax(4) ds(2) ip cs flags. */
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
        subl    $6, %esp
        pushw   %gs
        pushw   %fs
        pushw   %es
        pushw   $0
        pushal
        movw    50(%esp), %fs
        movzwl  46(%esp), %ebx
        movl    %fs:4(%ebx), %eax
        movl    %eax, 28(%esp)
        movw    %fs:8(%ebx), %ax
        movw    %ax, 32(%esp)
        movl    %fs:10(%ebx), %eax
        movl    %eax, 40(%esp)
        movw    %fs:14(%ebx), %ax
        movw    %ax, 44(%esp)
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
        movw    50(%esp), %fs
        movzwl  46(%esp), %ebx
        movl    28(%esp), %eax
        movl    %eax, %fs:4(%ebx)
        movw    32(%esp), %ax
        movw    %ax, %fs:8(%ebx)
        movl    40(%esp), %eax
        movl    %eax, %fs:10(%ebx)
        movw    44(%esp), %ax
        movw    %ax, %fs:14(%ebx)
        popal
        addl    $2, %esp
        popw    %es
        popw    %fs
        popw    %gs
        addl    $6, %esp
        lssl    (%esp), %esp
        retl
        .size   rt_int_common, .-rt_int_common

/* rt_call_far_int(target, frame): call the handler at *target as an
 * interrupt (flags pushed, far call) with every register taken from *frame,
 * and store what it returns, flags included, back into *frame. */
        .globl  rt_call_far_int
        .type   rt_call_far_int, @function
rt_call_far_int:
        pushal
        pushw   %fs
        pushw   %gs
        /* args: target at 40(%esp), frame at 44 */
        movl    40(%esp), %esi
        pushl   (%esi)                  /* offset, segment */
        movl    48(%esp), %esi          /* frame */
        pushw   44(%esi)                /* flags image */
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
        cli
        lcallw  *%ss:2(%esp)
        pushfw
        pushw   %gs
        pushw   %fs
        pushw   %es
        pushw   %ds
        pushal
        movw    %ss, %ax
        movw    %ax, %ds
        movw    %ax, %es
        /* 32 regs + 8 segs + 2 flags + 4 vector + 36 saved + 4 ret */
        movl    90(%esp), %edi          /* frame */
        movl    %esp, %esi
        movw    $10, %cx
        cld
        rep movsl
        movw    (%esi), %ax
        movw    %ax, 4(%edi)            /* flags at 44 */
        leal    46(%esp), %esp
        popw    %gs
        popw    %fs
        popal
        retl
        .size   rt_call_far_int, .-rt_call_far_int

        .bss
        .globl  rt_tmp_body, rt_tmp_esp, rt_tmp_ss, rt_chain_flag
        .balign 4
rt_tmp_body:    .long 0
rt_tmp_esp:     .long 0
rt_tmp_ss:      .word 0
rt_chain_flag:  .byte 0

        .section .note.GNU-stack,"",@progbits
