/* The ROM (emu/rom.S): one 64 KiB segment, linked at offset 0 of F000h,
 * so that every symbol's value is its offset in the segment. */
OUTPUT_FORMAT(elf32-i386)
ENTRY(rom_reset)
SECTIONS
{
  . = 0;
  .rom : { KEEP(*(.rom)) }
  /DISCARD/ : { *(.note*) *(.comment) *(.eh_frame) }
}
ASSERT(SIZEOF(.rom) == 0x10000, "the ROM fills its 64 KiB segment exactly");
ASSERT(rom_reset == 0xFFF0, "the reset entry is at F000:FFF0");
ASSERT(kbd_int16 == 0xE000, "the plain code begins at F000:E000");
ASSERT(shell_resident_end - shell_resident == 0x1D, "the shell's resident part: a loop and three jumps, 8 bytes apart");
ASSERT(dos_psp_exit_end - dos_psp_exit == 2, "the PSP's INT 20h: 2 bytes, before the memory top at offset 2");
ASSERT(dos_psp_cpm_call_end - dos_psp_cpm_call == 5, "the PSP's far call: offsets 5 to 9");
ASSERT(dos_psp_call_end - dos_psp_call == 3, "the PSP's DOS entry at 50h: INT 21h and RETF");
ASSERT(rom_bios_date == 0xFFF5 && rom_model == 0xFFFE, "the BIOS date at F000:FFF5, the model byte at F000:FFFE");
