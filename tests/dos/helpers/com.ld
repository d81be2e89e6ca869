/* A .COM image: loaded at offset 100h of its segment, code and data in one
   piece, the zero-filled buffers after the image (not stored in the file). */
SECTIONS {
  . = 0x100;
  .text : { *(.text) *(.data) *(.rodata*) }
  .bss (NOLOAD) : { *(.bss) *(COMMON) }
  image_end = .;
  /DISCARD/ : { *(*) }
}
