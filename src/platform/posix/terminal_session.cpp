#include "platform/posix/terminal_session.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include "platform/posix/standard_streams.h"

namespace {

// xterm's bracketed paste: pasted text arrives framed, and the key decoder
// turns it into typed characters instead of keys.
constexpr std::string_view kPasteOn = "\x1b[?2004h";
constexpr std::string_view kPasteOff = "\x1b[?2004l";

enum class Role { Ends, Fatal, Stops, Continues, Resizes, Ignored };

struct HandledSignal {
  int number;
  Role role;
};

// Every signal whose disposition the program changes.
constexpr std::array<HandledSignal, 13> kSignals = {{
    {SIGTERM, Role::Ends},
    {SIGHUP, Role::Ends},
    {SIGINT, Role::Ends},
    {SIGQUIT, Role::Ends},
    // The program's own faults (and abort): the default action follows,
    // core dump included, once the terminal is given back.
    {SIGABRT, Role::Fatal},
    {SIGSEGV, Role::Fatal},
    {SIGBUS, Role::Fatal},
    {SIGFPE, Role::Fatal},
    {SIGILL, Role::Fatal},
    {SIGTSTP, Role::Stops},
    {SIGCONT, Role::Continues},
    {SIGWINCH, Role::Resizes},
    // A write to a closed pipe on redirected output is simply lost.
    {SIGPIPE, Role::Ignored},
}};

// What the handlers read. The main flow changes it only with the signals
// blocked, so a handler sees each change whole.
struct HandlerState {
  volatile sig_atomic_t fd = -1;
  // The write end of the session's wake pipe.
  volatile sig_atomic_t wake = -1;
  // From the switch to raw mode at start to the settings given back at
  // the end: the terminal is the program's to give back.
  volatile sig_atomic_t taken = 0;
  // The settings found at start are lent to a child (its signal keys on).
  volatile sig_atomic_t lent = 0;
  // While a child runs the terminal is its own: a handler leaves it alone.
  volatile sig_atomic_t child = 0;
  // An ending signal met while a child ran: the program ends by it after
  // the child, which is sent `passedOn` (the same signal, or SIGTERM for a
  // fault's signal sent from outside).
  volatile sig_atomic_t deferredEnd = 0;
  volatile sig_atomic_t passedOn = 0;
  volatile sig_atomic_t foregroundAtStart = -1;
  volatile sig_atomic_t session = -1;
  volatile sig_atomic_t sizeChanged = 0;
  volatile sig_atomic_t resumed = 0;
  termios found{};
  termios raw{};
  std::array<char, 1024> giveBack{};
  std::size_t giveBackLength = 0;
  std::array<struct sigaction, kSignals.size()> dispositionsAtStart{};
};

HandlerState state;

// What a handler runs with: every handled signal held off, and SIGTTOU,
// since giving the terminal back may have to take its foreground first.
sigset_t handlerMask() {
  sigset_t set;
  sigemptyset(&set);
  for (const HandledSignal& s : kSignals) sigaddset(&set, s.number);
  sigaddset(&set, SIGTTOU);
  return set;
}

// Held off while the main flow changes hands. A fault stays deliverable: a
// blocked SIGSEGV would kill the program without a word.
class BlockedSignals {
 public:
  BlockedSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const HandledSignal& s : kSignals)
      if (s.role != Role::Fatal) sigaddset(&set, s.number);
    sigprocmask(SIG_BLOCK, &set, &previous_);
  }
  ~BlockedSignals() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  BlockedSignals(const BlockedSignals&) = delete;
  BlockedSignals& operator=(const BlockedSignals&) = delete;

 private:
  sigset_t previous_;
};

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

// Async-signal-safe, with SIGTTOU held off by the caller.
void giveForegroundBack() {
  const pid_t group = state.foregroundAtStart;
  if (group <= 0) return;
  const pid_t now = tcgetpgrp(state.fd);
  // The session's leader (the shell) holds it only because the program was
  // stopped and then sent on in the background: the shell keeps it. Any
  // other group got it from a child.
  if (now != group && now != state.session) tcsetpgrp(state.fd, group);
}

// Async-signal-safe: tcgetpgrp, tcsetpgrp, write(2), fcntl and tcsetattr.
// Right whether the settings are the program's or lent: either way the
// terminal gets what the program found.
void giveTerminalBack() {
  if (!state.taken || state.child > 0) return;
  giveForegroundBack();
  writeWithoutBlocking(state.fd, state.giveBack.data(), state.giveBackLength);
  tcsetattr(state.fd, TCSANOW, &state.found);
}

// Called once the flag is set, so that a wait which drained the pipe just
// before is woken again to find it. A full pipe is a wake-up already: a
// write that finds no room loses nothing.
void wakeTheWait() {
  if (state.wake < 0) return;
  const char byte = 0;
  const ssize_t written = ::write(state.wake, &byte, 1);
  (void)written;
}

// Continued in the background (a shell's `bg`), the terminal is another
// job's: raw mode now would be that job's settings. The SIGCONT that comes
// with the foreground takes it. A terminal without job control has no
// foreground to ask about.
bool inTheBackground() {
  const pid_t foreground = tcgetpgrp(state.fd);
  return foreground > 0 && foreground != getpgrp();
}

// Async-signal-safe: tcgetpgrp, getpgrp, tcsetattr and write(2).
void takeTerminalAgain() {
  if (!state.taken || state.lent || inTheBackground()) return;
  tcsetattr(state.fd, TCSANOW, &state.raw);
  state.resumed = 1;
  wakeTheWait();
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

bool isSignalKey(int number) { return number == SIGINT || number == SIGQUIT; }

// Ends the program by the same signal, so its parent sees how it ended (a
// fault with its core dump, where one is due), with its collected output
// written and its standard input's offset where the program's reading got.
//
// Once the program has taken the terminal, a signal made by the terminal's
// own keys (SI_KERNEL) never ends it: its own keys are bytes in raw mode,
// and with the settings lent Ctrl+C and Ctrl+\ are the child's. Keys still
// unread when the terminal changes hands become such signals at that
// moment, and the kernel may deliver one even after the switch to raw mode
// has returned.
void onEndingSignal(int number, siginfo_t* info, void*) {
  if (isSignalKey(number) && info != nullptr && info->si_code == SI_KERNEL &&
      state.taken) {
    return;
  }
  giveTerminalBack();
  state.taken = 0;
  StandardStreams::settleFromHandler();
  setDisposition(number, SIG_DFL);
  raise(number);
  unblock(number);
}

void deferEnd(int number, int toChild) {
  state.deferredEnd = number;
  state.passedOn = toChild;
  if (state.child > 0) kill(state.child, toChild);
}

// While a child runs: the child is told, and the program ends after it.
void onEndingSignalDuringChild(int number) { deferEnd(number, number); }

// A fault's signal while a child runs can only come from outside (kill,
// abort's raise): the main flow sleeps in waitpid and faults in nothing. It
// is taken as SIGTERM is, so the child is neither left running without its
// parent nor handed a fault it did not make; the program still ends by the
// signal it got. A real fault, which the kernel raises (a positive
// si_code), cannot go on: the child is told to end and the program ends by
// it at once.
void onFaultSignalDuringChild(int number, siginfo_t* info, void* context) {
  if (info != nullptr && info->si_code > 0) {
    if (state.child > 0) kill(state.child, SIGTERM);
    onEndingSignal(number, info, context);
    return;
  }
  deferEnd(number, SIGTERM);
}

void onStopSignal(int number);

void installStopHandler() {
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  action.sa_mask = handlerMask();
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

void onResizeSignal(int) {
  const int savedErrno = errno;
  state.sizeChanged = 1;
  wakeTheWait();
  errno = savedErrno;
}

struct sigaction plain(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  return action;
}

struct sigaction actionFor(Role role) {
  switch (role) {
    case Role::Ends:
    case Role::Fatal: {
      struct sigaction action {};
      action.sa_sigaction = onEndingSignal;
      action.sa_flags = SA_SIGINFO;
      return action;
    }
    case Role::Stops:
      return plain(onStopSignal);
    case Role::Continues:
      return plain(onContinueSignal);
    case Role::Resizes:
      return plain(onResizeSignal);
    case Role::Ignored:
      return plain(SIG_IGN);
  }
  return plain(SIG_DFL);
}

bool ignoredAtStart(std::size_t index) {
  return state.dispositionsAtStart[index].sa_handler == SIG_IGN;
}

// A signal ignored when the program started (nohup, a background job) stays
// ignored: whoever started the program meant it so.
void install(std::size_t index, struct sigaction action) {
  const HandledSignal& s = kSignals[index];
  if (s.role != Role::Continues && s.role != Role::Resizes &&
      ignoredAtStart(index)) {
    return;
  }
  action.sa_mask = handlerMask();
  // Reads and writes go on after a resize or a continue; a wait for keys
  // (poll) still wakes, which is what the repaint needs.
  action.sa_flags |= SA_RESTART;
  sigaction(s.number, &action, nullptr);
}

void installHandler(std::size_t index) {
  install(index, actionFor(kSignals[index].role));
}

// A terminal on a standard handle, though it is nobody's controlling
// terminal: the one keys come from, or else the one the text goes to, as
// /dev/tty would be whichever handles are redirected. Opened anew, so that
// its file status flags are the program's own, as those of /dev/tty are.
int openStandardTerminal() {
  const int handle = isatty(STDIN_FILENO)    ? STDIN_FILENO
                     : isatty(STDOUT_FILENO) ? STDOUT_FILENO
                                             : -1;
  struct stat found {
  }, opened{};
  if (handle < 0 || fstat(handle, &found) != 0) return -1;
  const char* name = ttyname(handle);
  if (name == nullptr) return -1;
  const int fd = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  if (!isatty(fd) || fstat(fd, &opened) != 0 ||
      opened.st_rdev != found.st_rdev) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

void TerminalSession::open() {
  fd_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd_ >= 0 && !isatty(fd_)) {
    ::close(fd_);
    fd_ = -1;
  }
  controlling_ = fd_ >= 0;
  if (fd_ < 0) fd_ = openStandardTerminal();
  state.fd = fd_;
  // A signal that lands after the main flow looked at the flags and before
  // it sleeps in poll would otherwise be seen only at the next key: a
  // repaint after fg, or a resize, kept waiting for a keypress.
  int ends[2];
  if (fd_ >= 0 && pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
    wakeFd_ = ends[0];
    state.wake = ends[1];
  }
}

// /dev/tty's own device number is not the terminal's, so the controlling
// terminal is known by its session; a terminal found on the standard
// handles by its device.
bool TerminalSession::isTheTerminal(int handle) const {
  if (fd_ < 0 || !isatty(handle)) return false;
  if (controlling_) {
    const pid_t session = tcgetsid(handle);
    return session != -1 && session == getsid(0);
  }
  struct stat ours {
  }, theirs{};
  return fstat(fd_, &ours) == 0 && fstat(handle, &theirs) == 0 &&
         ours.st_rdev == theirs.st_rdev;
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
  BlockedSignals blocked;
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
  BlockedSignals blocked;
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    const int number = kSignals[i].number;
    if (isSignalKey(number)) {
      setDisposition(number, SIG_IGN);
    } else if (number == SIGTSTP || number == SIGCONT) {
      sigaction(number, &state.dispositionsAtStart[i], nullptr);
    } else if (kSignals[i].role == Role::Ends) {
      install(i, plain(onEndingSignalDuringChild));
    } else if (kSignals[i].role == Role::Fatal) {
      struct sigaction action {};
      action.sa_sigaction = onFaultSignalDuringChild;
      action.sa_flags = SA_SIGINFO;
      install(i, action);
    }
  }
}

void TerminalSession::reclaimSignals() {
  int deferred = 0;
  {
    BlockedSignals blocked;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
      const int number = kSignals[i].number;
      if (kSignals[i].role == Role::Ends || kSignals[i].role == Role::Fatal ||
          number == SIGTSTP || number == SIGCONT) {
        installHandler(i);
      }
    }
    deferred = state.deferredEnd;
    state.deferredEnd = 0;
  }
  // Its handler gives everything back and ends the program by it.
  if (deferred != 0) raise(deferred);
}

void TerminalSession::childStarted(pid_t child) {
  BlockedSignals blocked;
  state.child = child;
  // Sent before the child existed: it gets it now.
  if (state.deferredEnd != 0) kill(child, state.passedOn);
}

void TerminalSession::childEnded() {
  BlockedSignals blocked;
  state.child = 0;
}

void TerminalSession::takeTerminal() {
  if (fd_ < 0) return;
  BlockedSignals blocked;
  if (tcgetattr(fd_, &state.found) != 0) return;
  state.raw = state.found;
  cfmakeraw(&state.raw);
  setGiveBackBytes({});
  state.taken = 1;
  // TCSANOW: keys typed before the start stay in the queue.
  tcsetattr(fd_, TCSANOW, &state.raw);
  // Asked once the switch is made: a program started in the background
  // stops in it (SIGTTOU) until the shell puts it in the foreground.
  state.foregroundAtStart = controlling_ ? tcgetpgrp(fd_) : -1;
  state.session = controlling_ ? getsid(0) : -1;
}

void TerminalSession::restoreTerminal() {
  if (!state.taken) return;
  write(modesOff());
  BlockedSignals blocked;
  takeForegroundBack();
  tcsetattr(fd_, TCSANOW, &state.found);
  state.taken = 0;
  state.lent = 0;
}

void TerminalSession::lendTerminal() {
  if (!state.taken || state.lent) return;
  // What the program wrote in its own mode goes out in that mode; the wait
  // is outside the blocked signals, which a stuck terminal must not hold.
  tcdrain(fd_);
  BlockedSignals blocked;
  state.lent = 1;
  tcsetattr(fd_, TCSANOW, &state.found);
}

void TerminalSession::reclaimTerminal() {
  if (!state.taken || !state.lent) return;
  BlockedSignals blocked;
  tcsetattr(fd_, TCSANOW, &state.raw);
  state.lent = 0;
}

bool TerminalSession::ownsTerminal() const {
  return state.taken && !state.lent;
}

void TerminalSession::takeForegroundBack() const {
  if (!state.taken) return;
  sigset_t ttou, previous;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &previous);
  giveForegroundBack();
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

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
