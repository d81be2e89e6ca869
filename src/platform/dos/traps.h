/* Where the program's C++ meets its assembly and its linker script: the
   software interrupts, the handlers and the load-and-execute call of
   traps.S, the data they share with the C++ code, the entry start.S calls,
   and the symbols com.ld defines. Read by the assembler too, which takes
   only the numbers below: traps.S lays out each shared datum with its size
   from here and reads the register record at these offsets, and the C++
   side checks its types against the same numbers, so neither can drift. */
#pragma once

#define CRITICAL_ERROR_ACTIVE_BYTES 1
#define DEVICE_FAILURE_PENDING_BYTES 1
#define DEVICE_FAILURE_CODE_BYTES 1
#define DEVICE_FAILURE_FLAGS_BYTES 1
#define DEVICE_FAILURE_EXTENDED_BYTES 2
#define DOS_MAJOR_VERSION_BYTES 1
#define SAVED_VECTOR_BYTES 4

/* The register record of a software interrupt. */
#define REGISTERS_AX 0
#define REGISTERS_BX 2
#define REGISTERS_CX 4
#define REGISTERS_DX 6
#define REGISTERS_SI 8
#define REGISTERS_DI 10
#define REGISTERS_DS 12
#define REGISTERS_ES 14
#define REGISTERS_SEGMENTS_GIVEN 16
#define REGISTERS_CARRY 17
#define REGISTERS_ZERO 18

#ifndef __ASSEMBLER__

#include <cstddef>
#include <cstdint>

namespace real_mode {

// What a software interrupt is given and answers. DS and ES are the
// program's own segment unless `segmentsGiven`; ES is answered always.
struct Registers {
  std::uint16_t ax = 0;
  std::uint16_t bx = 0;
  std::uint16_t cx = 0;
  std::uint16_t dx = 0;
  std::uint16_t si = 0;
  std::uint16_t di = 0;
  std::uint16_t ds = 0;
  std::uint16_t es = 0;
  bool segmentsGiven = false;
  bool carry = false;
  bool zero = false;
};

// A far address as the interrupt table holds it.
struct FarPointer {
  std::uint16_t offset = 0;
  std::uint16_t segment = 0;
  friend constexpr bool operator==(FarPointer, FarPointer) = default;
};

}  // namespace real_mode

extern "C" {

// --- traps.S ---------------------------------------------------------------
// INT 10h, 16h and 21h on the record. Whatever the handler does to the
// upper register halves, to ESP's, to BP or to DF, the compiled code finds
// them as it relies on them.
void videoInterrupt(real_mode::Registers* registers);
void keyboardInterrupt(real_mode::Registers* registers);
void dosInterrupt(real_mode::Registers* registers);

// The vectors 00h, 04h, 23h and 24h point at these while the program runs.
void divideTrap();
void overflowTrap();
void breakHandler();
void criticalErrorHandler();
// INT 21h 4B00h with the stack kept: 0 when the child ran, else the DOS
// error code.
unsigned dosExec(const char* path, const void* parameterBlock);

// The handlers found at start, to which the traps and the critical-error
// handler pass what did not come from the program's own code.
extern real_mode::FarPointer systemDivide;
extern real_mode::FarPointer systemOverflow;
extern real_mode::FarPointer systemCriticalError;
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
// INT 23h: DOS met the break key. Returns when the program does not end by
// it (not yet running, or its end already begun), and DOS goes on.
void breakInterrupt();

// --- com.ld ----------------------------------------------------------------
using Constructor = void (*)();
extern Constructor __init_array_start[], __init_array_end[];
// Its address is the number of paragraphs of the image, .bss and stack.
extern char __memory_paragraphs[];

}  // extern "C"

static_assert(sizeof systemDivide == SAVED_VECTOR_BYTES);
static_assert(sizeof systemOverflow == SAVED_VECTOR_BYTES);
static_assert(sizeof systemCriticalError == SAVED_VECTOR_BYTES);
static_assert(sizeof criticalErrorActive == CRITICAL_ERROR_ACTIVE_BYTES);
static_assert(sizeof deviceFailurePending == DEVICE_FAILURE_PENDING_BYTES);
static_assert(sizeof deviceFailureCode == DEVICE_FAILURE_CODE_BYTES);
static_assert(sizeof deviceFailureFlags == DEVICE_FAILURE_FLAGS_BYTES);
static_assert(sizeof deviceFailureExtended == DEVICE_FAILURE_EXTENDED_BYTES);
static_assert(sizeof dosMajorVersion == DOS_MAJOR_VERSION_BYTES);

static_assert(offsetof(real_mode::Registers, ax) == REGISTERS_AX);
static_assert(offsetof(real_mode::Registers, bx) == REGISTERS_BX);
static_assert(offsetof(real_mode::Registers, cx) == REGISTERS_CX);
static_assert(offsetof(real_mode::Registers, dx) == REGISTERS_DX);
static_assert(offsetof(real_mode::Registers, si) == REGISTERS_SI);
static_assert(offsetof(real_mode::Registers, di) == REGISTERS_DI);
static_assert(offsetof(real_mode::Registers, ds) == REGISTERS_DS);
static_assert(offsetof(real_mode::Registers, es) == REGISTERS_ES);
static_assert(offsetof(real_mode::Registers, segmentsGiven) ==
              REGISTERS_SEGMENTS_GIVEN);
static_assert(offsetof(real_mode::Registers, carry) == REGISTERS_CARRY);
static_assert(offsetof(real_mode::Registers, zero) == REGISTERS_ZERO);

#endif
