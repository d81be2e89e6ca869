// The machine as real-mode code reaches it: software interrupts with their
// registers (through traps.S, which keeps what the compiled code relies
// on), memory in other segments, I/O ports and the interrupt flag.
//
// The compiler's 16-bit output assumes ES equals DS and that nothing else
// changes the segment registers, so every helper that loads one gives it
// back before it ends; FS is the one left free for far memory.
#pragma once

#include <cstdint>

#include "platform/dos/traps.h"

namespace real_mode {

// INT 21h, its answer in the record. DS and ES are the program's own
// segment unless given.
inline Registers& dos(Registers& r) {
  dosInterrupt(&r);
  return r;
}

// INT 10h.
inline Registers& video(Registers& r) {
  videoInterrupt(&r);
  return r;
}

// INT 16h; the key-waiting call answers in `zero`.
inline Registers& keyboard(Registers& r) {
  keyboardInterrupt(&r);
  return r;
}

inline std::uint16_t ownSegment() {
  std::uint16_t segment;
  asm("movw %%ds, %0" : "=r"(segment));
  return segment;
}

inline std::uint8_t peekByte(std::uint16_t segment, std::uint16_t offset) {
  std::uint8_t value;
  asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%k2), %0"
               : "=q"(value)
               : "r"(segment), "r"(static_cast<std::uint32_t>(offset))
               : "memory");
  return value;
}

inline std::uint16_t peekWord(std::uint16_t segment, std::uint16_t offset) {
  std::uint16_t value;
  asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%k2), %0"
               : "=r"(value)
               : "r"(segment), "r"(static_cast<std::uint32_t>(offset))
               : "memory");
  return value;
}

inline void pokeByte(std::uint16_t segment, std::uint16_t offset,
                     std::uint8_t value) {
  asm volatile("movw %w0, %%fs\n\tmovb %1, %%fs:(%k2)"
               :
               : "r"(segment), "q"(value),
                 "r"(static_cast<std::uint32_t>(offset))
               : "memory");
}

inline void pokeWord(std::uint16_t segment, std::uint16_t offset,
                     std::uint16_t value) {
  asm volatile("movw %w0, %%fs\n\tmovw %w1, %%fs:(%k2)"
               :
               : "r"(segment), "r"(value),
                 "r"(static_cast<std::uint32_t>(offset))
               : "memory");
}

inline std::uint8_t inPort(std::uint16_t port) {
  std::uint8_t value;
  asm volatile("inb %w1, %0" : "=a"(value) : "Nd"(port));
  return value;
}

inline void outPort(std::uint16_t port, std::uint8_t value) {
  asm volatile("outb %0, %w1" : : "a"(value), "Nd"(port));
}

inline void disableInterrupts() { asm volatile("cli" ::: "memory"); }
inline void enableInterrupts() { asm volatile("sti" ::: "memory"); }

// INT 21h 35h and 25h.
inline FarPointer interruptVector(std::uint8_t number) {
  Registers r;
  r.ax = static_cast<std::uint16_t>(0x3500 | number);
  r = dos(r);
  return {r.bx, r.es};
}

inline void setInterruptVector(std::uint8_t number, FarPointer to) {
  Registers r;
  r.ax = static_cast<std::uint16_t>(0x2500 | number);
  r.dx = to.offset;
  r.ds = to.segment;
  r.segmentsGiven = true;
  dos(r);
}

// DOS error codes the program tells apart.
inline constexpr std::uint16_t kDosChainDamaged = 7;
inline constexpr std::uint16_t kDosNotEnoughMemory = 8;

}  // namespace real_mode

// The BIOS data area: the offsets in its segment the program reads.
namespace bios_data {
inline constexpr std::uint16_t kSegment = 0x0040;
inline constexpr std::uint16_t kEquipmentWord = 0x0010;  // bits 4-5: display
inline constexpr std::uint16_t kPageOffset = 0x004E;     // of the page on show
inline constexpr std::uint16_t kTickCount = 0x006C;      // about 18.2 a second
inline constexpr std::uint16_t kBreakFlag = 0x0071;      // bit 7: Ctrl+Break
inline constexpr std::uint16_t kRowsLessOne = 0x0084;    // EGA and later
inline constexpr std::uint16_t kKeyboardFlags = 0x0096;  // bit 4: enhanced
}  // namespace bios_data
