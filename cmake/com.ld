/* Tiny model: everything in one segment, loaded by DOS at offset 100h. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)
SECTIONS
{
  . = 0x100;
  .text : {
    KEEP(*(.text.startup_entry))
    *(.text .text.*)
    *(.transient.text .transient.text.*)
  }
  /* What a resident program gives back (runtime/transient.h) is kept here. */
  .rodata : { *(.rodata .rodata.*) *(.transient.rodata .transient.rodata.*) }
  .data : { *(.data .data.*) }
  _image_end = .;
  .bss (NOLOAD) : {
    _bss_start = .;
    *(.bss .bss.*)
    *(.noinit .noinit.*)
    *(COMMON)
    _bss_end = .;
  }
  . = ALIGN(16);
  _end = .;
  /* The heap starts at _end and keeps rt_stack_reserve bytes (runtime/heap.cpp)
   * below the stack, which DOS puts at the top of the segment; a program that
   * needs a heap block to start says how large (RT_HEAP_NEED, runtime/heap.h). */
  PROVIDE(rt_heap_need = 0);
  ASSERT(_end + rt_heap_need + rt_stack_reserve <= 0x10000,
         "image, BSS, the heap the program needs and the stack reserve do not fit in the 64 KiB segment")
  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.init_array*) *(.fini_array*) *(.ctors*) *(.dtors*) }
}
/* What crt0.S asks of the memory block: the image, the BSS, the heap block
 * the program needs and the stack reserve. */
_mem_end = _end + rt_heap_need;
_mem_paragraphs = (_mem_end + rt_stack_reserve + 15) >> 4;
