/* The ROM at F000h: everything the emulated processor finds in the BIOS
 * segment, linked by emu/rom.ld and built into the emulator (emu/rom.cpp).
 *
 * Two kinds of code live here:
 *
 * - Host entries (HOST_ENTRY) from F000:0010: the CPU's code hook stops at
 *   such a label, the service written in C++ that is bound to it runs, and
 *   it chooses in rom_slot where the far jump goes on: an IRET, the wait,
 *   a guest's handler. A service is bound to its label by name: INT n's
 *   host service to service_NNh, other entries to the label they give.
 * - Plain code from F000:E000 up to the reset entry, which the CPU runs at
 *   full speed with no hook: what programs call in tight loops.
 *
 * Programs see these addresses in the vector table and chain to them, so a
 * routine keeps its place: new ones go after the last of their area. */
        .code16
        .section .rom,"ax",@progbits

/* Far jump through the slot the host has just set. */
        .macro HOST_ENTRY
        ljmpw *%cs:rom_slot
        .endm

/* End of a hardware interrupt at the master controller, and back. */
        .macro EOI_MASTER_IRET
        push %ax
        mov $0x20, %al
        out %al, $0x20
        pop %ax
        iret
        .endm

/* The same, slave controller first, for lines 8-15. */
        .macro EOI_BOTH_IRET
        push %ax
        mov $0x20, %al
        out %al, $0xA0
        out %al, $0x20
        pop %ax
        iret
        .endm

/* INT 16h's key at the head of the buffer, if any, into AX; BX and DS
 * saved (kbd_int16_empty when there is none). */
        .macro HEAD_KEY
        push %ds
        push %bx
        push $0x40
        pop %ds
        mov 0x1A, %bx
        cmp 0x1C, %bx
        je kbd_int16_empty
        mov (%bx), %ax
        .endm

        .macro ENTRY name
        .globl \name
\name:
        .endm

/* ---- F000:0000: host entries ------------------------------------------- */

ENTRY rom_slot                  /* the far pointer HOST_ENTRY jumps through */
        .word 0, 0
        .org 0x10

/* What every service shares (emu/service_engine.cpp). */
ENTRY rom_iret                  /* where an unclaimed vector points */
        iret
ENTRY rom_wait                  /* a service waits for an interrupt */
        sti
        hlt
        cli
ENTRY rom_resume                /* ... and carries on */
        HOST_ENTRY
ENTRY rom_invoke_return         /* a guest interrupt a service invoked returns */
        HOST_ENTRY

/* After a reset: start the system; should it come back, stay here. */
ENTRY rom_boot
        int $0x19
1:      hlt
        jmp 1b

/* The BIOS (emu/bios/bios.cpp). */
ENTRY bios_int08                /* timer tick: the host counts it here */
        nop
        int $0x1C               /* the user's tick hook */
        EOI_MASTER_IRET
ENTRY bios_irq_master           /* an interrupt no one claimed, lines 2-7 */
        EOI_MASTER_IRET
ENTRY bios_irq_slave            /* lines 8-15 */
        EOI_BOTH_IRET
/* Line 9 is where a device on bus line 2 arrives: acknowledge the slave
 * and hand it to INT 0Ah, whose handler acknowledges the master. */
ENTRY bios_int71
        push %ax
        mov $0x20, %al
        out %al, $0xA0
        pop %ax
        int $0x0A
        iret
ENTRY service_11h               /* equipment */
        HOST_ENTRY
ENTRY service_12h               /* memory size */
        HOST_ENTRY
ENTRY service_13h               /* disk */
        HOST_ENTRY
ENTRY service_15h               /* system services */
        HOST_ENTRY
ENTRY service_1Ah               /* clock */
        HOST_ENTRY
ENTRY service_19h               /* bootstrap */
        HOST_ENTRY
ENTRY service_00h               /* divide error */
        HOST_ENTRY
ENTRY service_10h               /* video (emu/bios/video.cpp) */
        HOST_ENTRY

/* The keyboard BIOS (emu/bios/keyboard_bios.cpp). INT 09h: the host reads
 * and translates the scan code, then goes on to one of the two below (or
 * to the reset entry for Ctrl-Alt-Del). */
ENTRY kbd_int09
        HOST_ENTRY
ENTRY kbd_int09_break           /* Ctrl-Break: the program's INT 1Bh first */
        int $0x1B
ENTRY kbd_int09_eoi
        EOI_MASTER_IRET
ENTRY service_16h               /* the calls kbd_int16 leaves to the host */
        HOST_ENTRY

ENTRY service_33h               /* the mouse driver, when there is one */
        HOST_ENTRY

/* DOS (emu/dos/dos.cpp). */
ENTRY service_20h
        HOST_ENTRY
ENTRY service_21h
        HOST_ENTRY
ENTRY service_27h
        HOST_ENTRY
ENTRY service_29h
        HOST_ENTRY

/* The command interpreter (emu/shell/shell.cpp): its resident part in
 * memory calls or jumps to these. */
ENTRY shell_command_entry
        HOST_ENTRY
ENTRY shell_int2e_entry
        HOST_ENTRY
ENTRY shell_int23_entry
        HOST_ENTRY
ENTRY shell_int24_entry
        HOST_ENTRY

/* Entries for services added while the machine runs (a test's own
 * interrupt, a recorder in front of a vector), handed out in order. */
        .set SPARE_ENTRIES, 256
ENTRY rom_spare_entries
        .rept SPARE_ENTRIES
        HOST_ENTRY
        .endr
ENTRY rom_spare_entries_end
        .globl rom_spare_entry_size
        .set rom_spare_entry_size, (rom_spare_entries_end - rom_spare_entries) / SPARE_ENTRIES
ENTRY rom_entries_end

/* ---- F000:E000: plain code --------------------------------------------- */
        .org 0xE000             /* (the assembler refuses to go back) */

/* INT 16h. What a program polls in a loop, a key waiting (01h, 11h) and
 * the shift state (02h), is answered here, as a PC's BIOS does, without
 * leaving the CPU; the host service takes every other call, and a poll of
 * an empty buffer made with interrupts disabled (it lets them in
 * meanwhile). Machine::set_quick_answer's twin (KeyboardBios::quick_int16)
 * counts the blocks of each path below: keep the two alike. */
ENTRY kbd_int16
        cmp $0x01, %ah
        je 3f
        cmp $0x11, %ah
        je 2f
        cmp $0x02, %ah
        je 1f
        jmp service_16h
1:      push %ds                /* 02h: the shift state */
        push $0x40
        pop %ds
        mov 0x17, %al
        pop %ds
        iret
2:      HEAD_KEY                /* 11h */
        jmp 5f
3:      HEAD_KEY                /* 01h */
/* As compatible_key: grey keys as the ones they stand for. */
        cmp $0xE0, %ah
        jne 4f
        mov $0x1C, %ah
        cmp $0x2F, %al
        jne 5f
        mov $0x35, %ah
        jmp 5f
4:      cmp $0xE0, %al
        jne 5f
        test %ah, %ah
        jz 5f
        xor %al, %al
/* Found: ZF clear in the FLAGS image the IRET restores. */
5:      pop %bx
        pop %ds
        push %bp
        mov %sp, %bp
        andb $0xBF, 6(%bp)
        pop %bp
        iret
/* Empty: ZF set, unless the caller has interrupts disabled. The BIOS lets
 * interrupts in for a moment while it looks (STI; JMP; CLI), so a key or
 * tick due comes in now. */
ENTRY kbd_int16_empty
        pop %bx
        pop %ds
        push %bp
        mov %sp, %bp
        testb $0x02, 7(%bp)     /* IF */
        jz 6f
        sti
        jmp kbd_int16_window
ENTRY kbd_int16_window
        cli
        orb $0x40, 6(%bp)
        pop %bp
        iret
6:      pop %bp
        jmp service_16h

/* Run once while the emulator is built, before any hook (emu/machine.cpp):
 * the CPU library reports new translations only after one block has led on
 * to another. */
ENTRY rom_prime
        jmp 1f
1:      hlt

/* The command interpreter's resident part (emu/shell/shell.cpp), which it
 * copies into its own block at 100h; never run here. The command loop,
 * then 8 bytes apart the entries its INT 2Eh, 23h and 24h vectors point
 * at. */
        .balign 8, 0
ENTRY shell_resident
1:      pushf
        lcall $0xF000, $shell_command_entry
        jmp 1b
        .balign 8, 0
        ljmp $0xF000, $shell_int2e_entry
        .balign 8, 0
        ljmp $0xF000, $shell_int23_entry
        .balign 8, 0
        ljmp $0xF000, $shell_int24_entry
ENTRY shell_resident_end

/* DOS's code in conventional memory (emu/dos/dos.cpp), which it copies
 * from here; never run here. Each piece ends at its name with _end. A
 * program's PSP: INT 20h at offset 0 (where a near RET from a .COM goes),
 * at 5 the old CP/M-style entry, a far call whose target wraps round to
 * the INT 30h vector's place, and at 50h the far-callable DOS entry. */
ENTRY dos_psp_exit
        int $0x20
ENTRY dos_psp_exit_end
ENTRY dos_psp_cpm_call
        lcall $0xF01D, $0xFEF0
ENTRY dos_psp_cpm_call_end
ENTRY dos_psp_call
        int $0x21
        lret
ENTRY dos_psp_call_end
/* The devices' strategy and interrupt entries: nothing to do. */
ENTRY dos_device_stub
        lret
ENTRY dos_device_stub_end

ENTRY rom_code_end

/* ---- F000:FFF0: the reset entry ---------------------------------------- */
        .org 0xFFF0
ENTRY rom_reset                 /* a jump here restarts the machine */
        HOST_ENTRY
/* What programs read to learn the machine (FFFF:0005, FFFF:000E): the
 * BIOS date, MM/DD/YY, and the model byte of an AT-class PC. */
        .org 0xFFF5
ENTRY rom_bios_date
        .ascii "06/18/93"
        .org 0xFFFE
ENTRY rom_model
        .byte 0xFC
        .org 0x10000

        .section .note.GNU-stack,"",@progbits
