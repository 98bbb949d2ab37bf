/* TAM-MIX: the tiny model of cmake/com.ld, laid out so that the code and
 * data used only before going resident (the start-up, the option parser,
 * the notices and usage text, the argument splitter, the heap set-up, the /U
 * command) need not stay, and so that the installation check, the
 * already-installed answer and /U run in little more memory than the file.
 *
 *   PSP  resident code and data  | start-up part, its BSS  | (stack)
 *                                | screen buffers (RT_NOINIT)  pop-up stack |
 *                                ^ end of the file's image      resident end ^
 *
 * The start-up part is linked where DOS loads it, right after the resident
 * image, over the resident buffers that hold nothing until the window first
 * opens (RT_NOINIT, runtime/transient.h). So the resident copy's other
 * zero-initialised variables are zeros in the file: the start-up writes them
 * and the hooks read them while it runs. Nothing is moved at start.
 *
 * What is transient is named by its sections: the start-up library
 * (tam_mix_startup, mixer/CMakeLists.txt) has every section renamed
 * .transient.*, and so has each routine marked RT_TRANSIENT and crt0.S's
 * start-up code. No object is named here. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)
SECTIONS
{
  . = 0x100;
  .entry : { KEEP(*(.text.startup_entry)) }
  .text : { *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .data : {
    *(.data .data.*)
    /* Zeros in the file: the start-up part lies where a BSS would be. */
    *(.bss .bss.*)
    *(COMMON)
  }
  . = ALIGN(16);
  _resident_image_end = .;

  /* The start-up part, run where it is loaded, and its BSS (cleared by
   * crt0.S). All of it is given back when the program goes resident. */
  .transient : {
    _transient_start = .;
    *(.transient.text .transient.text.*)
    *(.transient.rodata .transient.rodata.*)
    *(.transient.data .transient.data.*)
  }
  _transient_size = SIZEOF(.transient);
  .transient_bss (NOLOAD) : {
    _bss_start = .;
    *(.transient.bss .transient.bss.*)
    _bss_end = .;
  }
  _transient_end = .;

  /* Resident again, over the start-up part. */
  . = _resident_image_end;
  .noinit (NOLOAD) : { *(.noinit .noinit.*) }
  . = ALIGN(16);
  _end = .;
  /* The heap holds the pop-up stack and nothing else (RT_HEAP_NEED in
   * mixer/resident/main.cpp, the block's header included). The resident
   * size ends at the block's end. */
  . += rt_heap_need;
  . = ALIGN(16);
  _heap_end = .;
  _resident_end = .;
  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.init_array*) *(.fini_array*) *(.ctors*) *(.dtors*) }
}
/* Nothing resident may reach into what is given back. */
NOCROSSREFS_TO(.transient .text .rodata .data)
NOCROSSREFS_TO(.transient_bss .text .rodata .data)
/* Taking the pop-up stack writes its block's header at _end: the start-up
 * part must end below it, inside the buffers it lies over. */
ASSERT(_transient_end <= _end,
       "the start-up part and its BSS reach past the resident buffers they lie over (RT_NOINIT)")
ASSERT(_resident_end + rt_stack_reserve <= 0x10000,
       "the resident part, the pop-up stack and the stack reserve do not fit in the 64 KiB segment")
/* What crt0.S asks of the memory block before anything is written: the
 * file's image and the start-up's BSS, and the stack reserve (runtime/heap.cpp)
 * above them. That is all the installation check, the already-installed
 * answer and /U need. */
_mem_end = _transient_end;
_mem_paragraphs = (_mem_end + rt_stack_reserve + 15) >> 4;
/* What installing needs besides: the resident part with its buffers and its
 * pop-up stack, and the stack reserve above it. Taking the pop-up stack from
 * the heap is that check (mixer/resident/main.cpp). */
_install_paragraphs = (_resident_end + rt_stack_reserve + 15) >> 4;
