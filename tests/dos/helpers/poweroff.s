# POWEROFF: the last program of a FreeDOS boot's batch. Writes DOS's
# buffers to the disk, then switches the PC off: Bochs through its ACPI
# power management (the BIOS puts its registers at B000h; qemu has nothing
# there), qemu through its isa-debug-exit port, which ends qemu with the
# status (byte * 2) + 1; an ASCII digit tells that from qemu's own 1.
        .code16
        .text
        .globl _start
_start:
        movb $0x0D, %ah
        int $0x21
        movw $0x2000, %ax           # sleep enable, sleep type 0: soft off
        movw $0xB004, %dx
        outw %ax, %dx
        movb $'0', %al
        movw $0x501, %dx
        outb %al, %dx
1:      hlt
        jmp 1b
