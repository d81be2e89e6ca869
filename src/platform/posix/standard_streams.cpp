#include "platform/posix/standard_streams.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// A block of a regular file read at once, and the most output gathered
// before it is written.
constexpr std::size_t kBlockSize = 4096;

// What the handler of an ending signal reads. The main flow changes the
// lengths only with the signals held off (HeldSignals), or by one store
// that leaves them right whenever the handler comes.
struct StreamsState {
  volatile sig_atomic_t inputInBlocks = 0;
  // The block read ahead: bytes [inputNext, inputEnd) are not yet used.
  volatile sig_atomic_t inputNext = 0;
  volatile sig_atomic_t inputEnd = 0;
  std::array<std::uint8_t, kBlockSize> input{};

  volatile sig_atomic_t collectOutput = 0;
  volatile sig_atomic_t outputLength = 0;
  std::array<std::uint8_t, kBlockSize> output{};
};

StreamsState state;

// Every signal a handler may end the program by, but the faults: a fault
// held off would kill the program without a word.
class HeldSignals {
 public:
  HeldSignals() {
    sigset_t set;
    sigfillset(&set);
    for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
      sigdelset(&set, fault);
    sigprocmask(SIG_BLOCK, &set, &previous_);
  }
  ~HeldSignals() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t previous_;
};

// Async-signal-safe.
void writeAll(const std::uint8_t* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // lost, as on the PC: the program goes on
    bytes += n;
    count -= static_cast<std::size_t>(n);
  }
}

// Async-signal-safe.
void writeCollected() {
  writeAll(state.output.data(), static_cast<std::size_t>(state.outputLength));
  state.outputLength = 0;
}

// Async-signal-safe. True when the bytes read ahead could be given back, or
// there were none.
bool giveBackReadAhead() {
  const off_t unused = state.inputEnd - state.inputNext;
  if (unused > 0 && lseek(STDIN_FILENO, -unused, SEEK_CUR) < 0) return false;
  state.inputNext = 0;
  state.inputEnd = 0;
  return true;
}

InputRead byteOf(std::uint8_t byte) { return {InputKind::Byte, byte}; }

// A byte of anything but a regular file: asked first whether one is there,
// so that the caller can bring out what it wrote before it waits.
InputRead readOneByte() {
  for (;;) {
    pollfd ready{STDIN_FILENO, POLLIN, 0};
    if (poll(&ready, 1, 0) == 0) return {InputKind::WouldBlock};
    std::uint8_t byte = 0;
    const ssize_t n = ::read(STDIN_FILENO, &byte, 1);
    if (n == 1) return byteOf(byte);
    if (n < 0 && errno == EINTR) continue;
    // Left non-blocking (by a child still running in the background, say),
    // or taken by another reader since the look: nothing yet.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
      return {InputKind::WouldBlock};
    return {InputKind::End};
  }
}

InputRead readFromBlock() {
  if (state.inputNext < state.inputEnd) {
    const std::uint8_t byte = state.input[state.inputNext];
    state.inputNext = state.inputNext + 1;
    return byteOf(byte);
  }
  for (;;) {
    ssize_t n = 0;
    {
      HeldSignals held;
      n = ::read(STDIN_FILENO, state.input.data(), state.input.size());
      if (n > 0) {
        state.inputNext = 1;
        state.inputEnd = static_cast<sig_atomic_t>(n);
        return byteOf(state.input[0]);
      }
    }
    if (n < 0 && errno == EINTR) continue;
    return {InputKind::End};
  }
}

}  // namespace

void StandardStreams::open(bool collectOutput) {
  struct stat input {};
  state.inputInBlocks =
      fstat(STDIN_FILENO, &input) == 0 && S_ISREG(input.st_mode);
  state.collectOutput = collectOutput;
}

InputRead StandardStreams::readInput() {
  return state.inputInBlocks ? readFromBlock() : readOneByte();
}

void StandardStreams::writeOutput(const std::uint8_t* bytes,
                                  std::size_t count) {
  if (!state.collectOutput) return writeAll(bytes, count);
  while (count > 0) {
    const std::size_t length = static_cast<std::size_t>(state.outputLength);
    const std::size_t taken = std::min(count, state.output.size() - length);
    std::memcpy(state.output.data() + length, bytes, taken);
    // One store: a handler sees the bytes before it or after it, whole.
    state.outputLength = static_cast<sig_atomic_t>(length + taken);
    bytes += taken;
    count -= taken;
    if (static_cast<std::size_t>(state.outputLength) == state.output.size())
      flushOutput();
  }
}

// Held off, so that a handler cannot write the same bytes again between
// the write and the emptied buffer.
void StandardStreams::flushOutput() {
  if (state.outputLength == 0) return;
  HeldSignals held;
  writeCollected();
}

// Where the offset cannot be put back (it always can in a regular file),
// the bytes read ahead stay the program's own rather than be lost.
void StandardStreams::settle() {
  flushOutput();
  if (state.inputEnd == 0) return;
  HeldSignals held;
  giveBackReadAhead();
}

void StandardStreams::settleFromHandler() {
  const int savedErrno = errno;
  writeCollected();
  giveBackReadAhead();
  errno = savedErrno;
}
