/* The program's software interrupts, its interrupt handlers (divide error,
   overflow, break, critical error) and the load-and-execute call, which
   need registers and stacks the compiler cannot be asked for. Functions
   called from C++ follow the compiler's 16-bit convention: 32-bit stack
   slots, calll/retl, EBX ESI EDI EBP kept, DF clear.

   Code from outside enters the handlers with DF as it found it, and may
   have left it set where the program calls it: each entry clears it. */
#include "platform/dos/traps.h"
        .code16
        .text

/* void videoInterrupt(Registers*), keyboardInterrupt(Registers*),
   dosInterrupt(Registers*): INT 10h, 16h or 21h with AX BX CX DX SI DI,
   and DS ES as the record says, its answer back into the record with ES,
   the carry and the zero flag. A handler need keep none of the upper
   register halves, ESP's included, nor BP, and may come back with DF set
   (a resident program or a BIOS may do either): the compiled code relies
   on all of them, so no register but the answer's is trusted afterwards. */
        .globl  videoInterrupt, keyboardInterrupt, dosInterrupt
videoInterrupt:
        pushw   $.Lvideo
        jmp     .Linterrupt
keyboardInterrupt:
        pushw   $.Lkeyboard
        jmp     .Linterrupt
dosInterrupt:
        pushw   $.Ldos
.Linterrupt:
        pushl   %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        pushw   %ds
        pushw   %es
        movw    26(%esp), %bp           /* the record; SS is DS */
        pushw   %bp
        cmpb    $0, REGISTERS_SEGMENTS_GIVEN(%bp)
        je      1f
        movw    REGISTERS_ES(%bp), %es
        pushw   REGISTERS_DS(%bp)
        jmp     2f
1:      pushw   %ds
2:      movw    REGISTERS_AX(%bp), %ax
        movw    REGISTERS_BX(%bp), %bx
        movw    REGISTERS_CX(%bp), %cx
        movw    REGISTERS_DX(%bp), %dx
        movw    REGISTERS_SI(%bp), %si
        movw    REGISTERS_DI(%bp), %di
        popw    %ds
        callw   *22(%esp)               /* the interrupt, as chosen above */
        movzwl  %sp, %esp
        cld
        pushfw
        pushw   %bp
        movw    %sp, %bp
        movw    4(%bp), %bp             /* the record again */
        movw    %ax, REGISTERS_AX(%bp)
        movw    %bx, REGISTERS_BX(%bp)
        movw    %cx, REGISTERS_CX(%bp)
        movw    %dx, REGISTERS_DX(%bp)
        movw    %si, REGISTERS_SI(%bp)
        movw    %di, REGISTERS_DI(%bp)
        movw    %es, REGISTERS_ES(%bp)
        popw    %ax
        popfw
        setc    REGISTERS_CARRY(%bp)
        setz    REGISTERS_ZERO(%bp)
        popw    %bp
        popw    %es
        popw    %ds
        popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        addw    $2, %sp
        retl
.Lvideo:
        int     $0x10
        retw
.Lkeyboard:
        int     $0x16
        retw
.Ldos:
        int     $0x21
        retw

/* ZF set when the interrupt frame whose CS lies at the given offset from
   SP (at the macro's start) comes from the program's own code. */
        .macro  fromOwnCode csAt
        pushw   %bp
        movw    %sp, %bp
        pushw   %ax
        movw    %cs, %ax
        cmpw    %ax, 2+\csAt(%bp)
        popw    %ax
        popw    %bp
        .endm

/* INT 00h and INT 04h: an arithmetic fault in the program's own code ends
   it through the error report, with the faulting address as the location.
   One raised elsewhere (a resident program's, or a child's INTO while the
   overflow vector stays the program's) goes to the handler found at
   start, on its own stack. */
        .globl  divideTrap
divideTrap:
        fromOwnCode 2
        je      1f
        ljmpw   *%cs:systemDivide
1:      movl    $11, %eax               /* division by zero */
        jmp     .Larithmetic
        .globl  overflowTrap
overflowTrap:
        fromOwnCode 2
        je      1f
        ljmpw   *%cs:systemOverflow
1:      movl    $6, %eax                /* overflow */
.Larithmetic:
        cld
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

/* INT 23h. DOS met the break key inside a call of the program's (standard
   input from a device in cooked mode, or a kernel that looks at the BIOS
   break flag), with the caller's registers and stack. While the program
   runs that is the break end, which never comes back; before, and once an
   end has begun, DOS is let go on with the call. */
        .globl  breakHandler
breakHandler:
        cld
        pushal
        pushw   %ds
        pushw   %es
        pushw   %cs
        popw    %ds
        pushw   %cs
        popw    %es
        movzwl  %sp, %esp
        sti
        calll   breakInterrupt
        popw    %es
        popw    %ds
        popal
        iretw

/* INT 24h. DOS calls it inside a system call, on the caller's stack:
   the return into DOS, then the caller's AX BX CX DX SI DI BP DS ES as
   they were at its INT 21h, then the return to the caller. The handler
   never asks the user: it records the failure and abandons the system
   call, returning straight to the caller with the carry flag set. A
   critical error while it resets the disks is ignored. The vector stays
   the program's while a child loads, and for a child that takes none of
   its own: a failure of a call not made by the program's code goes to the
   handler found at start. */
        .globl  criticalErrorHandler
criticalErrorHandler:
        cld
        fromOwnCode 26
        je      1f
        ljmpw   *%cs:systemCriticalError
1:      pushw   %ds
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
        cld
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
        shared  systemDivide, SAVED_VECTOR_BYTES
        shared  systemOverflow, SAVED_VECTOR_BYTES
        shared  systemCriticalError, SAVED_VECTOR_BYTES
        shared  criticalErrorActive, CRITICAL_ERROR_ACTIVE_BYTES
        shared  deviceFailurePending, DEVICE_FAILURE_PENDING_BYTES
        shared  deviceFailureCode, DEVICE_FAILURE_CODE_BYTES
        shared  deviceFailureFlags, DEVICE_FAILURE_FLAGS_BYTES
        shared  dosMajorVersion, DOS_MAJOR_VERSION_BYTES
        .balign 2
        shared  deviceFailureExtended, DEVICE_FAILURE_EXTENDED_BYTES

        .section .note.GNU-stack, "", @progbits
