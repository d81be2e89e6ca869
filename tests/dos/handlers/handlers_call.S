/* unsigned callCriticalErrorHandler(unsigned driverFlags, unsigned code,
   unsigned foreign): calls the program's INT 24h handler the way DOS does
   from inside a system call: the caller's return and registers on the
   stack first, then the interrupt's own frame, AH the driver's flags and
   DI its error code. With `foreign` the caller's return names another
   segment (CS - 1, the same instruction 16 bytes further on). Answers 1
   when the handler abandoned the call (back at the caller's return with
   the carry flag set), 0 when it came back there without the carry, and
   2 + (AL << 8) when it returned into "DOS" with an answer. */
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
        movl    28(%esp), %edx
        movw    $.Lcaller, %si
        clc
        pushfw
        call    pushCaller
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
.Lcaller:
        movl    $0, %eax
        adcl    $0, %eax
2:      popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        retl

/* Pushes a caller's return to SI, in the program's own segment (EDX 0) or
   as another segment's: CS - 1, SI + 16, the same instruction. Changes BX. */
pushCaller:
        popw    %bx                     /* this call's return */
        pushw   %cs
        testl   %edx, %edx
        jz      1f
        decw    (%esp)
        addw    $16, %si
1:      pushw   %si
        jmpw    *%bx

/* unsigned overflowFrom(unsigned foreign): raises the overflow trap as an
   INTO does, from the program's own segment or (foreign) from another.
   Answers 1 when the handler found at start (systemOverflow, set to
   recordingHandler by the caller) came back. */
        .globl  overflowFrom
overflowFrom:
        pushl   %ebx
        pushl   %esi
        movl    12(%esp), %edx
        movw    $.Lpassed, %si
        pushfw
        call    pushCaller
        jmp     overflowTrap
.Lpassed:                               /* back as CS - 1: the own CS again */
        movw    %cs, %bx
        incw    %bx
        pushw   %bx
        pushw   $1f
        lretw
1:      movl    $1, %eax
        popl    %esi
        popl    %ebx
        retl

/* A handler found at start: answers AL 5Ah and comes back. */
        .globl  recordingHandler
recordingHandler:
        movb    $0x5A, %al
        iretw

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
