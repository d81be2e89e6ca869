/* A .COM program: one segment for code, data and stack, loaded at 0100h
   behind the program segment prefix. The stack lies at the end of .bss, so
   the memory the program needs ends at __memory_end. The output stays ELF
   (objcopy makes the flat image), since --gc-sections does nothing when the
   script itself asks for a binary. */
OUTPUT_FORMAT(elf32-i386)
ENTRY(_start)
__stack_bytes = DEFINED(__stack_size) ? __stack_size : 4096;
SECTIONS
{
  . = 0x100;
  .text : {
    KEEP(*(.startup))
    *(.text .text.*)
  }
  .rodata : { *(.rodata .rodata.*) }
  .init_array : {
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array))
    __init_array_end = .;
  }
  .data : { *(.data .data.*) }
  __image_end = .;
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(16);
    . += __stack_bytes;
    __stack_top = .;
    __bss_end = .;
  }
  __memory_end = .;
  __memory_paragraphs = (__memory_end + 15) / 16;
  ASSERT(__memory_end <= 0xFFF0, "the program does not fit one segment")
  /DISCARD/ : {
    *(.comment) *(.note*) *(.eh_frame*) *(.fini_array*) *(.ctors) *(.dtors)
  }
}
