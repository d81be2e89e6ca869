// A DOS program that calls the menu's divide and critical-error handlers
// directly, since DOSBox never raises a critical error itself, and asks for
// the program's memory with its own arena header damaged, which DOSBox
// never does either: each case writes one line to standard output, which
// the test compares. It also walks an environment block of its own making
// through the platform, which DOSBox's SET cannot make long enough.
#include <cstdint>

#include "platform/dos/dos_platform.h"
#include "platform/dos/real_mode.h"
#include "platform/dos/system_state.h"
#include "platform/dos/traps.h"

// handlers_call.S
extern "C" {
unsigned callCriticalErrorHandler(unsigned driverFlags, unsigned code,
                                  unsigned foreign);
unsigned overflowFrom(unsigned foreign);
void recordingHandler();
unsigned divideByZero();
}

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

void writeHex(unsigned value, int digits) {
  char text[5] = {};
  for (int i = digits - 1; i >= 0; --i, value >>= 4)
    text[i] = "0123456789ABCDEF"[value & 0x0F];
  write(text);
}

[[noreturn]] void exitProgram() {
  Registers r;
  r.ax = 0x4C00;
  real_mode::dos(r);
  __builtin_unreachable();
}

// "<answer> pending <p> code <cc> flags <ff>"
void report(unsigned answer) {
  write("answer ");
  writeHex(answer, 4);
  write(" pending ");
  writeHex(deviceFailurePending, 1);
  write(" code ");
  writeHex(deviceFailureCode, 2);
  write(" flags ");
  writeHex(deviceFailureFlags, 2);
  write(" active ");
  writeHex(criticalErrorActive, 1);
  write("\r\n");
  deviceFailurePending = 0;
}

void reportMemory(const char* step, SystemAnswer answer) {
  static const char* const kAnswers[] = {"ready", "too old", "chain damaged",
                                         "refused", "not enough"};
  write(step);
  write(" ");
  write(kAnswers[static_cast<int>(answer)]);
  write("\r\n");
}

// The arena header of the program's block lies in the paragraph below the
// program segment prefix; its first byte is 'M' or 'Z' while it is whole.
void checkMemory() {
  SystemState state;
  reportMemory("take", state.takeMemory());
  reportMemory("lend", state.lendMemory());
  reportMemory("reclaim", state.reclaimMemory());
  const auto header = static_cast<std::uint16_t>(real_mode::ownSegment() - 1);
  const std::uint16_t whole = real_mode::peekWord(header, 0);
  real_mode::pokeWord(header, 0,
                      static_cast<std::uint16_t>((whole & 0xFF00) | 'X'));
  reportMemory("lend damaged", state.lendMemory());
  real_mode::pokeWord(header, 0, whole);
  reportMemory("lend mended", state.lendMemory());
  reportMemory("reclaim mended", state.reclaimMemory());
}

// Entries as the platform hands them: index, length, the first eight bytes.
alignas(16) char environment[512];
DosPlatform platform;

void reportEntry(std::size_t index) {
  std::string_view entry;
  writeHex(static_cast<unsigned>(index), 1);
  if (!platform.environmentEntry(index, entry)) {
    write(" none\r\n");
    return;
  }
  write(" ");
  writeHex(static_cast<unsigned>(entry.size()), 4);
  write(" ");
  char head[9] = {};
  for (std::size_t i = 0; i < 8 && i < entry.size(); ++i) head[i] = entry[i];
  write(head);
  write("\r\n");
}

// PATH, then an entry of 300 bytes, then COMSPEC, then the empty entry.
void checkEnvironment() {
  char* at = environment;
  for (const char* text = "PATH=Z:\\"; *text;) *at++ = *text++;
  ++at;
  for (const char* text = "LONG="; *text;) *at++ = *text++;
  for (int i = 0; i < 295; ++i) *at++ = 'x';
  ++at;
  for (const char* text = "COMSPEC=C:\\REC.COM"; *text;) *at++ = *text++;
  const std::uint16_t psp = real_mode::ownSegment();
  const std::uint16_t found = real_mode::peekWord(psp, 0x2C);
  real_mode::pokeWord(
      psp, 0x2C,
      static_cast<std::uint16_t>(
          psp + (reinterpret_cast<std::uintptr_t>(environment) >> 4)));
  platform.checkSystem();
  for (std::size_t index : {0u, 1u, 2u, 3u, 1u, 2u}) reportEntry(index);
  platform.restoreSystemSettings();
  real_mode::pokeWord(psp, 0x2C, found);
}

// Started by checkLaunch with a command tail: the tail as it arrived in the
// program segment prefix, its count and the bytes that count covers.
void writeOwnTail(std::uint16_t psp, std::uint8_t count) {
  write("tail ");
  writeHex(count, 2);
  write(" ");
  char byte[2] = {};
  for (std::uint16_t i = 0; i < count; ++i) {
    byte[0] = static_cast<char>(
        real_mode::peekByte(psp, static_cast<std::uint16_t>(0x81 + i)));
    write(byte);
  }
  write("\r\n");
}

// This program as its own interpreter: the longest line reaches it whole
// behind "/C " with the count 127; one byte more is refused before
// anything runs.
void checkLaunch() {
  static const char* const kResults[] = {"ran", "out of memory",
                                         "could not start", "device failed"};
  static char line[kLongestCommandLine + 1];
  for (char& c : line) c = 'x';
  platform.checkSystem();
  for (std::size_t length : {kLongestCommandLine, kLongestCommandLine + 1}) {
    platform.lendMemory();
    const LaunchResult result =
        platform.runInterpreter("C:\\HANDLERS.COM", {line, length});
    platform.reclaimMemory();
    write("launch ");
    writeHex(static_cast<unsigned>(length), 2);
    write(" ");
    write(kResults[static_cast<int>(result)]);
    write("\r\n");
  }
  platform.restoreSystemSettings();
}

}  // namespace

extern "C" void dosMain() {
  const std::uint16_t psp = real_mode::ownSegment();
  if (const std::uint8_t count = real_mode::peekByte(psp, 0x80); count != 0) {
    writeOwnTail(psp, count);
    exitProgram();
  }
  Registers r;
  r.ax = 0x3000;
  dosMajorVersion = static_cast<std::uint8_t>(real_mode::dos(r).ax & 0xFF);

  report(callCriticalErrorHandler(0x00, 0x02, 0));  // drive not ready, a disk
  report(callCriticalErrorHandler(0x80, 0x09, 0));  // printer out of paper
  report(callCriticalErrorHandler(0x01, 0x00, 0));  // write-protected disk
  criticalErrorActive = 1;  // a second error while the disks are reset
  report(callCriticalErrorHandler(0x00, 0x02, 0));
  criticalErrorActive = 0;
  // A call made by other code (a child's): the handler found at start
  // answers it, and nothing is recorded.
  const real_mode::FarPointer recording{
      static_cast<std::uint16_t>(
          reinterpret_cast<std::uintptr_t>(recordingHandler)),
      real_mode::ownSegment()};
  systemCriticalError = recording;
  report(callCriticalErrorHandler(0x00, 0x02, 1));
  systemOverflow = recording;
  write(overflowFrom(1) ? "overflow elsewhere passed on\r\n"
                        : "overflow elsewhere not passed on\r\n");
  checkMemory();
  checkEnvironment();
  checkLaunch();

  systemDivide = real_mode::interruptVector(0);
  real_mode::setInterruptVector(
      0,
      {static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(divideTrap)),
       real_mode::ownSegment()});
  divideByZero();
  write("the division did not fault\r\n");
  exitProgram();
}

extern "C" void arithmeticFault(unsigned code, unsigned segment,
                                unsigned offset) {
  real_mode::setInterruptVector(0, systemDivide);
  const bool ownCode =
      segment == real_mode::ownSegment() &&
      offset >= reinterpret_cast<std::uintptr_t>(divideByZero) &&
      offset < reinterpret_cast<std::uintptr_t>(divideByZero) + 16;
  write("fault ");
  writeHex(code, 2);
  write(ownCode ? " in divideByZero\r\n" : " elsewhere\r\n");
  exitProgram();
}

// The platform takes INT 23h with the traps; this program is never ended
// by a break key.
extern "C" void breakInterrupt() {}
