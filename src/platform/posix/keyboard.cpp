#include "platform/posix/keyboard.h"

#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace {

constexpr std::string_view kCursorQuery = "\x1b[6n\x1b[c";
// Enough for any burst a terminal writes at once; more just waits a turn.
constexpr std::size_t kReadSize = 256;
// A discard drains what is readable, but gives up on a source that never
// runs dry (a pipe kept full), so it cannot hang there.
constexpr int kMostReadsInADiscard = 64;

int millisecondsBetween(std::int64_t now, std::int64_t until) {
  const std::int64_t left = until - now;
  return static_cast<int>(std::clamp<std::int64_t>(left, 0, INT_MAX));
}

}  // namespace

std::int64_t monotonicMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

Keyboard::Keyboard(int fd, TextEncoding encoding, std::function<void()> onWake,
                   int wakeFd)
    : fd_(fd),
      wakeFd_(wakeFd),
      decoder_(encoding),
      onWake_(std::move(onWake)),
      clock_(monotonicMilliseconds) {}

KeyEvent Keyboard::readKey() {
  for (;;) {
    if (hungUp_) return {KeyStatus::HangUp, {}};
    decodeHeld();
    settleIfDue();
    if (!keys_.empty()) {
      const PcKey key = keys_.front();
      keys_.pop_front();
      return {KeyStatus::Key, key};
    }
    const Wait wait = waitForInput(decoder_.settleDue());
    if (wait == Wait::Ready) readAvailable();
    if (wait == Wait::HungUp) hungUp_ = true;
  }
}

bool Keyboard::keyWaiting() {
  decodeHeld();
  settleIfDue();
  while (keys_.empty() && !hungUp_) {
    const Wait wait = pollOnce(0);
    if (wait == Wait::HungUp) hungUp_ = true;
    if (wait != Wait::Ready) break;
    readAvailable();
    decodeHeld();
  }
  return hungUp_ || !keys_.empty();
}

void Keyboard::discardTypeAhead() {
  tcflush(fd_, TCIFLUSH);  // fails harmlessly where fd_ is no terminal
  for (int reads = 0; reads < kMostReadsInADiscard && !hungUp_; ++reads) {
    const Wait wait = pollOnce(0);
    if (wait == Wait::HungUp) hungUp_ = true;
    if (wait != Wait::Ready) break;
    readAvailable();
  }
  decoder_.reset();
  keys_.clear();
}

std::optional<ScreenPosition> Keyboard::queryCursorPosition(
    const Writer& write) {
  if (hungUp_ || !queriesAnswered_) return std::nullopt;
  decodeHeld();  // keys typed before the query are keys, whatever they send
  report_.reset();
  attributesSeen_ = false;
  decoder_.expectCursorReport(true);
  write(kCursorQuery);
  // No settling while the answers are out: an answer cut in two by the link
  // must not be taken for an Esc and text. A lone Esc typed meanwhile
  // settles after the query.
  const std::int64_t deadline = clock_() + queryTimeout_;
  while (!attributesSeen_ && !hungUp_) {
    const Wait wait = waitForInput(deadline);
    if (wait == Wait::TimedOut) {
      queriesAnswered_ = false;
      break;
    }
    if (wait == Wait::HungUp) hungUp_ = true;
    if (wait == Wait::Ready) readAvailable();
    decodeHeld();
  }
  decoder_.expectCursorReport(false);
  if (hungUp_) return std::nullopt;
  return report_;
}

// A wake is left in its pipe for the next wait to drain, and keys come
// before it: a look without waiting must not lose either.
Keyboard::Wait Keyboard::pollFor(int fd, int timeoutMilliseconds) {
  pollfd p[2] = {{fd, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
  const int n = poll(p, 2, timeoutMilliseconds);  // poll skips an fd of -1
  if (n < 0) return errno == EINTR ? Wait::Interrupted : Wait::HungUp;
  if (n == 0) return Wait::TimedOut;
  // Bytes still to read come first; POLLHUP alone means nothing more will.
  if (p[0].revents & POLLIN) return Wait::Ready;
  if (p[0].revents != 0) return Wait::HungUp;
  return Wait::Woken;
}

Keyboard::Wait Keyboard::waitForInput(std::optional<std::int64_t> until) {
  for (;;) {
    const Wait wait =
        pollOnce(until ? millisecondsBetween(clock_(), *until) : -1);
    if (wait != Wait::Interrupted && wait != Wait::Woken) return wait;
    // Drained before the hook looks at the flags: a signal during the hook
    // leaves a byte that wakes the next poll.
    if (wait == Wait::Woken) drainWakes();
    if (onWake_) onWake_();
  }
}

void Keyboard::waitForReadable(int fd) {
  for (;;) {
    const Wait wait = pollFor(fd, -1);
    if (wait == Wait::Ready || wait == Wait::HungUp) return;
    if (wait == Wait::Woken) drainWakes();
    if (onWake_) onWake_();
  }
}

void Keyboard::drainWakes() {
  char bytes[64];
  while (read(wakeFd_, bytes, sizeof bytes) > 0) {
  }
}

// One read: 0 bytes (the other end closed) and EIO (the terminal went
// away) are a hang-up, and so is any other failure, so that no caller can
// spin on a descriptor that will never give a key again.
void Keyboard::readAvailable() {
  char bytes[kReadSize];
  for (;;) {
    const ssize_t n = read(fd_, bytes, sizeof bytes);
    if (n > 0) {
      decoder_.feed({bytes, static_cast<std::size_t>(n)}, clock_());
      return;
    }
    if (n < 0 && errno == EINTR) {
      if (onWake_) onWake_();
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    hungUp_ = true;
    return;
  }
}

void Keyboard::decodeHeld() {
  for (Decoded d = decoder_.next(); d.kind != DecodedKind::NeedMore;
       d = decoder_.next())
    queue(d);
}

void Keyboard::settleIfDue() {
  const std::optional<std::int64_t> due = decoder_.settleDue();
  const std::int64_t now = clock_();
  if (!due || now < *due) return;
  queue(decoder_.settle(now));
  decodeHeld();
}

void Keyboard::queue(const Decoded& decoded) {
  switch (decoded.kind) {
    case DecodedKind::Key:
      keys_.push_back(decoded.key);
      break;
    case DecodedKind::CursorReport:
      report_ = decoded.position;
      break;
    case DecodedKind::DeviceAttributes:
      attributesSeen_ = true;
      break;
    case DecodedKind::NeedMore:
    case DecodedKind::NotAKey:
      break;
  }
}
