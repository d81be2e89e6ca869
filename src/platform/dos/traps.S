/* The program's interrupt handlers (divide error, overflow, critical error)
   and the load-and-execute call, which need registers and stacks the
   compiler cannot be asked for. Functions called from C++ follow the
   compiler's 16-bit convention: 32-bit stack slots, calll/retl. */
#include "platform/dos/traps.h"
        .code16
        .text

/* INT 00h and INT 04h: an arithmetic fault in the program's own code ends
   it through the error report, with the faulting address as the location. */
        .globl  divideTrap
divideTrap:
        movl    $11, %eax               /* division by zero */
        jmp     .Larithmetic
        .globl  overflowTrap
overflowTrap:
        movl    $6, %eax                /* overflow */
.Larithmetic:
        pushw   %cs
        popw    %ds
        pushw   %cs
        popw    %es
        movzwl  %sp, %esp
        movzwl  (%esp), %ecx            /* where it faulted */
        movzwl  2(%esp), %edx
        sti
        pushl   %ecx
        pushl   %edx
        pushl   %eax
        calll   arithmeticFault         /* does not return */

/* INT 24h. DOS calls it inside a system call, on the caller's stack:
   the return into DOS, then the caller's AX BX CX DX SI DI BP DS ES as
   they were at its INT 21h, then the return to the caller. The handler
   never asks the user: it records the failure and abandons the system
   call, returning straight to the caller with the carry flag set. A
   critical error while it resets the disks is ignored. */
        .globl  criticalErrorHandler
criticalErrorHandler:
        pushw   %ds
        pushw   %cs
        popw    %ds
        cmpb    $0, criticalErrorActive
        jne     .Lignore
        movb    $1, criticalErrorActive
        movw    %di, %bx
        movb    %bl, deviceFailureCode
        movb    %ah, deviceFailureFlags
        movw    $0, deviceFailureExtended
        cmpb    $0, %bl                 /* write-protected disk */
        jne     1f
        movb    $0x0d, %ah
        int     $0x21
1:      cmpb    $3, dosMajorVersion
        jb      2f
        movb    $0x59, %ah
        xorw    %bx, %bx
        int     $0x21                   /* keeps no register but AX */
        pushw   %cs
        popw    %ds
        movw    %ax, deviceFailureExtended
2:      movb    $0x30, %ah
        int     $0x21
        movb    $0, criticalErrorActive
        movb    $1, deviceFailurePending
        popw    %ds
        addw    $6, %sp                 /* the return into DOS */
        popw    %ax
        popw    %bx
        popw    %cx
        popw    %dx
        popw    %si
        popw    %di
        popw    %bp
        popw    %ds
        popw    %es
        pushw   %bp
        movw    %sp, %bp
        orw     $1, 6(%bp)              /* the caller's carry flag */
        popw    %bp
        iretw
.Lignore:
        popw    %ds
        movb    $0, %al                 /* ignore */
        iretw

/* unsigned dosExec(const char* path, const void* parameterBlock):
   INT 21h 4B00h; 0 when the child ran, else the DOS error code. DOS need
   not keep any register across this call, so the stack is kept where the
   code segment reaches it and reloaded with interrupts off. */
        .globl  dosExec
dosExec:
        pushl   %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        movl    20(%esp), %edx
        movl    24(%esp), %ebx
        pushw   %ds
        pushw   %es
        pushw   %fs
        pushw   %gs
        movl    %esp, %cs:execStack
        movw    %ss, %cs:execStack+4
        movw    $0x4b00, %ax
        int     $0x21
        cli
        movw    %cs:execStack+4, %ss
        movl    %cs:execStack, %esp
        sti
        popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        movzwl  %ax, %eax
        jc      1f
        xorl    %eax, %eax
1:      popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        retl

        .data
execStack:
        .long   0
        .word   0
/* Data the C++ code reads and writes, each as large as traps.h says. */
        .macro  shared name, bytes
        .globl  \name
        .type   \name, @object
        .size   \name, \bytes
\name:  .fill   \bytes, 1, 0
        .endm
        shared  criticalErrorActive, CRITICAL_ERROR_ACTIVE_BYTES
        shared  deviceFailurePending, DEVICE_FAILURE_PENDING_BYTES
        shared  deviceFailureCode, DEVICE_FAILURE_CODE_BYTES
        shared  deviceFailureFlags, DEVICE_FAILURE_FLAGS_BYTES
        shared  dosMajorVersion, DOS_MAJOR_VERSION_BYTES
        .balign 2
        shared  deviceFailureExtended, DEVICE_FAILURE_EXTENDED_BYTES

        .section .note.GNU-stack, "", @progbits
