// The keyboard of a Unix terminal: bytes read from the terminal's file
// descriptor, decoded into PC keys, kept in order until they are read.
//
// The descriptor is the caller's: it is not opened, switched to raw mode or
// closed here.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/platform.h"
#include "platform/posix/key_decoder.h"

class Keyboard {
 public:
  // `onWake` runs whenever a signal breaks into a wait (SIGCONT, SIGWINCH
  // and the like), so the caller can act on the flag its handler set before
  // the wait goes on. A signal that came just before the wait began breaks
  // into nothing: its handler also makes `wakeFd` readable, which every wait
  // watches, drains and answers with `onWake` the same way.
  explicit Keyboard(int fd, TextEncoding encoding = TextEncoding::Utf8,
                    std::function<void()> onWake = {}, int wakeFd = -1);

  // Waits for one whole key. Once the terminal has hung up (a read gives 0
  // bytes or EIO, or poll says POLLHUP) it answers HangUp at once, and on
  // every later call.
  KeyEvent readKey();

  // Without waiting: whether readKey would answer at once.
  bool keyWaiting();

  // Throws away every key typed ahead, read or not yet read.
  void discardTypeAhead();

  // Waits until `fd`, another input than the terminal (a pipe on standard
  // input), has something to read or has ended, answering wakes as the wait
  // for keys does, so that a repaint after a stop, say, comes at once.
  void waitForReadable(int fd);

  // Asks the terminal where its cursor stands: CSI 6n and then a device
  // attributes query, which every terminal answers, so the answer to the
  // second says that any answer to the first is in. Keys typed meanwhile
  // are kept for readKey. None when the terminal gave no position within
  // the query timeout, or hung up. A terminal that let one query time out
  // is not asked again for the rest of the run: each query would cost the
  // whole timeout, and the program's own idea of the position serves.
  using Writer = std::function<void(std::string_view)>;
  std::optional<ScreenPosition> queryCursorPosition(const Writer& write);

  // Generous: an answer over a slow remote link takes its round trip.
  static constexpr std::int64_t kQueryTimeoutMilliseconds = 2000;
  void setQueryTimeout(std::int64_t milliseconds) {
    queryTimeout_ = milliseconds;
  }

  // The clock the pauses are counted on; the steady clock unless a test
  // tells the time itself.
  using Clock = std::function<std::int64_t()>;
  void setClock(Clock clock) { clock_ = std::move(clock); }

  void setWakeHook(std::function<void()> onWake) {
    onWake_ = std::move(onWake);
  }

 private:
  // Woken: nothing to read, but the wake descriptor is readable.
  enum class Wait : std::uint8_t {
    Ready,
    TimedOut,
    Interrupted,
    Woken,
    HungUp
  };

  Wait pollOnce(int timeoutMilliseconds) {
    return pollFor(fd_, timeoutMilliseconds);
  }
  Wait pollFor(int fd, int timeoutMilliseconds);
  Wait waitForInput(std::optional<std::int64_t> until);
  void readAvailable();
  void drainWakes();
  void decodeHeld();
  void queue(const Decoded& decoded);
  void settleIfDue();

  int fd_;
  int wakeFd_;
  KeyDecoder decoder_;
  std::function<void()> onWake_;
  Clock clock_;
  std::deque<PcKey> keys_;
  bool hungUp_ = false;
  // The answers to a cursor query, as they come.
  std::optional<ScreenPosition> report_;
  bool attributesSeen_ = false;
  bool queriesAnswered_ = true;
  std::int64_t queryTimeout_ = kQueryTimeoutMilliseconds;
};

// The steady clock the keyboard tells its decoder, in milliseconds.
std::int64_t monotonicMilliseconds();
