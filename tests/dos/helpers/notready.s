# NOTREADY: a child whose disk call meets a drive that is not ready. It asks
# for the free space on drive Y: (36h, DL 25), which ROUGH fails with a
# critical error, and appends to C:\NOTREADY.TXT what came back: "ax XXXX
# carry N". Run as the interpreter, before it has taken INT 24h itself.
        .code16
        .text
        .globl _start
_start:
        movw $0x3600, %ax
        movb $25, %dl
        int $0x21
        movw $'0', %bx
        adcw $0, %bx
        movb %bl, line + 14
        movw $line + 3, %di
        call hex_word
        movw $calls, %dx
        movw $line, %si
        movw $line_size, %cx
        call append_file
        movw $0x4C00, %ax
        int $0x21

line:   .ascii "ax XXXX carry N\r\n"
        .equ line_size, . - line
calls:  .asciz "C:\\NOTREADY.TXT"
