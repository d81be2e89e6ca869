# SYSSTATE file [ON]: writes the system state (system_state.s) to `file`;
# with ON, turns DOS break checking on first, so that a program that must
# give the setting back is seen to.
        .code16
        .include "system_state.inc"
        .text
        .globl _start
_start:
        call tail_word
        testw %dx, %dx
        jz failed
        movw %dx, name
        call next_word
        testw %dx, %dx
        jz 1f
        movw $0x3301, %ax
        movb $1, %dl
        int $0x21
1:      movw $state, %di
        call copy_system_state
        movw name, %dx
        movw $state, %si
        movw $SYSTEM_STATE_SIZE, %cx
        call write_new_file
        jc failed
        movw $0x4C00, %ax
        int $0x21
failed:
        movw $0x4C01, %ax
        int $0x21

name:   .word 0
        .bss
state:  .skip SYSTEM_STATE_SIZE
