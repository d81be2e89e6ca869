# ARENAS file: writes DOS's memory arena chain to `file`, one record of 14
# bytes an arena: the segment of its header, its owner (0: free), its size
# in paragraphs, and the eight bytes of the name the header holds (DOS 4
# and later write the owner's name there). The chain starts at the word
# before DOS's list of lists and ends at the arena marked 'Z' (or at the
# first header that is neither 'M' nor 'Z', written with the size FFFFh).
        .code16
        .text
        .globl _start
        .equ MAX_ARENAS, 64
_start:
        call tail_word
        testw %dx, %dx
        jz failed
        movw %dx, name
        movb $0x52, %ah
        int $0x21
        movw %es:-2(%bx), %ax       # the first arena
        pushw %ds
        popw %es
        movw $records, %di
        xorw %cx, %cx
1:      pushw %ds
        movw %ax, %ds
        stosw                       # its segment
        movb 0, %bl                 # 'M' or 'Z'
        movw 1, %dx                 # owner
        movw 3, %si                 # size
        cmpb $'M', %bl
        je 2f
        cmpb $'Z', %bl
        je 2f
        movw $0xFFFF, %si           # no arena here: the chain is damaged
2:      movw %dx, %es:(%di)
        movw %si, %es:2(%di)
        movw 8, %dx
        movw %dx, %es:4(%di)
        movw 10, %dx
        movw %dx, %es:6(%di)
        movw 12, %dx
        movw %dx, %es:8(%di)
        movw 14, %dx
        movw %dx, %es:10(%di)
        popw %ds
        addw $12, %di
        incw %cx
        cmpb $'M', %bl
        jne 3f
        cmpw $MAX_ARENAS, %cx
        jae 3f
        addw %si, %ax
        incw %ax
        jmp 1b
3:      movw %di, %cx
        movw $records, %si
        subw %si, %cx
        movw name, %dx
        call write_new_file
        jc failed
        movw $0x4C00, %ax
        int $0x21
failed:
        movw $0x4C01, %ax
        int $0x21

name:    .word 0
        .bss
records: .skip 14 * MAX_ARENAS
