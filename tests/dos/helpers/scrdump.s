# SCRDUMP file: writes the screen copy (text memory and cursor) to `file`.
        .code16
        .include "screen_copy.inc"
        .text
        .globl _start
_start:
        movw $copy, %di
        call copy_screen
        call tail_word
        testw %dx, %dx
        jz failed
        movw $copy, %si
        movw $SCREEN_COPY_SIZE, %cx
        call write_new_file
        jc failed
        movw $0x4C00, %ax
        int $0x21
failed:
        movw $0x4C01, %ax
        int $0x21

        .bss
copy:   .skip SCREEN_COPY_SIZE
