# KEYFEED script [/S]: types a script of keys into the BIOS keyboard buffer as
# programs ask the keyboard (INT 16h) for them, and copies the screen at the
# script's marks, so an interactive session runs with no one at the keys.
# The first call stays resident; later calls load a new script into it.
# With /S the BIOS reports a standard keyboard from then on (bit 4 of
# 0040:0096h cleared): the keys are typed alike.
# KEYFEED /W name: writes what the last script did to name.KST (four words:
# script words used, script words in all, screen copies taken, keys made up
# after the script ran out; then for each of the first twelve copies a byte,
# DOS break checking as 3300h answered it at that mark, FFh for none; then a
# word, the lowest offset of TDWARDEN's stack written when it ended, 0 when
# it did not end by 4Ch) and its copies to nameA.SCR, nameB.SCR, ...
#
# A script is a file of 16-bit words: a key as the BIOS gives it (scan code
# high, character low) or FFFFh, a mark. The keys up to a mark are typed
# ahead together. A mark holds the rest back until the program waits for a
# key with nothing typed (a read, or a second look at the empty buffer), then
# copies the screen; the keys ahead of the first mark are typed at the
# first wait. A program that still asks once the script has run out
# gets Ctrl+C, counted, so a script that is too short ends the program
# instead of leaving it waiting for ever. Ctrl+Break (0000h) also sets the
# BIOS break flag (0040:0071h bit 7), as the keyboard BIOS does for it.
#
# A look is a wait only when it comes again and again: a DOS that checks
# for Ctrl+C (FreeDOS with break checking on) looks at the keyboard once or
# twice inside many of its calls, whoever runs. So the copy also counts the
# DOS calls begun (an INT 21h hook), and only LOOKS_IN_A_WAIT looks in a row
# with no DOS call begun between them count as a wait: a program's own
# polling loop, or DOS's wait for a key inside one call.
        .code16
        .include "screen_copy.inc"
        .equ MARK, 0xFFFF
        .equ MAX_WORDS, 512
        .equ MAX_COPIES, 12
        .equ CTRL_C, 0x2E03
        .equ LOOKS_IN_A_WAIT, 4
        .equ ASK_RESIDENT, 0xE7E7
        .equ RESIDENT_HERE, 0x7E7E
        .text
        .globl _start
_start:
        jmp main

old16:      .word 0, 0
old21:      .word 0, 0
dos_calls:  .word 0                 # DOS calls begun
looked_in:  .word 0                 # dos_calls at the last look
looks:      .word 0                 # looks in a row at an empty buffer
words_used: .word 0
words:      .word 0
copies:     .word 0
made_up:    .word 0
breaks:     .fill MAX_COPIES, 1, 0xFF
stack_low:  .word 0
        .equ STATUS_SIZE, . - words_used

dos:    incw %cs:dos_calls
        cmpb $0x4C, %ah
        jne 1f
        call measure_stack
1:      ljmpw *%cs:old21

# At TDWARDEN's end (4Ch from the program whose memory block bears that
# name), how deep its stack went, with whatever the BIOS, DOS and the
# interrupts ran on it: start-up left it zero, so the lowest byte that is
# not, scanning down from the end's call until 1,024 zero bytes in a row
# (the program's frames may hold a few hundred zero bytes of their own, and
# a stack with less than that left unused is too deep anyway).
# Keeps every register and the flags.
measure_stack:
        pushfw
        pushaw
        pushw %ds
        pushw %es
        movw %sp, %bp
        movw 26(%bp), %ax           # the caller's CS, under its IP
        decw %ax
        movw %ax, %ds               # its memory block's header
        cmpl $0x41574454, 8         # "TDWA"
        jne 4f
        cmpl $0x4E454452, 12        # "RDEN"
        jne 4f
        movw %ss, %ax
        movw %ax, %ds
        movw %bp, %si
        movw %si, %bx
        xorw %cx, %cx
1:      testw %si, %si
        jz 3f
        decw %si
        cmpb $0, (%si)
        je 2f
        movw %si, %bx
        xorw %cx, %cx
        jmp 1b
2:      incw %cx
        cmpw $1024, %cx
        jb 1b
3:      movw %bx, %cs:stack_low
4:      popw %es
        popw %ds
        popaw
        popfw
        ret

keyboard:
        cmpw $ASK_RESIDENT, %ax
        jne 1f
        movw $RESIDENT_HERE, %ax
        pushw %cs
        popw %es
        iretw
1:      pushw %ax
        andb $0xEF, %ah             # the enhanced functions alike
        cmpb $0x00, %ah
        je 2f
        cmpb $0x01, %ah
        jne 3f
        popw %ax
        pushaw
        xorw %bp, %bp               # a look
        jmp 4f
2:      popw %ax
        pushaw
        movw $1, %bp                # a read: the program waits
4:      pushw %ds
        pushw %es
        call feed
        popw %es
        popw %ds
        popaw
        ljmpw *%cs:old16
3:      popw %ax
        ljmpw *%cs:old16

# BP: 1 for a read, 0 for a look.
feed:
        pushw %cs
        popw %ds
        pushw %cs
        popw %es
        pushw %ds
        movw $0x40, %ax
        movw %ax, %ds
        movw 0x1A, %ax              # keys already typed: nothing to do
        cmpw 0x1C, %ax
        popw %ds
        jne done
next:   movw words_used, %bx
        cmpw words, %bx
        jb 1f
        call waits
        jc waiting
        incw made_up
        movw $CTRL_C, %cx
        call type_key
        ret
1:      shlw $1, %bx
        cmpw $MARK, script(%bx)
        je 4f
        testw %bx, %bx              # the keys ahead of the first mark wait
        jnz type_group              # for the first wait too: DOS may look
        call waits                  # before the program has started
        jc waiting
        jmp type_group
4:      call waits
        jc waiting
        incw words_used
        movw copies, %ax
        cmpw $MAX_COPIES, %ax
        jae 3f
        movw %ax, %bx
        movw $0x3300, %ax
        int $0x21
        movb %dl, breaks(%bx)
        movw %bx, %ax
        movw $SCREEN_COPY_SIZE, %dx
        mulw %dx
        addw $screens, %ax
        movw %ax, %di
        call copy_screen
3:      incw copies
        jmp next
type_group:
        movw words_used, %bx
        cmpw words, %bx
        jae done
        shlw $1, %bx
        movw script(%bx), %cx
        cmpw $MARK, %cx
        je done
        call type_key
        testb %al, %al
        jnz done                    # the buffer is full: the rest waits
        incw words_used
        jmp type_group
done:   movw $0, looks
waiting:
        ret

# Whether the program waits for a key: carry clear for a read, or for a
# look that makes LOOKS_IN_A_WAIT in a row within one DOS call or outside
# DOS; carry set when it does not (yet). Changes AX.
waits:  testw %bp, %bp
        jnz 2f
        movw dos_calls, %ax
        cmpw looked_in, %ax
        je 1f
        movw %ax, looked_in         # a DOS call began since the last look
        movw $0, looks
1:      incw looks
        cmpw $LOOKS_IN_A_WAIT, looks
        jae 2f
        stc
        ret
2:      movw $0, looks
        clc
        ret

# Types the key CX into the BIOS buffer; AL is 0 when it went in.
type_key:
        movb $0x05, %ah
        pushfw
        lcallw *%cs:old16
        testw %cx, %cx
        jnz 1f
        testb %al, %al
        jnz 1f
        pushw %ds
        pushw $0x40
        popw %ds
        orb $0x80, 0x71
        popw %ds
1:      ret

        .bss
script:  .skip 2 * MAX_WORDS
screens: .skip SCREEN_COPY_SIZE * MAX_COPIES
resident_end:

        .text
main:
        call tail_word
        testw %dx, %dx
        jz failed
        movw %dx, %bx
        cmpw $0x572F, (%bx)         # "/W"
        je write_out
        cmpw $0x772F, (%bx)         # "/w"
        je write_out

        movw %dx, name
        call next_word              # a second word: a standard keyboard
        testw %dx, %dx
        jz 7f
        pushw %ds
        pushw $0x40
        popw %ds
        andb $0xEF, 0x96
        popw %ds
7:      movw $ASK_RESIDENT, %ax
        int $0x16
        cmpw $RESIDENT_HERE, %ax
        je 1f
        movw $0x3516, %ax           # not yet there: this copy stays
        int $0x21
        movw %bx, old16
        movw %es, old16 + 2
        movw $0x3521, %ax
        int $0x21
        movw %bx, old21
        movw %es, old21 + 2
        pushw %cs
        popw %es
        movw $1, staying
1:      movw name, %dx              # ES: the resident copy
        movw $0x3D00, %ax
        int $0x21
        jc failed
        movw %ax, %bx
        pushw %ds
        pushw %es
        popw %ds
        movb $0x3F, %ah
        movw $2 * MAX_WORDS, %cx
        movw $script, %dx
        int $0x21
        popw %ds
        jc failed
        shrw $1, %ax
        movw %ax, %es:words
        movw $0, %es:words_used
        movw $0, %es:copies
        movw $0, %es:made_up
        movw $0, %es:looks
        movw $0, %es:stack_low
        movw $breaks, %di
        movb $0xFF, %al
        movw $MAX_COPIES, %cx
        cld
        rep stosb
        movb $0x3E, %ah
        int $0x21
        cmpw $0, staying
        je ok
        movw $0x2516, %ax
        movw $keyboard, %dx
        int $0x21
        movw $0x2521, %ax
        movw $dos, %dx
        int $0x21
        movw $resident_end + 15, %dx
        shrw $4, %dx
        movw $0x3100, %ax
        int $0x21

write_out:
        call next_word
        testw %dx, %dx
        jz failed
        movw %dx, %si               # the name, then the extension behind it
        movw $path, %di
1:      lodsb
        testb %al, %al
        jz 2f
        stosb
        jmp 1b
2:      movw %di, name_end
        movw $ASK_RESIDENT, %ax
        int $0x16
        cmpw $RESIDENT_HERE, %ax
        jne failed
        movw %es, resident
        pushw %ds
        popw %es
        movw name_end, %di
        movl $0x54534B2E, %eax      # ".KST"
        stosl
        movb $0, %al
        stosb
        movw $words_used, %si
        movw $STATUS_SIZE, %cx
        call write_file
        xorw %bx, %bx               # the copies, as many as were kept
3:      movw resident, %es
        movw %es:copies, %ax
        cmpw $MAX_COPIES, %ax
        jbe 4f
        movw $MAX_COPIES, %ax
4:      pushw %ds
        popw %es
        cmpw %ax, %bx
        jae ok
        movw name_end, %di
        movb %bl, %al
        addb $'A', %al
        stosb
        movl $0x5243532E, %eax      # ".SCR"
        stosl
        movb $0, %al
        stosb
        movw $SCREEN_COPY_SIZE, %ax
        mulw %bx
        addw $screens, %ax
        movw %ax, %si
        movw $SCREEN_COPY_SIZE, %cx
        pushw %bx
        call write_file
        popw %bx
        incw %bx
        jmp 3b
ok:     movw $0x4C00, %ax
        int $0x21
failed: movw $0x4C01, %ax
        int $0x21

# Writes CX bytes at resident:SI to the file named by path.
write_file:
        pushw %cx
        movb $0x3C, %ah
        xorw %cx, %cx
        movw $path, %dx
        int $0x21
        popw %cx
        jc failed
        movw %ax, %bx
        pushw %ds
        movw resident, %ds
        movb $0x40, %ah
        movw %si, %dx
        int $0x21
        popw %ds
        movb $0x3E, %ah
        int $0x21
        ret

name:     .word 0
name_end: .word 0
staying:  .word 0
resident: .word 0
path:     .fill 80, 1, 0
