# The system state a program must give back (and lend to its children):
# the vectors 00h, 04h, 08h, 09h, 1Bh, 1Ch, 23h and 24h as the vector table
# holds them, then DOS break checking.
        .code16
        .include "system_state.inc"
        .text
        .globl copy_system_state
# Copies the state to ES:DI. Keeps DS; changes AX, BX, CX, DX, SI, DI.
copy_system_state:
        pushw %ds
        xorw %ax, %ax
        movw %ax, %ds
        xorw %bx, %bx
1:      movzbw %cs:vectors(%bx), %si
        shlw $2, %si
        movsw
        movsw
        incw %bx
        cmpw $8, %bx
        jb 1b
        popw %ds
        movw $0x3300, %ax
        int $0x21
        movb %dl, %al
        stosb
        ret

vectors: .byte 0x00, 0x04, 0x08, 0x09, 0x1B, 0x1C, 0x23, 0x24
