# KEYECHO: a check of the helpers themselves, without the menu. Reads keys
# through the BIOS as a program that polls does (looks until one waits, then
# reads it) and writes each key's word to standard output, up to Enter; then
# asks DOS for one more key the way the menu's key prompt does (throw away
# what was typed ahead, then wait) and writes it as a word too.
        .code16
        .text
        .globl _start
_start:
1:      movb $0x11, %ah
        int $0x16
        jz 1b
        movb $0x10, %ah
        int $0x16
        call put_word
        cmpb $0x0D, %al
        jne 1b
        movw $0x0C07, %ax
        int $0x21
        xorb %ah, %ah
        call put_word
        movw $0x4C00, %ax
        int $0x21

# Writes AX to standard output, low byte first; keeps AX.
put_word:
        pushw %ax
        movw %ax, word
        movb $0x40, %ah
        movw $1, %bx
        movw $2, %cx
        movw $word, %dx
        int $0x21
        popw %ax
        ret

word:   .word 0
