// The machine as real-mode code reaches it: software interrupts with their
// registers, memory in other segments, I/O ports and the interrupt flag.
//
// The compiler's 16-bit output assumes ES equals DS and that nothing else
// changes the segment registers, so every helper that loads one gives it
// back before it ends; FS is the one left free for far memory.
#pragma once

#include <cstdint>

namespace real_mode {

struct Registers {
  std::uint16_t ax = 0;
  std::uint16_t bx = 0;
  std::uint16_t cx = 0;
  std::uint16_t dx = 0;
  std::uint16_t si = 0;
  std::uint16_t di = 0;
  bool carry = false;
};

// INT 21h. The program's own segment is in DS and ES for every call.
inline Registers dos(Registers r) {
  asm volatile("int $0x21"
               : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si),
                 "+D"(r.di), "=@ccc"(r.carry)
               :
               : "memory");
  return r;
}

// INT 10h. Some video BIOSes do not keep BP.
inline Registers video(Registers r) {
  asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
               : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si),
                 "+D"(r.di)
               :
               : "memory", "cc");
  return r;
}

// INT 16h; `zero` is the zero flag, which the key-waiting call answers with.
inline Registers keyboard(Registers r, bool* zero = nullptr) {
  bool z;
  asm volatile("int $0x16"
               : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "=@ccz"(z)
               :
               : "memory");
  if (zero) *zero = z;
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

// A far address as the interrupt table holds it.
struct FarPointer {
  std::uint16_t offset = 0;
  std::uint16_t segment = 0;
  friend constexpr bool operator==(FarPointer, FarPointer) = default;
};

// INT 21h 35h and 25h.
inline FarPointer interruptVector(std::uint8_t number) {
  FarPointer at;
  asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %0\n\tpopw %%es"
               : "=r"(at.segment), "=b"(at.offset)
               : "a"(static_cast<std::uint16_t>(0x3500 | number))
               : "memory");
  return at;
}

inline void setInterruptVector(std::uint8_t number, FarPointer to) {
  asm volatile("pushw %%ds\n\tmovw %w2, %%ds\n\tint $0x21\n\tpopw %%ds"
               :
               : "a"(static_cast<std::uint16_t>(0x2500 | number)),
                 "d"(to.offset), "r"(to.segment)
               : "memory");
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
inline constexpr std::uint16_t kRowsLessOne = 0x0084;    // EGA and later
inline constexpr std::uint16_t kKeyboardFlags = 0x0096;  // bit 4: enhanced
}  // namespace bios_data
