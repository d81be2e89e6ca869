# A stand-in for one of the host system's programs, copied under each name
# the menu's command lines run, and for the interpreter. Each call appends
# a line to C:\CALLS.TXT, the program's own path as DOS started it, a '|'
# and its command tail as its count gives it ("|no CR" behind it when no
# carriage return follows), and the screen as it found it to C:\CALLS.SCR, so the calls and
# the screens they saw pair up in order; its system state (system_state.s)
# goes to C:\CALLS.SYS the same way. It writes nothing to the screen or to
# standard output.
        .code16
        .include "screen_copy.inc"
        .include "system_state.inc"
        .text
        .globl _start
_start:
        movw $copy, %di             # first, before anything can change it
        call copy_screen
        movw $state, %di
        call copy_system_state

        movw $line, %di
        pushw %ds
        movw 0x2C, %ds              # the environment: entries, an empty one,
        xorw %si, %si               # a count, then the program's path
1:      lodsb
        testb %al, %al
        jnz 1b
        lodsb
        testb %al, %al
        jnz 1b
        addw $2, %si
2:      lodsb
        testb %al, %al
        jz 3f
        stosb
        jmp 2b
3:      popw %ds
        movb $'|', %al
        stosb
        movw $0x81, %si
        movzbw 0x80, %cx
        rep movsb
        cmpb $0x0D, (%si)           # a tail ends in a carriage return
        je 4f
        movw $no_end, %si
        movw $no_end_size, %cx
        rep movsb
4:      movw $0x0A0D, %ax
        stosw

        movw $calls_text, %dx
        movw $line, %si
        movw %di, %cx
        subw %si, %cx
        call append_file
        movw $calls_screens, %dx
        movw $copy, %si
        movw $SCREEN_COPY_SIZE, %cx
        call append_file
        movw $calls_states, %dx
        movw $state, %si
        movw $SYSTEM_STATE_SIZE, %cx
        call append_file
        movw $0x4C00, %ax
        int $0x21

no_end:        .ascii "|no CR"
        .equ no_end_size, . - no_end
calls_text:    .asciz "C:\\CALLS.TXT"
calls_screens: .asciz "C:\\CALLS.SCR"
calls_states:  .asciz "C:\\CALLS.SYS"

        .bss
copy:   .skip SCREEN_COPY_SIZE
state:  .skip SYSTEM_STATE_SIZE
line:   .skip 256
