#include "support/pty_session.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace {

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string(what) + ": " + strerror(errno));
}

// In the child, before it becomes the program: from here on nothing may
// throw, and a failure ends the child with a code the test can recognise.
[[noreturn]] void childFailed(const char* what) {
  std::fprintf(stderr, "pty_session child: %s: %s\n", what, strerror(errno));
  _exit(127);
}

void redirect(int handle, const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) childFailed(path.c_str());
  if (dup2(fd, handle) < 0) childFailed("dup2");
  ::close(fd);
}

int remainingMs(PtySession::Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - PtySession::Clock::now());
  return static_cast<int>(std::max<long long>(0, left.count()));
}

// How often a wait looks at the child's state while no output arrives.
constexpr int kTickMs = 10;

}  // namespace

std::string Describe(const ExitStatus& status) {
  if (status.timedOut) return "still running after the timeout";
  if (status.exited) return "exited with code " + std::to_string(status.code);
  const std::string name = strsignal(status.signal);
  if (status.stopped) return "stopped by " + name;
  return "ended by " + name;
}

PtySession::PtySession(PtyOptions options) : options_(std::move(options)) {
  screen_ = std::make_unique<VtermScreen>(options_.rows, options_.columns);
  open();
}

PtySession::~PtySession() {
  if (pid_ > 0 && !ended_) kill(pid_, SIGKILL);
  if (keeper_ > 0) waitpid(keeper_, nullptr, 0);
  if (reports_ >= 0) ::close(reports_);
  if (master_ >= 0) ::close(master_);
  if (slave_ >= 0) ::close(slave_);
}

void PtySession::open() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  check(master_ >= 0, "posix_openpt");
  check(grantpt(master_) == 0 && unlockpt(master_) == 0, "unlockpt");
  slaveName_ = ptsname(master_);
  // Kept open, so the settings can be read after the program has ended.
  slave_ = ::open(slaveName_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  check(slave_ >= 0, "open the pty's slave");
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options_.rows);
  size.ws_col = static_cast<unsigned short>(options_.columns);
  check(ioctl(master_, TIOCSWINSZ, &size) == 0, "TIOCSWINSZ");
  const int flags = fcntl(master_, F_GETFL);
  check(fcntl(master_, F_SETFL, flags | O_NONBLOCK) == 0, "O_NONBLOCK");
}

void PtySession::start(const std::string& path,
                       const std::vector<std::string>& arguments) {
  launch([&] {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& a : arguments) {
      argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    childFailed(path.c_str());
  });
}

void PtySession::startFunction(const std::function<int()>& body) {
  launch([&] {
    const int code = body();
    std::fflush(nullptr);
    _exit(code);
  });
}

// The program runs as a job of a small keeper, the way a shell runs it: the
// keeper leads the terminal's session and the program is the foreground
// process group. So the program's process group is not orphaned, and a stop
// signal really stops it. The keeper reports every change of the program's
// state (wait statuses) through a pipe.
void PtySession::launch(const std::function<void()>& inChild) {
  if (pid_ > 0) throw std::logic_error("PtySession runs one program");
  int report[2];
  check(pipe2(report, O_CLOEXEC) == 0, "pipe");
  std::fflush(nullptr);
  keeper_ = fork();
  check(keeper_ >= 0, "fork");
  if (keeper_ == 0) {
    ::close(report[0]);
    runKeeper(report[1], inChild);
  }
  ::close(report[1]);
  reports_ = report[0];
  pid_t program = -1;
  check(read(reports_, &program, sizeof program) == sizeof program,
        "the keeper's report");
  pid_ = program;
  const int flags = fcntl(reports_, F_GETFL);
  check(fcntl(reports_, F_SETFL, flags | O_NONBLOCK) == 0, "O_NONBLOCK");
}

void PtySession::runKeeper(int report, const std::function<void()>& inChild) {
  for (int number = 1; number < NSIG; ++number) ::signal(number, SIG_DFL);
  // A shell outlives its job's signals and the hang-up.
  for (int number : {SIGHUP, SIGINT, SIGQUIT, SIGTSTP, SIGTTOU, SIGTTIN}) {
    ::signal(number, SIG_IGN);
  }
  if (setsid() < 0) childFailed("setsid");
  if (!options_.noControllingTerminal && !options_.ptyNotControlling) {
    const int fd = ::open(slaveName_.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 || ioctl(fd, TIOCSCTTY, 0) != 0) childFailed("TIOCSCTTY");
    ::close(fd);
  }
  const pid_t program = fork();
  if (program < 0) childFailed("fork");
  if (program == 0) {
    setpgid(0, 0);
    setUpChild();
    inChild();
    _exit(127);
  }
  setpgid(program, program);
  if (write(report, &program, sizeof program) != sizeof program) _exit(126);
  ::close(master_);
  ::close(slave_);
  bool broughtToForeground = false;
  for (;;) {
    int status = 0;
    if (waitpid(program, &status, WUNTRACED | WCONTINUED) < 0) {
      if (errno == EINTR) continue;
      _exit(126);
    }
    // Before the report, so that a test told of the stop finds the shell
    // in the foreground.
    if (options_.shellTakesTerminalAtStop && WIFSTOPPED(status) &&
        WSTOPSIG(status) == SIGTSTP) {
      const int fd = ::open(slaveName_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
      if (fd < 0 || tcsetpgrp(fd, getpgrp()) != 0) _exit(126);
      ::close(fd);
    }
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      // The foreground the program left, read before this process, the
      // session's leader, ends and takes the terminal's session with it.
      const int fd = ::open(slaveName_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
      const int end[2] = {status, fd < 0 ? -1 : tcgetpgrp(fd)};
      if (write(report, end, sizeof end) != sizeof end) _exit(126);
      _exit(0);
    }
    if (write(report, &status, sizeof status) != sizeof status) _exit(126);
    if (options_.startInBackground && !broughtToForeground &&
        WIFSTOPPED(status) && WSTOPSIG(status) == SIGTTOU) {
      broughtToForeground = true;
      const int fd = ::open(slaveName_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
      if (fd < 0 || tcsetpgrp(fd, program) != 0) _exit(126);
      ::close(fd);
      kill(-program, SIGCONT);
    }
  }
}

void PtySession::setUpChild() {
  for (int number = 1; number < NSIG; ++number) ::signal(number, SIG_DFL);
  for (int number : options_.ignoredSignals) ::signal(number, SIG_IGN);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);

  const std::string terminal =
      options_.noControllingTerminal ? "/dev/null" : slaveName_;
  const int fd = ::open(terminal.c_str(), O_RDWR | O_NOCTTY);
  if (fd < 0) childFailed("open the terminal");
  // SIGTTOU is at its default here, and this process group is not yet the
  // terminal's foreground: keep it off for this one call.
  if (!options_.noControllingTerminal && !options_.ptyNotControlling &&
      !options_.startInBackground) {
    sigset_t ttou;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, nullptr);
    if (tcsetpgrp(fd, getpid()) != 0) childFailed("tcsetpgrp");
    sigprocmask(SIG_SETMASK, &none, nullptr);
  }
  for (int handle = 0; handle < 3; ++handle) {
    if (dup2(fd, handle) < 0) childFailed("dup2");
  }
  if (fd > 2) ::close(fd);
  if (options_.standardInput) redirect(0, *options_.standardInput, O_RDONLY);
  const int writeFlags = O_WRONLY | O_CREAT | O_TRUNC;
  if (options_.standardOutput) {
    redirect(1, *options_.standardOutput, writeFlags);
  }
  if (options_.standardError) redirect(2, *options_.standardError, writeFlags);
  // The terminal's side must close with the test's, or no hang-up reaches
  // the program.
  ::close(master_);
  ::close(slave_);

  for (const auto& [name, value] : options_.environment) {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
}

bool PtySession::pump(int timeoutMs) {
  if (master_ < 0) {
    poll(nullptr, 0, timeoutMs);
    return false;
  }
  pollfd p{master_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0 || !(p.revents & POLLIN)) return false;
  bool any = false;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    any = true;
    const std::string_view bytes(buffer, static_cast<std::size_t>(n));
    output_.append(bytes);
    screen_->feed(bytes);
  }
  const std::string answers = screen_->takeAnswers();
  if (!answers.empty()) send(answers);
  return any;
}

void PtySession::send(std::string_view bytes) {
  while (master_ >= 0 && !bytes.empty()) {
    const ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pump(kTickMs);  // the program is not reading yet; keep its output moving
      continue;
    }
    check(n > 0, "write to the pty");
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool PtySession::waitFor(const std::function<bool()>& condition,
                         std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    const int left = remainingMs(deadline);
    if (left == 0) return false;
    if (!pump(std::min(left, kTickMs))) {
      // Once the program has ended and its output is all in, nothing more
      // can change.
      collectStatus();
      if (ended_ && !pump(0)) return condition();
    }
  }
}

bool PtySession::waitForText(std::string_view text,
                             std::chrono::milliseconds timeout) {
  return waitFor(
      [&] {
        for (int row = 1; row <= screen_->rows(); ++row) {
          if (screen_->rowText(row).find(text) != std::string::npos) {
            return true;
          }
        }
        return false;
      },
      timeout);
}

bool PtySession::waitForOutput(std::string_view bytes,
                               std::chrono::milliseconds timeout) {
  return waitFor([&] { return output_.find(bytes) != std::string::npos; },
                 timeout);
}

void PtySession::collectStatus() {
  int status = 0;
  while (reports_ >= 0 && !ended_) {
    const ssize_t n = read(reports_, &status, sizeof status);
    if (n < 0 && errno == EINTR) continue;
    if (n != sizeof status) return;
    ExitStatus s;
    if (WIFEXITED(status)) {
      s.exited = true;
      s.code = WEXITSTATUS(status);
      ended_ = s;
    } else if (WIFSIGNALED(status)) {
      s.signalled = true;
      s.signal = WTERMSIG(status);
      s.coreDumped = WCOREDUMP(status);
      ended_ = s;
    }
    if (ended_) {
      int group = -1;
      if (read(reports_, &group, sizeof group) == sizeof group)
        foregroundAtEnd_ = group;
    } else if (WIFSTOPPED(status)) {
      s.stopped = true;
      s.signal = WSTOPSIG(status);
      stopped_ = s;
    } else if (WIFCONTINUED(status)) {
      stopped_.reset();
    }
  }
}

ExitStatus PtySession::waitForExit(std::chrono::milliseconds timeout,
                                   bool orStop) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    collectStatus();
    if (ended_ || (orStop && stopped_)) break;
    const int left = remainingMs(deadline);
    if (left == 0) return ExitStatus{.timedOut = true};
    pump(std::min(left, kTickMs));
  }
  while (pump(0)) {
  }
  return ended_ ? *ended_ : *stopped_;
}

termios PtySession::terminalSettings() const {
  termios settings{};
  check(tcgetattr(slave_, &settings) == 0, "tcgetattr");
  return settings;
}

pid_t PtySession::foregroundGroup() const {
  if (foregroundAtEnd_) return *foregroundAtEnd_;
  pid_t group = -1;
  check(ioctl(master_, TIOCGPGRP, &group) == 0, "TIOCGPGRP");
  return group;
}

void PtySession::setTerminalSettings(const termios& settings) {
  check(tcsetattr(slave_, TCSANOW, &settings) == 0, "tcsetattr");
}

std::string PtySession::takeUnreadInput() {
  const termios settings = terminalSettings();
  // In line mode a key without a line end would stay out of reach.
  termios raw = settings;
  raw.c_lflag &= ~ICANON;
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  setTerminalSettings(raw);
  std::string bytes;
  char buffer[256];
  for (ssize_t n; (n = read(slave_, buffer, sizeof buffer)) > 0;)
    bytes.append(buffer, static_cast<std::size_t>(n));
  setTerminalSettings(settings);
  return bytes;
}

void PtySession::signal(int number) {
  check(pid_ > 0 && kill(pid_, number) == 0, "kill");
  if (number == SIGCONT) {
    collectStatus();
    stopped_.reset();  // its report may come later; the stop is over
  }
}

void PtySession::hangUp() {
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

void PtySession::resize(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  check(ioctl(master_, TIOCSWINSZ, &size) == 0, "TIOCSWINSZ");
  // The emulator starts afresh at the new size; the program repaints fully
  // after a change of size anyway.
  options_.rows = rows;
  options_.columns = columns;
  screen_ = std::make_unique<VtermScreen>(rows, columns);
}
