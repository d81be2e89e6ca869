/* unsigned callCriticalErrorHandler(unsigned driverFlags, unsigned code):
   calls the program's INT 24h handler the way DOS does from inside a
   system call: the caller's return and registers on the stack first, then
   the interrupt's own frame, AH the driver's flags and DI its error code.
   Answers 1 when the handler abandoned the call (back at the caller's
   return with the carry flag set), 0 when it came back there without the
   carry, and 2 + (AL << 8) when it returned into "DOS" with an answer. */
        .code16
        .text
        .globl  callCriticalErrorHandler
callCriticalErrorHandler:
        pushl   %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        movl    20(%esp), %eax
        movl    24(%esp), %ecx
        clc
        pushfw
        pushw   %cs
        pushw   $1f
        pushw   %es
        pushw   %ds
        pushw   %bp
        pushw   %di
        pushw   %si
        pushw   %dx
        pushw   %cx
        pushw   %bx
        pushw   %ax
        movb    %al, %ah
        movb    $2, %al
        movw    %cx, %di
        pushfw
        pushw   %cs
        callw   criticalErrorHandler
        addw    $24, %sp
        movzbl  %al, %eax
        shll    $8, %eax
        orl     $2, %eax
        jmp     2f
1:      movl    $0, %eax
        adcl    $0, %eax
2:      popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        retl

/* unsigned divideByZero(): a division that faults. */
        .globl  divideByZero
divideByZero:
        xorw    %dx, %dx
        movw    $1, %ax
        xorw    %cx, %cx
        divw    %cx
        movzwl  %ax, %eax
        retl

        .section .note.GNU-stack, "", @progbits
