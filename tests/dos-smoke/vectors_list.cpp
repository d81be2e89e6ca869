// A DOS program that lists what the menu must give back at its end: the
// interrupt vectors it takes or hands around, and DOS break checking. Run
// before and after the menu, the two lists must be the same. Given any
// argument it first turns break checking on (DOSBox's shell has no BREAK),
// so that the menu's turning it off shows.
#include <cstdint>

#include "platform/dos/real_mode.h"

namespace {

using real_mode::Registers;

void write(const char* text) {
  for (; *text; ++text) {
    Registers r;
    r.ax = 0x0600;
    r.dx = static_cast<std::uint8_t>(*text);
    real_mode::dos(r);
  }
}

void writeHex(unsigned value) {
  char text[5] = {};
  for (int i = 3; i >= 0; --i, value >>= 4)
    text[i] = "0123456789ABCDEF"[value & 0x0F];
  write(text);
}

}  // namespace

extern "C" [[noreturn]] void dosMain() {
  Registers r;
  if (real_mode::peekByte(real_mode::ownSegment(), 0x80) != 0) {
    r.ax = 0x3301;
    r.dx = 1;
    real_mode::dos(r);
  }
  static const std::uint8_t kVectors[] = {0x00, 0x04, 0x08, 0x09, 0x1C, 0x24};
  for (std::uint8_t number : kVectors) {
    const real_mode::FarPointer at = real_mode::interruptVector(number);
    writeHex(number);
    write(" ");
    writeHex(at.segment);
    write(":");
    writeHex(at.offset);
    write("\r\n");
  }
  r = {};
  r.ax = 0x3300;
  write("break ");
  writeHex(real_mode::dos(r).dx & 0xFF);
  write("\r\n");
  r = {};
  r.ax = 0x4C00;
  real_mode::dos(r);
  __builtin_unreachable();
}
