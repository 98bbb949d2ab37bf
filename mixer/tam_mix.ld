/* TAM-MIX: the tiny model of cmake/com.ld, with the code and data used only
 * before going resident (the start-up, the option parser, the notices and
 * usage text, the argument splitter, the heap set-up, the /U command) moved
 * past the pop-up stack. The memory kept resident then ends at the stack's
 * top. In the file that transient part follows the resident image; crt0.S
 * moves it up to where it is linked before anything else runs.
 *
 * The transient objects are listed twice below: left out of the resident
 * sections, then gathered into .transient. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)
SECTIONS
{
  . = 0x100;
  .entry : { KEEP(*(.text.startup_entry)) }
  .text : {
    EXCLUDE_FILE(*/resident/main.cpp.o */resident/options.cpp.o */resident/uninstall_command.cpp.o
                   */dosrt.dir/crt0.S.o */dosrt.dir/start.cpp.o */dosrt.dir/args.cpp.o
                   */dosrt.dir/format.cpp.o */dosrt.dir/heap.cpp.o */dosrt.dir/resume.S.o) *(.text .text.*)
  }
  .rodata : {
    EXCLUDE_FILE(*/resident/main.cpp.o */resident/options.cpp.o */resident/uninstall_command.cpp.o
                   */dosrt.dir/crt0.S.o */dosrt.dir/start.cpp.o */dosrt.dir/args.cpp.o
                   */dosrt.dir/format.cpp.o */dosrt.dir/heap.cpp.o */dosrt.dir/resume.S.o) *(.rodata .rodata.*)
  }
  .data : {
    EXCLUDE_FILE(*/resident/main.cpp.o */resident/options.cpp.o */resident/uninstall_command.cpp.o
                   */dosrt.dir/crt0.S.o */dosrt.dir/start.cpp.o */dosrt.dir/args.cpp.o
                   */dosrt.dir/format.cpp.o */dosrt.dir/heap.cpp.o */dosrt.dir/resume.S.o) *(.data .data.*)
  }
  _resident_image_end = .;
  .bss (NOLOAD) : {
    _bss_start = .;
    EXCLUDE_FILE(*/resident/main.cpp.o */resident/options.cpp.o */resident/uninstall_command.cpp.o
                   */dosrt.dir/crt0.S.o */dosrt.dir/start.cpp.o */dosrt.dir/args.cpp.o
                   */dosrt.dir/format.cpp.o */dosrt.dir/heap.cpp.o */dosrt.dir/resume.S.o) *(.bss .bss.*)
  }
  . = ALIGN(16);
  _end = .;
  /* The heap holds the pop-up stack and nothing else (RT_HEAP_NEED in
   * mixer/resident/main.cpp, the block's header included). The resident
   * size ends at the block's end. */
  . += rt_heap_need;
  . = ALIGN(16);
  _heap_end = .;
  _resident_end = .;

  /* Everything below is given back when the program goes resident. */
  .transient_bss (NOLOAD) : { *(.bss .bss.*) *(COMMON) }
  _bss_end = .;
  . = ALIGN(16);
  .transient : AT(_resident_image_end) {
    _transient_start = .;
    *(.transient .transient.*)
    *(.text .text.*)
    *(.rodata .rodata.*)
    *(.data .data.*)
  }
  _transient_load = LOADADDR(.transient);
  _transient_size = SIZEOF(.transient);
  /* From where a transient address is linked to where DOS loaded it. */
  _transient_shift = LOADADDR(.transient) - ADDR(.transient);
  . = ALIGN(16);
  _mem_end = .;
  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.init_array*) *(.fini_array*) *(.ctors*) *(.dtors*) }
}
/* Nothing resident may reach into what is given back. */
NOCROSSREFS_TO(.transient .text .rodata .data)
NOCROSSREFS_TO(.transient_bss .text .rodata .data)
/* The block must hold the transient part too while it runs, and the stack
 * reserve (runtime/heap.cpp) above it. */
ASSERT(_mem_end + rt_stack_reserve <= 0x10000,
       "the resident part, the pop-up stack, the transient part and the stack reserve do not fit in the 64 KiB segment")
_mem_paragraphs = (_mem_end + rt_stack_reserve + 15) >> 4;
