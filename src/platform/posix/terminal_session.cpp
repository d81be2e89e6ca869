#include "platform/posix/terminal_session.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// xterm's bracketed paste: pasted text arrives framed, and the key decoder
// turns it into typed characters instead of keys.
constexpr std::string_view kPasteOn = "\x1b[?2004h";
constexpr std::string_view kPasteOff = "\x1b[?2004l";

enum class Role { Ends, Stops, Continues, Resizes, Ignored };

struct HandledSignal {
  int number;
  Role role;
};

// Every signal whose disposition the program changes.
constexpr std::array<HandledSignal, 8> kSignals = {{
    {SIGTERM, Role::Ends},
    {SIGHUP, Role::Ends},
    {SIGINT, Role::Ends},
    {SIGQUIT, Role::Ends},
    {SIGTSTP, Role::Stops},
    {SIGCONT, Role::Continues},
    {SIGWINCH, Role::Resizes},
    // A write to a closed pipe on redirected output is simply lost.
    {SIGPIPE, Role::Ignored},
}};

// What the handlers read. Written by the main flow only while they cannot
// run at the same time (before `owning` is set, or with the signals blocked).
struct HandlerState {
  volatile sig_atomic_t fd = -1;
  volatile sig_atomic_t owning = 0;
  volatile sig_atomic_t sizeChanged = 0;
  volatile sig_atomic_t resumed = 0;
  termios found{};
  termios raw{};
  std::array<char, 1024> giveBack{};
  std::size_t giveBackLength = 0;
  std::array<struct sigaction, kSignals.size()> dispositionsAtStart{};
};

HandlerState state;

sigset_t handledSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const HandledSignal& s : kSignals) sigaddset(&set, s.number);
  return set;
}

// The terminal must never keep a dying program waiting: a terminal that
// stopped reading (flow control, a frozen emulator) gets what fits.
void writeWithoutBlocking(int fd, const char* bytes, std::size_t count) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  while (count > 0) {
    const ssize_t n = ::write(fd, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes += n;
    count -= static_cast<std::size_t>(n);
  }
  if (flags >= 0) fcntl(fd, F_SETFL, flags);
}

// Async-signal-safe: write(2), fcntl and tcsetattr only.
void giveTerminalBack() {
  if (!state.owning || state.fd < 0) return;
  writeWithoutBlocking(state.fd, state.giveBack.data(), state.giveBackLength);
  tcsetattr(state.fd, TCSANOW, &state.found);
}

void takeTerminalAgain() {
  if (!state.owning || state.fd < 0) return;
  tcsetattr(state.fd, TCSANOW, &state.raw);
  state.resumed = 1;
}

void setDisposition(int number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigaction(number, &action, nullptr);
}

void unblock(int number) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, number);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

// Ends the program by the same signal, so its parent sees how it ended.
void onEndingSignal(int number) {
  giveTerminalBack();
  state.owning = 0;
  setDisposition(number, SIG_DFL);
  raise(number);
  unblock(number);
}

void onStopSignal(int number);

void installStopHandler() {
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  action.sa_mask = handledSet();
  action.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &action, nullptr);
}

// Stops as the default action would, with the terminal given back for the
// time of the stop; when continued, raw mode again and a repaint to come.
void onStopSignal(int) {
  const int savedErrno = errno;
  giveTerminalBack();
  setDisposition(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);
  unblock(SIGTSTP);
  installStopHandler();
  takeTerminalAgain();
  errno = savedErrno;
}

// Also after a stop the program did not see (SIGSTOP): the shell may have
// changed the settings meanwhile.
void onContinueSignal(int) {
  const int savedErrno = errno;
  takeTerminalAgain();
  errno = savedErrno;
}

void onResizeSignal(int) { state.sizeChanged = 1; }

void (*handlerFor(Role role))(int) {
  switch (role) {
    case Role::Ends:
      return onEndingSignal;
    case Role::Stops:
      return onStopSignal;
    case Role::Continues:
      return onContinueSignal;
    case Role::Resizes:
      return onResizeSignal;
    case Role::Ignored:
      return SIG_IGN;
  }
  return SIG_DFL;
}

bool ignoredAtStart(std::size_t index) {
  return state.dispositionsAtStart[index].sa_handler == SIG_IGN;
}

// A signal ignored when the program started (nohup, a background job) stays
// ignored: whoever started the program meant it so.
void installHandler(std::size_t index) {
  const HandledSignal& s = kSignals[index];
  if (s.role != Role::Continues && s.role != Role::Resizes &&
      ignoredAtStart(index)) {
    return;
  }
  struct sigaction action {};
  action.sa_handler = handlerFor(s.role);
  action.sa_mask = handledSet();
  // Reads and writes go on after a resize or a continue; a wait for keys
  // (poll) still wakes, which is what the repaint needs.
  action.sa_flags = SA_RESTART;
  sigaction(s.number, &action, nullptr);
}

class BlockedSignals {
 public:
  BlockedSignals() {
    const sigset_t set = handledSet();
    sigprocmask(SIG_BLOCK, &set, &previous_);
  }
  ~BlockedSignals() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

 private:
  sigset_t previous_;
};

}  // namespace

void TerminalSession::open() {
  fd_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd_ >= 0 && !isatty(fd_)) {
    ::close(fd_);
    fd_ = -1;
  }
  state.fd = fd_;
}

ScreenSize TerminalSession::size() const {
  winsize ws{};
  if (fd_ < 0 || ioctl(fd_, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 ||
      ws.ws_row == 0) {
    return ScreenSize{};
  }
  return ScreenSize{ws.ws_col, ws.ws_row};
}

bool TerminalSession::takeSizeChanged() {
  if (!state.sizeChanged) return false;
  state.sizeChanged = 0;
  return true;
}

bool TerminalSession::takeResumed() {
  if (!state.resumed) return false;
  state.resumed = 0;
  modesOn_ = false;  // the stop gave them back; they go out again
  return true;
}

void TerminalSession::takeSignals() {
  sigprocmask(SIG_BLOCK, nullptr, &maskAtStart_);
  sigemptyset(&toDefault_);
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    sigaction(kSignals[i].number, nullptr, &state.dispositionsAtStart[i]);
    if (!ignoredAtStart(i)) sigaddset(&toDefault_, kSignals[i].number);
  }
  for (std::size_t i = 0; i < kSignals.size(); ++i) installHandler(i);
}

void TerminalSession::restoreSignals() {
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    sigaction(kSignals[i].number, &state.dispositionsAtStart[i], nullptr);
  }
  sigprocmask(SIG_SETMASK, &maskAtStart_, nullptr);
}

void TerminalSession::lendSignals() {
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    const int number = kSignals[i].number;
    if (number == SIGINT || number == SIGQUIT) {
      setDisposition(number, SIG_IGN);
    } else if (number == SIGTSTP || number == SIGCONT) {
      sigaction(number, &state.dispositionsAtStart[i], nullptr);
    }
  }
}

void TerminalSession::reclaimSignals() {
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    const int number = kSignals[i].number;
    if (number == SIGINT || number == SIGQUIT || number == SIGTSTP ||
        number == SIGCONT) {
      installHandler(i);
    }
  }
}

void TerminalSession::takeTerminal() {
  if (fd_ < 0 || tcgetattr(fd_, &state.found) != 0) return;
  state.raw = state.found;
  cfmakeraw(&state.raw);
  setGiveBackBytes({});
  // TCSANOW: keys typed before the start stay in the queue.
  tcsetattr(fd_, TCSANOW, &state.raw);
  state.owning = 1;
}

void TerminalSession::restoreTerminal() {
  if (!state.owning) return;
  state.owning = 0;
  write(modesOff());
  tcsetattr(fd_, TCSANOW, &state.found);
}

void TerminalSession::lendTerminal() {
  if (!state.owning) return;
  state.owning = 0;
  tcsetattr(fd_, TCSADRAIN, &state.found);
}

void TerminalSession::reclaimTerminal() {
  if (fd_ < 0 || state.owning) return;
  tcsetattr(fd_, TCSANOW, &state.raw);
  state.owning = 1;
}

bool TerminalSession::ownsTerminal() const { return state.owning != 0; }

std::string_view TerminalSession::modesOn() {
  if (fd_ < 0 || modesOn_ || !modesWanted_) return {};
  modesOn_ = true;
  return kPasteOn;
}

std::string_view TerminalSession::modesOff() {
  if (!modesOn_) return {};
  modesOn_ = false;
  return kPasteOff;
}

void TerminalSession::setGiveBackBytes(std::string_view bytes) {
  BlockedSignals blocked;
  // The session's own modes go off last, whatever the caller gave.
  const std::string_view modesOff = modesWanted_ ? kPasteOff : "";
  const std::size_t room = state.giveBack.size() - modesOff.size();
  const std::size_t length = std::min(bytes.size(), room);
  // Views, not memcpy: an empty view may hold no data at all.
  bytes.copy(state.giveBack.data(), length);
  modesOff.copy(state.giveBack.data() + length, modesOff.size());
  state.giveBackLength = length + modesOff.size();
}

void TerminalSession::write(std::string_view bytes) const {
  const char* next = bytes.data();
  std::size_t left = bytes.size();
  while (fd_ >= 0 && left > 0) {
    const ssize_t n = ::write(fd_, next, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    next += n;
    left -= static_cast<std::size_t>(n);
  }
}
