#include "platform/dos/dos_platform.h"

#include "platform/dos/real_mode.h"
#include "platform/dos/traps.h"

using real_mode::Registers;

namespace {

// An environment block is at most 32 KB; a walk that finds no end stops.
constexpr std::uint16_t kLongestEnvironment = 0x8000;
constexpr std::uint8_t kCarriageReturn = 0x0D;

std::uint16_t ticksNow() {
  return real_mode::peekWord(bios_data::kSegment, bios_data::kTickCount);
}

void clearBreakFlag() {
  real_mode::disableInterrupts();
  const std::uint8_t flag =
      real_mode::peekByte(bios_data::kSegment, bios_data::kBreakFlag);
  real_mode::pokeByte(bios_data::kSegment, bios_data::kBreakFlag,
                      static_cast<std::uint8_t>(flag & 0x7F));
  real_mode::enableInterrupts();
}

std::uint16_t offsetOf(const void* p) {
  return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(p));
}

}  // namespace

SystemAnswer DosPlatform::checkSystem() {
  const SystemAnswer answer = system_.checkSystem();
  if (answer == SystemAnswer::Ready) screen_.setUp(system_.monochromeDisplay());
  return answer;
}

void DosPlatform::handOverScreen(ScreenPosition cursor) {
  screen_.placeCursor(cursor);
  screen_.showCursor(CursorShape::Overwrite);
}

// The BIOS keeps Ctrl+Break as the key 0000h: with break checking off DOS
// does nothing with it, and the answer reader takes it as the break key.
// The BIOS also sets its break flag for it, on which some kernels act in
// their console output even with checking off (FreeDOS): read, the key is
// the program's, and the flag is cleared.
// A key read right after the type-ahead was thrown away (the key prompt)
// is DOS's: function 0Ch empties the type-ahead again and waits with 07h,
// which shows nothing; a key without a character comes as 0, then its
// scan code, and both are taken so that none is left for the shell.
KeyEvent DosPlatform::readKey() {
  if (discarded_) {
    discarded_ = false;
    Registers r;
    r.ax = 0x0C07;
    real_mode::dos(r);
    const auto character = static_cast<std::uint8_t>(r.ax & 0xFF);
    if (character != 0) return {KeyStatus::Key, {character, 0}};
    r = {};
    r.ax = 0x0700;
    real_mode::dos(r);
    return {KeyStatus::Key, {0, static_cast<std::uint8_t>(r.ax & 0xFF)}};
  }
  Registers r;
  r.ax = system_.enhancedKeyboard() ? 0x1000 : 0x0000;
  real_mode::keyboard(r);
  if (r.ax == 0) clearBreakFlag();
  return {KeyStatus::Key,
          {static_cast<std::uint8_t>(r.ax & 0xFF),
           static_cast<std::uint8_t>(r.ax >> 8)}};
}

bool DosPlatform::keyWaiting() {
  discarded_ = false;
  Registers r;
  r.ax = system_.enhancedKeyboard() ? 0x1100 : 0x0100;
  return !real_mode::keyboard(r).zero;
}

// With standard input redirected from a file, 0Ch would drain that file
// instead, and DOSBox's drain never sees its end: the BIOS buffer, where
// the typed keys wait, is emptied through the BIOS then.
void DosPlatform::discardTypeAhead() {
  if (isRedirected(StandardHandle::Input)) {
    while (keyWaiting()) (void)readKey();
    return;
  }
  Registers r;
  r.ax = 0x0C00;
  real_mode::dos(r);
  discarded_ = true;
}

// Not the console: no device at all, or a device that is neither the
// console's input nor its output.
bool DosPlatform::isRedirected(StandardHandle handle) {
  Registers r;
  r.ax = 0x4400;
  r.bx = static_cast<std::uint16_t>(handle);
  real_mode::dos(r);
  if (r.carry) return true;
  const bool device = (r.dx & 0x80) != 0;
  return !device || (r.dx & 0x03) == 0;
}

// DOS answers 0 bytes at the end of a file (function 0Ah would wait there).
int DosPlatform::readStandardInput() {
  std::uint8_t byte = 0;
  Registers r;
  r.ax = 0x3F00;
  r.bx = 0;
  r.cx = 1;
  r.dx = offsetOf(&byte);
  deviceFailurePending = 0;
  real_mode::dos(r);
  if (tookDeviceFailure()) return kStandardInputDeviceFailed;
  if (r.carry || r.ax == 0) return -1;
  return byte;
}

// The critical-error handler abandoned the call it interrupted and left
// what the system said about the device.
bool DosPlatform::tookDeviceFailure() {
  if (!deviceFailurePending) return false;
  deviceFailurePending = 0;
  deviceFailure_ = {deviceFailureCode, (deviceFailureFlags & 0x80) == 0,
                    deviceFailureExtended};
  return true;
}

// Direct console output (06h) writes to standard output with no break
// test, byte by byte; only FFh, which 06h takes as a request for input,
// goes through the handle.
void DosPlatform::writeStandardOutput(const std::uint8_t* bytes,
                                      std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    Registers r;
    if (bytes[i] == 0xFF) {
      r.ax = 0x4000;
      r.bx = 1;
      r.cx = 1;
      r.dx = offsetOf(bytes + i);
    } else {
      r.ax = 0x0600;
      r.dx = bytes[i];
    }
    real_mode::dos(r);
  }
}

// The block lies in its own segment: each entry is copied into the
// platform's buffer, which the next call overwrites. The walk goes on from
// where the last call stopped, so asking for the entries in order reads the
// block once.
bool DosPlatform::environmentEntry(std::size_t index, std::string_view& entry) {
  const std::uint16_t segment = system_.environmentSegment();
  if (segment == 0) return false;
  if (index < nextIndex_) {
    nextIndex_ = 0;
    nextOffset_ = 0;
  }
  for (;;) {
    std::uint16_t offset = nextOffset_;
    std::size_t length = 0;
    std::uint8_t byte;
    while (offset < kLongestEnvironment &&
           (byte = real_mode::peekByte(segment, offset)) != 0) {
      if (length < kLongestEntry) entry_[length++] = static_cast<char>(byte);
      ++offset;
    }
    if (length == 0 || offset >= kLongestEnvironment) return false;
    nextOffset_ = static_cast<std::uint16_t>(offset + 1);
    if (nextIndex_++ == index) {
      entry = {entry_, length};
      return true;
    }
  }
}

LaunchResult DosPlatform::runInterpreter(std::string_view interpreter,
                                         std::string_view commandLine) {
  std::size_t length = 0;
  for (; length < interpreter.size() && length < kLongestEntry; ++length)
    path_[length] = interpreter[length];
  path_[length] = 0;

  // The tail: count, "/C", a blank, the line and a carriage return; the
  // empty line gives the count 0 and the carriage return alone.
  std::size_t at = 1;
  if (commandLine.size() > kLongestCommandLine)
    return LaunchResult::CouldNotStart;
  if (!commandLine.empty()) {
    commandTail_[at++] = '/';
    commandTail_[at++] = 'C';
    commandTail_[at++] = ' ';
    for (char c : commandLine)
      commandTail_[at++] = static_cast<std::uint8_t>(c);
  }
  commandTail_[0] = static_cast<std::uint8_t>(at - 1);
  commandTail_[at] = kCarriageReturn;
  parseFileNames();

  const std::uint16_t segment = real_mode::ownSegment();
  execBlock_[0] = 0;  // the child gets a copy of the program's environment
  execBlock_[1] = offsetOf(commandTail_);
  execBlock_[2] = segment;
  execBlock_[3] = offsetOf(firstFcb_);
  execBlock_[4] = segment;
  execBlock_[5] = offsetOf(secondFcb_);
  execBlock_[6] = segment;

  deviceFailurePending = 0;
  system_.lendBreakVector();
  const unsigned failure = dosExec(path_, execBlock_);
  system_.reclaimBreakVector();
  if (tookDeviceFailure()) return LaunchResult::DeviceFailed;
  if (failure == 0) return LaunchResult::Ran;
  return failure == real_mode::kDosNotEnoughMemory
             ? LaunchResult::OutOfMemory
             : LaunchResult::CouldNotStart;
}

// For the programs that read their arguments from the FCBs: the program's
// name, then the next word into the first area again, the word after into
// the second; each call takes the result of the one before as its options.
void DosPlatform::parseFileNames() {
  const std::uint8_t count = commandTail_[0];
  std::uint16_t text = offsetOf(count == 0 ? commandTail_ : commandTail_ + 4);
  std::uint8_t options = 0x01;
  std::uint8_t* const areas[3] = {firstFcb_, firstFcb_, secondFcb_};
  for (std::uint8_t* area : areas) {
    Registers r;
    r.ax = static_cast<std::uint16_t>(0x2900 | options);
    r.si = text;
    r.di = offsetOf(area);
    real_mode::dos(r);
    text = r.si;
    options = static_cast<std::uint8_t>(r.ax & 0xFF);
  }
}

// The BIOS's tick count (about 18.2 a second) measures the pause; the
// processor halts until each next interrupt.
void DosPlatform::pause(int milliseconds) {
  const std::uint16_t ticks =
      static_cast<std::uint16_t>((milliseconds * 182 + 9999) / 10000);
  const std::uint16_t start = ticksNow();
  while (static_cast<std::uint16_t>(ticksNow() - start) < ticks)
    asm volatile("hlt");
}

void DosPlatform::endProgram(int exitCode) {
  Registers r;
  r.ax = static_cast<std::uint16_t>(0x4C00 | (exitCode & 0xFF));
  real_mode::dos(r);
  __builtin_unreachable();
}
