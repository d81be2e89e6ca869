# BLOCKS: appends to C:\BLOCKS.TXT the size of its own memory block and of
# its parent's, in paragraphs, from their arena headers: "own XXXX parent
# YYYY". Run by the batch file, its own block is the memory a program gets;
# run as the menu's interpreter, its parent's is the block the menu keeps
# while a child runs, and its own what the child is given.
        .code16
        .text
        .globl _start
_start:
        movw $line + 4, %di
        movw %cs, %ax
        call block_size
        call hex_word
        movw $line + 16, %di
        movw 0x16, %ax              # the parent's program segment prefix
        call block_size
        call hex_word
        movw $calls, %dx
        movw $line, %si
        movw $line_size, %cx
        call append_file
        movw $0x4C00, %ax
        int $0x21

# AX: the paragraphs of the block whose program segment prefix is at AX.
block_size:
        pushw %ds
        decw %ax
        movw %ax, %ds
        movw 3, %ax
        popw %ds
        ret

line:   .ascii "own XXXX parent YYYY\r\n"
        .equ line_size, . - line
calls:  .asciz "C:\\BLOCKS.TXT"
