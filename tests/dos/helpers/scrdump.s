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
        movb $0x3C, %ah             # create (or truncate) the file
        xorw %cx, %cx
        int $0x21
        jc failed
        movw %ax, %bx
        movb $0x40, %ah
        movw $SCREEN_COPY_SIZE, %cx
        movw $copy, %dx
        int $0x21
        jc failed
        cmpw $SCREEN_COPY_SIZE, %ax
        jne failed
        movb $0x3E, %ah
        int $0x21
        movw $0x4C00, %ax
        int $0x21
failed:
        movw $0x4C01, %ax
        int $0x21

        .bss
copy:   .skip SCREEN_COPY_SIZE
