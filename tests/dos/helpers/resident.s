# RESIDENT: a stand-in that stays in memory as a resident program does,
# with its own handlers in the timer (08h), keyboard (09h) and clock-tick
# (1Ch) vectors. Each handler passes on to the one it found, so nothing
# else changes; a program that launched it must take the vectors back while
# it runs, and find less memory free above it.
        .code16
        .text
        .globl _start
_start:
        jmp install

old08:  .word 0, 0
old09:  .word 0, 0
old1c:  .word 0, 0
timer:      ljmpw *%cs:old08
keyboard:   ljmpw *%cs:old09
clock_tick: ljmpw *%cs:old1c
resident_end:

install:
        movw $0x3508, %ax
        int $0x21
        movw %bx, old08
        movw %es, old08 + 2
        movw $0x3509, %ax
        int $0x21
        movw %bx, old09
        movw %es, old09 + 2
        movw $0x351C, %ax
        int $0x21
        movw %bx, old1c
        movw %es, old1c + 2
        pushw %ds
        popw %es
        cli
        movw $0x2508, %ax
        movw $timer, %dx
        int $0x21
        movw $0x2509, %ax
        movw $keyboard, %dx
        int $0x21
        movw $0x251C, %ax
        movw $clock_tick, %dx
        int $0x21
        sti
        movw $resident_end + 15, %dx
        shrw $4, %dx
        movw $0x3100, %ax
        int $0x21
