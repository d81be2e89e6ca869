/* The first instructions of the .COM program. DOS enters at 0100h with CS,
   DS, ES and SS all on the program segment prefix. Until the processor is
   known to be a 386 only 8086 instructions may run: the compiler's 16-bit
   output uses 32-bit registers throughout. */
        .code16
        .section .startup, "ax", @progbits
        .globl _start
_start:
        /* An 8086 or 8088 keeps flag bits 12-15 set whatever is loaded. */
        pushf
        pop     %ax
        mov     %ax, %cx
        and     $0x0fff, %ax
        push    %ax
        popf
        pushf
        pop     %ax
        and     $0xf000, %ax
        cmp     $0xf000, %ax
        je      .Lnot386
        /* A 286 in real mode keeps them clear. */
        mov     %cx, %ax
        or      $0xf000, %ax
        push    %ax
        popf
        pushf
        pop     %ax
        push    %cx
        popf
        test    $0xf000, %ax
        jz      .Lnot386

        /* The image, .bss and the stack must lie inside the block DOS gave
           (word 2 of the prefix is the segment just past it). */
        mov     2, %ax
        mov     %cs, %bx
        sub     %bx, %ax
        cmp     $__memory_paragraphs, %ax
        jb      .Lnoroom

        cld
        mov     $__bss_start, %di
        mov     $__bss_end, %cx
        sub     %di, %cx
        xor     %al, %al
        rep stosb
        cli
        movl    $__stack_top, %esp
        sti
        xorl    %ebp, %ebp
        calll   dosMain
        /* dosMain ends the program and never comes back. */

.Lnot386:
        mov     $.Lnot386Text, %dx
        jmp     .Lsay
.Lnoroom:
        mov     $.LnoroomText, %dx
.Lsay:
        mov     $0x09, %ah
        int     $0x21
        int     $0x20

.Lnot386Text:
        .ascii  "TDWARDEN needs an 80386 or later processor.\r\n$"
.LnoroomText:
        .ascii  "DOS memory-arena error\r\n$"

        .section .note.GNU-stack, "", @progbits
