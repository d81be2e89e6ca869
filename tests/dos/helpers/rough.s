# ROUGH name [/A]: runs C:\TDWARDEN.COM as its child under a stand-in for
# DOS and the BIOS keyboard that behaves as real ones and resident programs
# may, and logs what the menu asked of DOS to name.RLG.
#
# While the menu runs, ROUGH's INT 16h and INT 21h hooks:
# - change the upper halves of EAX, EBX, ECX, EDX, ESI, EDI, EBP and ESP on
#   the way back from every call the menu makes (a 386-aware resident
#   program may leave them so), the lower halves as the call answered;
# - return from the menu's load-and-execute (4B00h) with DF set, as DOS 2
#   may;
# - raise INT 24h as DOS does for a drive that is not ready (drive Y:) when
#   anyone asks for the free space on Y: (36h, DL 25) or loads a program
#   from Y: (4B00h): the caller's registers and return under the handler's
#   own return. A handler that comes back gets AX 24xxh (its answer in the
#   low byte) with the carry set at the caller;
# - act on the BIOS break flag (0040:0071h bit 7) in the console output
#   calls 02h, 06h, 0Bh and 40h, as the FreeDOS kernel does: the flag is
#   cleared and INT 23h raised, on the caller's stack and registers;
# - with /A, take standard input for a device in cooked mode (as AUX): a
#   03h byte read from handle 0 raises INT 23h before the menu sees it.
# INT 23h coming back by IRET goes on with the call (a read reads again);
# by RETF with the carry set it ends the menu (exit code FFh).
#
# ROUGH's own INT 24h handler stands for the one the menu finds at start:
# it logs its call and answers "fail" (3).
#
# The log: pairs of words (kind, value) in order, then the pair (FFFFh,
# pairs lost for want of room):
#   0021h AX   an INT 21h call of the menu's own code (by its segment)
#   0023h 0    INT 23h raised; 0123h 0 it came back and the call goes on;
#              0223h 0 it asked to end the program
#   0024h AX   INT 24h raised (AH flags, AL drive); 0124h AL it answered
#   0025h AX   ROUGH's own INT 24h handler was called
#   004Dh AX   the menu's end as 4Dh gives it (AH type, AL code)
#   0055h SP   the lowest offset of the menu's stack it wrote (in its
#              segment, below the stack at its first call, after which
#              1,024 bytes are still as start-up left them, zero): how deep
#              its stack went, with the handlers that ran on it
        .code16
        .equ MAX_LOG, 3000
        .equ DRIVE_Y, 0x18
        .equ STACK_BYTES, 1024
        .text
        .globl _start
_start:
        jmp main

old16:      .word 0, 0
old21:      .word 0, 0
old24:      .word 0, 0
menu_cs:    .word 0
menu_sp:    .word 0
running:    .word 0
aux_input:  .word 0
log_count:  .word 0
log_lost:   .word 0
sp_at_23:   .word 0
# A block device's header, for BP:SI of the critical error.
block_device: .word 0xFFFF, 0xFFFF, 0x0000, 0, 0
        .byte 1
        .ascii "ROUGH  "

# Appends (AX, DX) to the log; keeps every register and the flags.
log_pair:
        pushfw
        pushw %bx
        pushw %ds
        pushw %cs
        popw %ds
        movw log_count, %bx
        cmpw $MAX_LOG, %bx
        jb 1f
        incw log_lost
        jmp 2f
1:      shlw $2, %bx
        movw %ax, log(%bx)
        movw %dx, log + 2(%bx)
        incw log_count
2:      popw %ds
        popw %bx
        popfw
        ret

        .macro LOG kind, value
        pushw %ax
        pushw %dx
        movw \value, %dx
        movw $\kind, %ax
        call log_pair
        popw %dx
        popw %ax
        .endm

# ZF set when the call on the stack (its CS at 4(%bp) after the caller's
# push %bp) comes from the menu's code. Learns the menu's segment from the
# first call, once the menu runs, made from code whose memory block bears
# its name (a real DOS makes calls of its own first, while it loads it).
# Keeps AX.
from_menu:
        pushw %ax
        movw 4(%bp), %ax
        cmpw $0, %cs:running
        je 2f
        cmpw $0, %cs:menu_cs
        jne 1f
        pushw %ds
        decw %ax
        movw %ax, %ds
        cmpl $0x41574454, 8         # "TDWA"
        jne 3f
        cmpl $0x4E454452, 12        # "RDEN"
3:      popw %ds
        movw 4(%bp), %ax
        jne 2f
        movw %ax, %cs:menu_cs
        pushw %bp                   # the menu's stack at its first call
        addw $8, %bp
        movw %bp, %cs:menu_sp
        popw %bp
1:      cmpw %cs:menu_cs, %ax
        popw %ax
        ret
2:      orw $1, %ax                 # ZF clear: AX is no segment of 0
        popw %ax
        ret

# The upper halves changed, the lower ones and the flags kept.
        .macro UPSET
        leal 0x5A5A0000(%eax), %eax
        leal 0x5A5A0000(%ebx), %ebx
        leal 0x5A5A0000(%ecx), %ecx
        leal 0x5A5A0000(%edx), %edx
        leal 0x5A5A0000(%esi), %esi
        leal 0x5A5A0000(%edi), %edi
        leal 0x5A5A0000(%ebp), %ebp
        leal 0x5A5A0000(%esp), %esp
        .endm

# Back to the caller with the answer in the registers and, on the stack,
# [the answer's flags][the call's AX][the caller's IP CS FL]: the flags as
# answered but the caller's IF, DF set after a load-and-execute, the upper
# halves changed.
answer_menu:
        pushw %bp
        movw %sp, %bp
        andw $0xFDFF, 2(%bp)
        testw $0x0200, 10(%bp)
        jz 1f
        orw $0x0200, 2(%bp)
1:      cmpw $0x4B00, 4(%bp)
        jne 2f
        orw $0x0400, 2(%bp)
2:      popw %bp
        popfw
        leal 2(%esp), %esp
        UPSET
        lretw $2

hook16:
        pushw %bp
        movw %sp, %bp
        call from_menu
        popw %bp
        je 1f
        ljmpw *%cs:old16
1:      pushw %ax
        pushfw
        lcallw *%cs:old16
        pushfw
        jmp answer_menu

hook21:
        pushw %bp
        movw %sp, %bp
        call from_menu
        popw %bp
        je menu_call
        cmpw $0x4B00, %ax
        je 1f
        cmpb $0x36, %ah
        jne 2f
        cmpb $DRIVE_Y + 1, %dl
        jne 2f
        jmp raise24
1:      call from_drive_y
        je raise24
2:      ljmpw *%cs:old21

menu_call:
        LOG 0x0021, %ax
        cmpw $0x4B00, %ax
        jne 1f
        call from_drive_y
        je raise24
1:      cmpb $0x02, %ah
        je 3f
        cmpb $0x0B, %ah
        je 3f
        cmpb $0x06, %ah
        jne 2f
        cmpb $0xFF, %dl
        je 5f
        jmp 3f
2:      cmpb $0x40, %ah
        jne 4f
        cmpw $1, %bx
        je 3f
        cmpw $2, %bx
        jne 5f
3:      call take_break_flag
        jnc 5f
        call raise23
        jmp 5f
4:      cmpb $0x3F, %ah
        jne 5f
        testw %bx, %bx
        jne 5f
        cmpw $0, %cs:aux_input
        jne aux_read
5:      pushw %ax
        pushfw
        lcallw *%cs:old21
        pushfw
        jmp answer_menu

# A read of one byte or more from standard input as from a device in
# cooked mode: a 03h raises INT 23h, and the read goes on behind it.
aux_read:
        pushw %ax
        pushfw
        lcallw *%cs:old21
        pushfw
        jc answer_menu
        cmpw $1, %ax
        jb answer_menu
        pushw %bx
        movw %dx, %bx
        cmpb $0x03, (%bx)
        popw %bx
        jne answer_menu
        popfw
        popw %ax
        call raise23
        jmp aux_read

# CF set when the BIOS break flag was set; it is cleared.
take_break_flag:
        pushw %ds
        pushw %ax
        movw $0x40, %ax
        movw %ax, %ds
        clc
        testb $0x80, 0x71
        jz 1f
        andb $0x7F, 0x71
        stc
1:      popw %ax
        popw %ds
        ret

# INT 23h as DOS raises it: the caller's registers, its return on top of
# the stack. Called with one return address above that frame, which is
# taken off first and put back after.
raise23:
        popw %cs:return_23
        LOG 0x0023, $0
        movw %sp, %cs:sp_at_23
        int $0x23
        cmpw %cs:sp_at_23, %sp
        je 1f
        popfw                       # RETF: the handler's flags stay
        jnc 1f
        LOG 0x0223, $0
        movw $0x4CFF, %ax
        ljmpw *%cs:old21
1:      LOG 0x0123, $0
        jmpw *%cs:return_23
return_23: .word 0

# ZF set when the program DS:DX names lies on drive Y:.
from_drive_y:
        pushw %bx
        movw %dx, %bx
        cmpw $0x3A59, (%bx)         # "Y:"
        je 1f
        cmpw $0x3A79, (%bx)         # "y:"
1:      popw %bx
        ret

# INT 24h as DOS raises it inside a system call: the caller's registers
# under the handler's return, the caller's return below them.
raise24:
        pushw %es
        pushw %ds
        pushw %bp
        pushw %di
        pushw %si
        pushw %dx
        pushw %cx
        pushw %bx
        pushw %ax
        movw $0x3800 + DRIVE_Y, %ax # a disk, fail, retry and ignore allowed
        movw $0x0002, %di           # not ready
        movw %cs, %bp
        movw $block_device, %si
        LOG 0x0024, %ax
        int $0x24
        LOG 0x0124, %ax
        movw %sp, %bp
        movb %al, (%bp)
        movb $0x24, 1(%bp)
        popw %ax
        popw %bx
        popw %cx
        popw %dx
        popw %si
        popw %di
        popw %bp
        popw %ds
        popw %es
        pushw %bp
        movw %sp, %bp
        orw $1, 6(%bp)
        popw %bp
        iretw

# The handler the menu finds at start.
own24:
        LOG 0x0025, %ax
        movb $3, %al
        iretw

main:
        cli
        movw $stack_top, %sp
        sti
        call tail_word
        testw %dx, %dx
        jz failed
        movw %dx, %si               # the log's name: name.RLG
        movw $log_name, %di
1:      lodsb
        testb %al, %al
        jz 2f
        stosb
        jmp 1b
2:      movl $0x474C522E, %eax      # ".RLG"
        stosl
        movb $0, %al
        stosb
        call next_word
        testw %dx, %dx
        jz 3f
        movw $1, aux_input
3:      movw $0x4A00, %ax           # keep only ROUGH itself
        movw $memory_end + 15, %bx
        shrw $4, %bx
        int $0x21
        jc failed

        movw $0x3516, %ax
        int $0x21
        movw %bx, old16
        movw %es, old16 + 2
        movw $0x3521, %ax
        int $0x21
        movw %bx, old21
        movw %es, old21 + 2
        movw $0x3524, %ax
        int $0x21
        movw %bx, old24
        movw %es, old24 + 2
        pushw %cs
        popw %es
        movw $0x2524, %ax
        movw $own24, %dx
        int $0x21
        movw $0x2516, %ax
        movw $hook16, %dx
        int $0x21
        movw $0x2521, %ax
        movw $hook21, %dx
        int $0x21

        movw %cs, exec_block + 4
        movw %cs, exec_block + 8
        movw %cs, exec_block + 12
        movw $1, running
        movw %sp, exec_sp
        movw $0x4B00, %ax
        movw $program, %dx
        movw $exec_block, %bx
        int $0x21
        cli
        movw %cs, %cx
        movw %cx, %ss
        movw %cs:exec_sp, %sp
        sti
        cld
        pushw %cs
        popw %ds
        pushw %cs
        popw %es
        movw $0, running
        jnc 4f
        orw $0xFF00, %ax            # could not be started: type FFh
        jmp 5f
4:      movb $0x4D, %ah
        int $0x21
5:      LOG 0x004D, %ax
        call measure_stack

        pushw %ds
        lds old21, %dx
        movw $0x2521, %ax
        int $0x21
        popw %ds
        pushw %ds
        lds old16, %dx
        movw $0x2516, %ax
        int $0x21
        popw %ds
        pushw %ds
        lds old24, %dx
        movw $0x2524, %ax
        int $0x21
        popw %ds

        movw log_count, %bx
        shlw $2, %bx
        movw $0xFFFF, log(%bx)
        movw log_lost, %ax
        movw %ax, log + 2(%bx)
        movw $log_name, %dx
        movw $log, %si
        movw log_count, %cx
        incw %cx
        shlw $2, %cx
        call write_new_file
        jc failed
        movw $0x4C00, %ax
        int $0x21
failed:
        movw $0x4C01, %ax
        int $0x21

# Logs the lowest byte of the menu's stack that is not zero, scanning down
# from its first call until 1,024 zero bytes in a row: the menu's frames
# hold runs of a few hundred zero bytes of their own (a line editor set
# afresh), which a shorter run would take for the unused stack.
measure_stack:
        cmpw $0, menu_cs
        je 4f
        pushw %es
        movw menu_cs, %es
        movw menu_sp, %di
        movw %di, %bx
        xorw %cx, %cx
1:      testw %di, %di
        jz 3f
        decw %di
        cmpb $0, %es:(%di)
        je 2f
        movw %di, %bx
        xorw %cx, %cx
        jmp 1b
2:      incw %cx
        cmpw $1024, %cx
        jb 1b
3:      popw %es
        LOG 0x0055, %bx
4:      ret

program:    .asciz "C:\\TDWARDEN.COM"
empty_tail: .byte 0, 0x0D
exec_block: .word 0, empty_tail, 0, 0x5C, 0, 0x6C, 0
exec_sp:    .word 0

        .bss
log_name:   .skip 80
log:        .skip 4 * (MAX_LOG + 1)
stack:      .skip STACK_BYTES
stack_top:
memory_end:
