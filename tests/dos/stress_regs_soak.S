/* stress_soak(plan): fills every register with the plan's values and checks
 * them, round after round, while interrupts come and go: the 32-bit general
 * registers (ESP with a pattern in its upper half), DS, ES, FS, GS, SS, the
 * flags (arithmetic flags and DF as the plan says, IF on), and 64 double
 * words pattern pushed on the stack just above SP. Whatever an interrupt
 * handler does in between, each round must find all of it as it was.
 *
 * Interrupts come in between basic blocks. Each round begins with a chain
 * of jumps that changes nothing, flags included, so that most of them come
 * at a place where every register and flag already holds its final value;
 * the checks that follow need a few scratch registers and the flags, and
 * load them again before the next round.
 *
 * The loop ends when soak_stop becomes non-zero, after soak_limit rounds
 * when that is non-zero, or at the first difference: soak_failure then says
 * what differed (see stress_regs.h), soak_seen and soak_expected the values,
 * soak_where the stack offset for a pattern word.
 *
 * When soak_request becomes non-zero the loop makes an un-install request
 * to the resident program under the plan's multiplex AX: INT 2Fh with BX:DX
 * a continuation point here, for the program that answers by ending itself
 * through DOS. A DOS call made at the soak's own stack position just before
 * puts DOS's resume point below the pattern words. Back either way, the
 * registers are loaded again and the next round checks the stack.
 *
 * Every variable is reached through CS: DS holds the plan's value during the
 * soak. This is a test program's own code; the programs' assembly is all in
 * runtime/. */
        .code16

        .set    PATTERN_WORDS, 64
        .set    NEUTRAL_BLOCKS, 64
        .set    PATTERN_STEP, 0x01030507
        /* CF, bit 1, PF, AF, ZF, SF, TF, IF, DF, OF */
        .set    FLAG_MASK, 0x0FD7

        /* soak_failure values (stress_regs.h) */
        .set    BAD_EAX, 1
        .set    BAD_EBX, 2
        .set    BAD_ECX, 3
        .set    BAD_EDX, 4
        .set    BAD_ESI, 5
        .set    BAD_EDI, 6
        .set    BAD_EBP, 7
        .set    BAD_ESP, 8
        .set    BAD_DS, 9
        .set    BAD_ES, 10
        .set    BAD_FS, 11
        .set    BAD_GS, 12
        .set    BAD_SS, 13
        .set    BAD_FLAGS, 14
        .set    BAD_STACK, 15

        .section .text.stress_soak,"ax",@progbits
        .globl  stress_soak
        .type   stress_soak, @function
stress_soak:
        pushal
        pushw   %ds
        pushw   %es
        pushw   %fs
        pushw   %gs
        pushfl
        cld
        /* The plan (52 bytes) into soak_exp, same layout. args: plan at
         * 48(%esp) past the 44 bytes pushed and the return address. */
        movl    48(%esp), %esi
        pushw   %ds
        popw    %es
        movw    $soak_exp, %di
        movw    $26, %cx
        rep movsw
        movzwl  soak_exp+38, %eax
        orl     $0x0202, %eax
        andl    $~0x0100, %eax
        movl    %eax, soak_flags
        andl    $FLAG_MASK, %eax
        movl    %eax, soak_flags_masked
        movw    $0, soak_failure
        movl    $0, soak_rounds

        movl    %esp, soak_caller_esp
        movw    %ss, soak_ss

        /* The pattern words, the first pushed highest up, and their copy
         * in the same order as they lie on the stack. */
        movl    soak_exp+40, %eax
        movw    $PATTERN_WORDS, %cx
        movw    $soak_pattern_copy+4*PATTERN_WORDS, %di
1:      pushl   %eax
        subw    $4, %di
        movl    %eax, (%di)
        addl    $PATTERN_STEP, %eax
        loop    1b

        /* ESP with the plan's upper half. */
        movzwl  %sp, %eax
        movzwl  soak_exp+28, %ecx
        shll    $16, %ecx
        orl     %ecx, %eax
        movl    %eax, soak_esp
        movl    %eax, %esp
        movw    $1, soak_running

.Lload:
        movw    %cs:soak_exp+32, %ax
        movw    %ax, %es
        movw    %cs:soak_exp+34, %ax
        movw    %ax, %fs
        movw    %cs:soak_exp+36, %ax
        movw    %ax, %gs
        movw    %cs:soak_exp+30, %ax
        movw    %ax, %ds
        movl    %cs:soak_exp+0, %eax
        movl    %cs:soak_exp+4, %ebx
        movl    %cs:soak_exp+8, %ecx
        movl    %cs:soak_exp+12, %edx
        movl    %cs:soak_exp+16, %esi
        movl    %cs:soak_exp+20, %edi
        movl    %cs:soak_exp+24, %ebp
        pushl   %cs:soak_flags
        popfl

.Lround:
        .rept   NEUTRAL_BLOCKS
        jmp     .+2
        .endr
        pushfl
        popl    %cs:soak_seen_flags
        cmpl    %cs:soak_exp+0, %eax
        jne     .Lbad_eax
        cmpl    %cs:soak_exp+4, %ebx
        jne     .Lbad_ebx
        cmpl    %cs:soak_exp+8, %ecx
        jne     .Lbad_ecx
        cmpl    %cs:soak_exp+12, %edx
        jne     .Lbad_edx
        cmpl    %cs:soak_exp+16, %esi
        jne     .Lbad_esi
        cmpl    %cs:soak_exp+20, %edi
        jne     .Lbad_edi
        cmpl    %cs:soak_exp+24, %ebp
        jne     .Lbad_ebp
        cmpl    %cs:soak_esp, %esp
        jne     .Lbad_esp
        /* From here EAX, ECX, EDX, ESI and EDI are scratch; they are loaded
         * again at the end of the round. */
        movw    %ds, %ax
        cmpw    %cs:soak_exp+30, %ax
        movw    $BAD_DS, %dx
        jne     .Lbad_segment
        movw    %es, %ax
        cmpw    %cs:soak_exp+32, %ax
        movw    $BAD_ES, %dx
        jne     .Lbad_segment
        movw    %fs, %ax
        cmpw    %cs:soak_exp+34, %ax
        movw    $BAD_FS, %dx
        jne     .Lbad_segment
        movw    %gs, %ax
        cmpw    %cs:soak_exp+36, %ax
        movw    $BAD_GS, %dx
        jne     .Lbad_segment
        movw    %ss, %ax
        cmpw    %cs:soak_ss, %ax
        movw    $BAD_SS, %dx
        jne     .Lbad_segment
        movl    %cs:soak_seen_flags, %eax
        andl    $FLAG_MASK, %eax
        cmpl    %cs:soak_flags_masked, %eax
        jne     .Lbad_flags

        /* The pattern words against their copy: DS:SI the stack, ES:DI
         * the copy. DS and ES were just checked; they are loaded again. */
        movw    %ss, %ax
        movw    %ax, %ds
        movw    %cs, %ax
        movw    %ax, %es
        movw    %sp, %si
        movw    $soak_pattern_copy, %di
        movw    $PATTERN_WORDS, %cx
        cld
        repe cmpsl
        jne     .Lbad_stack
        movw    %cs:soak_exp+30, %ax
        movw    %ax, %ds
        movw    %cs:soak_exp+32, %ax
        movw    %ax, %es

        incl    %cs:soak_rounds
        cmpw    $0, %cs:soak_stop
        jne     .Ldone
        movl    %cs:soak_exp+44, %eax   /* soak_limit in the plan */
        testl   %eax, %eax
        jz      3f
        cmpl    %cs:soak_rounds, %eax
        jbe     .Ldone
3:      cmpw    $0, %cs:soak_request
        jne     .Lrequest
        movl    %cs:soak_exp+0, %eax
        movl    %cs:soak_exp+8, %ecx
        movl    %cs:soak_exp+12, %edx
        movl    %cs:soak_exp+16, %esi
        movl    %cs:soak_exp+20, %edi
        pushl   %cs:soak_flags
        popfl
        jmp     .Lround

.Lrequest:
        movw    $0, %cs:soak_request
        movw    $0, %cs:soak_request_result
        movb    $0x30, %ah              /* DOS version: DOS keeps this SP */
        int     $0x21
        movw    %cs:soak_exp+48, %ax    /* the multiplex AX */
        movw    %cs, %bx
        movw    $.Lcontinued, %dx
        int     $0x2f
        cbw
        movw    %ax, %cs:soak_request_result
        jmp     .Lback
.Lcontinued:
        cli
        movw    $2, %cs:soak_request_result
.Lback:
        cli
        movw    %cs:soak_ss, %ss
        movl    %cs:soak_esp, %esp
        sti
        incw    %cs:soak_requests_done
        jmp     .Lload

.Lbad_eax:
        movl    %eax, %cs:soak_seen
        movl    %cs:soak_exp+0, %eax
        movw    $BAD_EAX, %dx
        jmp     .Lbad
.Lbad_ebx:
        movl    %ebx, %cs:soak_seen
        movl    %cs:soak_exp+4, %eax
        movw    $BAD_EBX, %dx
        jmp     .Lbad
.Lbad_ecx:
        movl    %ecx, %cs:soak_seen
        movl    %cs:soak_exp+8, %eax
        movw    $BAD_ECX, %dx
        jmp     .Lbad
.Lbad_edx:
        movl    %edx, %cs:soak_seen
        movl    %cs:soak_exp+12, %eax
        movw    $BAD_EDX, %dx
        jmp     .Lbad
.Lbad_esi:
        movl    %esi, %cs:soak_seen
        movl    %cs:soak_exp+16, %eax
        movw    $BAD_ESI, %dx
        jmp     .Lbad
.Lbad_edi:
        movl    %edi, %cs:soak_seen
        movl    %cs:soak_exp+20, %eax
        movw    $BAD_EDI, %dx
        jmp     .Lbad
.Lbad_ebp:
        movl    %ebp, %cs:soak_seen
        movl    %cs:soak_exp+24, %eax
        movw    $BAD_EBP, %dx
        jmp     .Lbad
.Lbad_esp:
        movl    %esp, %cs:soak_seen
        movl    %cs:soak_esp, %eax
        movw    $BAD_ESP, %dx
        jmp     .Lbad
.Lbad_segment:
        movzwl  %ax, %eax
        movl    %eax, %cs:soak_seen
        movl    $0, %cs:soak_expected
        jmp     .Lbad_stored
.Lbad_flags:
        movl    %eax, %cs:soak_seen
        movl    %cs:soak_flags_masked, %eax
        movw    $BAD_FLAGS, %dx
        jmp     .Lbad
.Lbad_stack:
        /* The word that differed is the one before SI. */
        movl    %ss:-4(%si), %eax
        movl    %eax, %cs:soak_seen
        movl    %es:-4(%di), %eax
        subw    $4, %si
        movw    %si, %cs:soak_where
        movw    $BAD_STACK, %dx
.Lbad:
        movl    %eax, %cs:soak_expected
.Lbad_stored:
        movw    %dx, %cs:soak_failure

.Ldone:
        cli
        movw    %cs:soak_ss, %ss
        movl    %cs:soak_caller_esp, %esp
        sti
        movw    $0, %cs:soak_running
        popfl
        popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        popal
        retl
        .size   stress_soak, .-stress_soak

        /* Written every round: kept a page away from any code, since the
         * emulated CPU takes a write near code it has translated for a
         * change of that code and translates it again. Zero at start. */
        .section .bss.stress_soak,"aw",@nobits
        .balign 16
soak_away_from_code:    .space 4096
        .globl  soak_rounds, soak_seen, soak_expected, soak_stop, soak_request, soak_running
        .globl  soak_failure, soak_where, soak_request_result, soak_requests_done
        .type   soak_rounds, @object
soak_rounds:            .space 4
        .size   soak_rounds, 4
        .type   soak_seen, @object
soak_seen:              .space 4
        .size   soak_seen, 4
        .type   soak_expected, @object
soak_expected:          .space 4
        .size   soak_expected, 4
        .type   soak_stop, @object
soak_stop:              .space 2
        .size   soak_stop, 2
        .type   soak_request, @object
soak_request:           .space 2
        .size   soak_request, 2
        .type   soak_running, @object
soak_running:           .space 2
        .size   soak_running, 2
        .type   soak_failure, @object
soak_failure:           .space 2
        .size   soak_failure, 2
        .type   soak_where, @object
soak_where:             .space 2
        .size   soak_where, 2
        .type   soak_request_result, @object
soak_request_result:    .space 2
        .size   soak_request_result, 2
        .type   soak_requests_done, @object
soak_requests_done:     .space 2
        .size   soak_requests_done, 2
        .balign 4
soak_exp:               .space 52
soak_flags:             .space 4
soak_flags_masked:      .space 4
        .size   soak_flags_masked, 4
soak_seen_flags:        .space 4
        .size   soak_seen_flags, 4
soak_esp:               .space 4
        .size   soak_esp, 4
soak_caller_esp:        .space 4
        .size   soak_caller_esp, 4
soak_pattern_copy:      .space 4*PATTERN_WORDS
soak_ss:                .space 2
        .size   soak_ss, 2

        .section .note.GNU-stack,"",@progbits
