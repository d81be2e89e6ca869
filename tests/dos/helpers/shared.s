# What the helpers share. The screen copy: the 4,000 bytes of text page 0
# (characters and attributes as they stand in text memory) followed by the
# cursor as the BIOS reports it: row and column counted from 0, then the
# first and last scan line of its shape (a first line with bit 5 set is a
# hidden cursor). The words of the command tail. Writing a file whole.
        .code16
        .include "screen_copy.inc"
        .text
        .globl copy_screen
# Copies the screen to ES:DI. Keeps DS; changes AX, BX, CX, DX, SI, DI.
copy_screen:
        pushw %ds
        movb $0x03, %ah
        xorb %bh, %bh
        int $0x10                   # DH, DL: row, column; CH, CL: shape
        movw $0x40, %ax
        movw %ax, %ds
        movw $0xB800, %ax
        cmpb $7, 0x49               # the monochrome mode keeps its text at B000h
        jne 1f
        movw $0xB000, %ax
1:      movw %ax, %ds
        xorw %si, %si
        pushw %cx
        movw $2000, %cx
        cld
        rep movsw
        popw %cx
        movb %dh, %al
        stosb
        movb %dl, %al
        stosb
        movb %ch, %al
        stosb
        movb %cl, %al
        stosb
        popw %ds
        ret

# Points DX at the first word of the command tail, ended by a NUL written
# over the blank or carriage return behind it; DX is 0 when there is none.
# next_word then finds the word after it (SI is kept between the two).
        .globl tail_word, next_word
tail_word:
        movw $0x81, %si
        movzbw 0x80, %bx
        movb $0x0D, 0x81(%bx)       # the count is the truth; make the end plain
next_word:
1:      lodsb
        cmpb $' ', %al
        je 1b
        cmpb $'\t', %al
        je 1b
        decw %si
        xorw %dx, %dx
        cmpb $0x0D, %al
        je 3f
        testb %al, %al              # the NUL that ended the last word
        je 3f
        movw %si, %dx
2:      lodsb
        cmpb $' ', %al
        ja 2b
        movb $0, -1(%si)
        cmpb $0x0D, %al
        jne 3f
        decw %si                    # stay on that NUL: no further word
3:      ret

# Creates (or empties) the file named at DX and writes CX bytes from SI into
# it. Carry set when any step failed. Changes AX, BX, DX.
        .globl write_new_file
write_new_file:
        pushw %cx
        movb $0x3C, %ah
        xorw %cx, %cx
        int $0x21
        popw %cx
        jc 1f
        movw %ax, %bx
        movb $0x40, %ah
        movw %si, %dx
        int $0x21
        jc 1f
        cmpw %cx, %ax
        jne 2f
        movb $0x3E, %ah
        int $0x21
        ret
2:      stc
1:      ret

# Appends CX bytes at SI to the file named at DX, creating it when missing.
# Changes AX, BX, CX, DX.
        .globl append_file
append_file:
        pushw %cx
        pushw %dx
        movw $0x3D01, %ax           # open for writing
        int $0x21
        popw %dx
        jnc 1f
        movb $0x3C, %ah
        xorw %cx, %cx
        int $0x21
        jc 2f
1:      movw %ax, %bx
        movw $0x4202, %ax           # to its end
        xorw %cx, %cx
        xorw %dx, %dx
        int $0x21
        popw %cx
        movb $0x40, %ah
        movw %si, %dx
        int $0x21
        movb $0x3E, %ah
        int $0x21
        ret
2:      popw %cx
        ret

# Writes AX as four upper-case hexadecimal digits at DI, DI moved behind
# them. Changes AX, CX.
        .globl hex_word
hex_word:
        movw $4, %cx
1:      rolw $4, %ax
        pushw %ax
        andb $0x0F, %al
        addb $'0', %al
        cmpb $'9', %al
        jbe 2f
        addb $'A' - '0' - 10, %al
2:      movb %al, (%di)
        incw %di
        popw %ax
        loop 1b
        ret
