/* rt_int2f_resumable(ax, resumed): a multiplex call that may not come back
 * the ordinary way.
 *
 * INT 2Fh is made with AX = ax and BX:DX = a continuation point inside this
 * routine. When the interrupt returns, the result is the AL it returned,
 * sign-extended. The program answering may instead end itself through DOS
 * with its terminate address set to BX:DX; DOS then frees it and jumps to
 * the continuation point with no register but CS:IP worth anything. There
 * our data segment is reloaded from a word of the code segment, the stack
 * from the values saved before the call, and the routine returns `resumed`
 * to its caller as if the call had come back. */
        .code16
        .section .text.rt_int2f_resumable,"ax",@progbits
        .globl  rt_int2f_resumable
        .type   rt_int2f_resumable, @function
rt_int2f_resumable:
        pushl   %ebp
        pushl   %edi
        pushl   %esi
        pushl   %ebx
        /* args: ax at 20(%esp), resumed at 24 */
        movw    %ds, %cs:rt_resume_ds
        movw    24(%esp), %ax
        movw    %ax, rt_resume_value
        movl    %esp, rt_resume_esp
        movw    %ss, rt_resume_ss
        movw    20(%esp), %ax
        movw    %cs, %bx
        movw    $.Lcontinue, %dx
        int     $0x2f
        /* Back the ordinary way: the answer may have changed anything but
         * CS:IP, so rebuild our state just the same. */
        movw    %cs:rt_resume_ds, %ds
        lssl    rt_resume_esp, %esp
        movsbl  %al, %eax
        jmp     .Lreturn
.Lcontinue:
        cli
        movw    %cs:rt_resume_ds, %ds
        lssl    rt_resume_esp, %esp
        sti
        movswl  rt_resume_value, %eax
.Lreturn:
        pushw   %ds
        popw    %es
        cld
        popl    %ebx
        popl    %esi
        popl    %edi
        popl    %ebp
        retl
        .size   rt_int2f_resumable, .-rt_int2f_resumable

        /* Read through CS before DS can be trusted. */
rt_resume_ds:   .word 0

        .section .bss.rt_int2f_resumable,"aw",@nobits
        .balign 4
rt_resume_esp:  .long 0
rt_resume_ss:   .word 0
rt_resume_value: .word 0

        .section .note.GNU-stack,"",@progbits
