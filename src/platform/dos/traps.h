/* Where the program's C++ meets its assembly and its linker script: the
   handlers and the load-and-execute call of traps.S, the data they share
   with the C++ code, the entry start.S calls, and the symbols com.ld
   defines. Read by the assembler too, which takes only the sizes below:
   traps.S lays out each shared datum with its size from here, and the C++
   side checks its type against the same size, so neither can drift. */
#pragma once

#define CRITICAL_ERROR_ACTIVE_BYTES 1
#define DEVICE_FAILURE_PENDING_BYTES 1
#define DEVICE_FAILURE_CODE_BYTES 1
#define DEVICE_FAILURE_FLAGS_BYTES 1
#define DEVICE_FAILURE_EXTENDED_BYTES 2
#define DOS_MAJOR_VERSION_BYTES 1

#ifndef __ASSEMBLER__

#include <cstdint>

extern "C" {

// --- traps.S ---------------------------------------------------------------
// The vectors 00h, 04h and 24h point at these while the program runs.
void divideTrap();
void overflowTrap();
void criticalErrorHandler();
// INT 21h 4B00h with the stack kept: 0 when the child ran, else the DOS
// error code.
unsigned dosExec(const char* path, const void* parameterBlock);

// Set while the critical-error handler resets the disks: a second critical
// error then is ignored.
extern std::uint8_t criticalErrorActive;
// What the critical-error handler found before it abandoned a system call:
// pending until the caller has taken it.
extern std::uint8_t deviceFailurePending;
extern std::uint8_t deviceFailureCode;       // the driver's error code (DI)
extern std::uint8_t deviceFailureFlags;      // AH: bit 7 clear for a disk drive
extern std::uint16_t deviceFailureExtended;  // 59h's answer, 0 before DOS 3
// The handler asks for the extended error only from DOS 3 on.
extern std::uint8_t dosMajorVersion;

// --- called from the assembly, defined by the program's C++ ---------------
// start.S, once the processor is a 386 and the stack is set.
[[noreturn]] void dosMain();
// The divide and overflow traps, with the faulting address.
[[noreturn]] void arithmeticFault(unsigned code, unsigned segment,
                                  unsigned offset);

// --- com.ld ----------------------------------------------------------------
using Constructor = void (*)();
extern Constructor __init_array_start[], __init_array_end[];
// Its address is the number of paragraphs of the image, .bss and stack.
extern char __memory_paragraphs[];

}  // extern "C"

static_assert(sizeof criticalErrorActive == CRITICAL_ERROR_ACTIVE_BYTES);
static_assert(sizeof deviceFailurePending == DEVICE_FAILURE_PENDING_BYTES);
static_assert(sizeof deviceFailureCode == DEVICE_FAILURE_CODE_BYTES);
static_assert(sizeof deviceFailureFlags == DEVICE_FAILURE_FLAGS_BYTES);
static_assert(sizeof deviceFailureExtended == DEVICE_FAILURE_EXTENDED_BYTES);
static_assert(sizeof dosMajorVersion == DOS_MAJOR_VERSION_BYTES);

#endif
