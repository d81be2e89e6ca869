#include "comspec/foreground_job.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace comspec {

namespace {

// The child a SIGTERM or SIGHUP is passed on to, while it runs.
volatile sig_atomic_t runningChild = 0;
volatile sig_atomic_t signalPassedOn = 0;

void PassOn(int signal) {
  signalPassedOn = signal;
  const pid_t child = runningChild;
  if (child > 0) kill(child, signal);
}

bool Ignored(const struct sigaction& action) {
  return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == SIG_IGN;
}

bool Default(const struct sigaction& action) {
  return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == SIG_DFL;
}

void SetHandler(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

void PutBack(const StartState& start) {
  sigaction(SIGINT, &start.interrupt, nullptr);
  sigaction(SIGQUIT, &start.quit, nullptr);
  sigaction(SIGTERM, &start.terminate, nullptr);
  sigaction(SIGHUP, &start.hangUp, nullptr);
}

// The bridge's environment with the command's entries put over it.
class Environment {
 public:
  explicit Environment(const std::vector<std::string>& entries)
      : entries_(entries) {
    for (const std::string& entry : entries_) pointers_.push_back(entry.data());
    for (char** e = environ; *e != nullptr; ++e)
      if (!Overridden(*e)) pointers_.push_back(*e);
    pointers_.push_back(nullptr);
  }
  char* const* get() { return const_cast<char* const*>(pointers_.data()); }

 private:
  bool Overridden(const char* entry) const {
    for (const std::string& mine : entries_) {
      const std::size_t name = mine.find('=') + 1;
      if (std::strncmp(entry, mine.data(), name) == 0) return true;
    }
    return false;
  }
  std::vector<std::string> entries_;
  std::vector<const char*> pointers_;
};

class Arguments {
 public:
  explicit Arguments(const std::vector<std::string>& arguments) {
    for (const std::string& a : arguments) pointers_.push_back(a.c_str());
    pointers_.push_back(nullptr);
  }
  char* const* get() { return const_cast<char* const*>(pointers_.data()); }

 private:
  std::vector<const char*> pointers_;
};

// The attributes and file actions of one spawn, freed however it ends.
class Spawn {
 public:
  Spawn() {
    ready_ = posix_spawnattr_init(&attributes_) == 0;
    if (posix_spawn_file_actions_init(&actions_) != 0) {
      if (ready_) posix_spawnattr_destroy(&attributes_);
      ready_ = false;
    }
  }
  ~Spawn() {
    if (!ready_) return;
    posix_spawnattr_destroy(&attributes_);
    posix_spawn_file_actions_destroy(&actions_);
  }
  Spawn(const Spawn&) = delete;
  Spawn& operator=(const Spawn&) = delete;

  // The child's mask and dispositions are set between fork and exec, so no
  // signal reaches it with the bridge's own handling in force.
  bool configure(const StartState& start, int output) {
    sigset_t toDefault;
    sigemptyset(&toDefault);
    if (Default(start.interrupt)) sigaddset(&toDefault, SIGINT);
    if (Default(start.quit)) sigaddset(&toDefault, SIGQUIT);
    return ready_ &&
           posix_spawnattr_setsigmask(&attributes_, &start.mask) == 0 &&
           posix_spawnattr_setsigdefault(&attributes_, &toDefault) == 0 &&
           posix_spawnattr_setflags(
               &attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) ==
               0 &&
           (output < 0 ||
            (posix_spawn_file_actions_adddup2(&actions_, output, 1) == 0 &&
             posix_spawn_file_actions_adddup2(&actions_, output, 2) == 0));
  }
  // The errno of a failed start, 0 when it runs.
  int start(const ChildCommand& command, pid_t& child) {
    Arguments argv(command.arguments);
    Environment environment(command.environment);
    // glibc reports a failed exec here too, as its error code.
    return posix_spawnp(&child, command.program.c_str(), &actions_,
                        &attributes_, argv.get(), environment.get());
  }

 private:
  posix_spawnattr_t attributes_;
  posix_spawn_file_actions_t actions_;
  bool ready_ = false;
};

RunOutcome OutcomeOf(int status) {
  if (WIFSIGNALED(status))
    return {RunOutcome::End::Signalled, WTERMSIG(status)};
  return {RunOutcome::End::Exited, WEXITSTATUS(status)};
}

}  // namespace

StartState TakeStartState() {
  // An ignored SIGCHLD, inherited, would have the system reap the child
  // before the bridge could learn how it ended.
  SetHandler(SIGCHLD, SIG_DFL);
  StartState start;
  sigprocmask(SIG_SETMASK, nullptr, &start.mask);
  sigaction(SIGINT, nullptr, &start.interrupt);
  sigaction(SIGQUIT, nullptr, &start.quit);
  sigaction(SIGTERM, nullptr, &start.terminate);
  sigaction(SIGHUP, nullptr, &start.hangUp);
  start.terminal =
      isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &start.settings) == 0;
  if (start.terminal) start.foreground = tcgetpgrp(STDIN_FILENO);
  start.inputFlags = fcntl(STDIN_FILENO, F_GETFL);
  start.errorFlags = fcntl(STDERR_FILENO, F_GETFL);
  return start;
}

ForegroundRun RunInForeground(const ChildCommand& command,
                              const StartState& start) {
  sigset_t passed, before;
  sigemptyset(&passed);
  sigaddset(&passed, SIGTERM);
  sigaddset(&passed, SIGHUP);
  sigprocmask(SIG_BLOCK, &passed, &before);
  signalPassedOn = 0;
  if (!Ignored(start.terminate)) SetHandler(SIGTERM, PassOn);
  if (!Ignored(start.hangUp)) SetHandler(SIGHUP, PassOn);
  SetHandler(SIGINT, SIG_IGN);
  SetHandler(SIGQUIT, SIG_IGN);

  Spawn spawn;
  pid_t child = 0;
  const int error = spawn.configure(start, command.output)
                        ? spawn.start(command, child)
                        : ENOMEM;
  if (error != 0) {
    PutBack(start);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return {{RunOutcome::End::NotStarted, error}, 0};
  }
  runningChild = child;
  sigprocmask(SIG_SETMASK, &before, nullptr);
  // Waited for without reaping it, so that a signal passed on can never
  // reach another process that took its number.
  siginfo_t info;
  while (waitid(P_PID, child, &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
  sigprocmask(SIG_BLOCK, &passed, nullptr);
  runningChild = 0;
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  const int passedOn = signalPassedOn;
  PutBack(start);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return {OutcomeOf(status), passedOn};
}

int ExecInPlace(const ChildCommand& command) {
  if (command.output >= 0) {
    dup2(command.output, STDOUT_FILENO);
    dup2(command.output, STDERR_FILENO);
  }
  Arguments argv(command.arguments);
  Environment environment(command.environment);
  execvpe(command.program.c_str(), argv.get(), environment.get());
  return errno;
}

void TakeTerminalBack(const StartState& start) {
  if (start.inputFlags >= 0) fcntl(STDIN_FILENO, F_SETFL, start.inputFlags);
  if (start.errorFlags >= 0) fcntl(STDERR_FILENO, F_SETFL, start.errorFlags);
  if (!start.terminal) return;
  // A child with job control of its own may have left another group in
  // the foreground, or the terminal raw; a process that is not in the
  // foreground may change neither without SIGTTOU held off.
  sigset_t hold, before;
  sigemptyset(&hold);
  sigaddset(&hold, SIGTTOU);
  sigprocmask(SIG_BLOCK, &hold, &before);
  if (start.foreground == getpgrp() &&
      tcgetpgrp(STDIN_FILENO) != start.foreground)
    tcsetpgrp(STDIN_FILENO, start.foreground);
  tcsetattr(STDIN_FILENO, TCSANOW, &start.settings);
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

void EndBySignal(int signal) {
  // A core of the bridge's own would tell nothing; a core pattern that is a
  // pipe takes one even at a limit of 0, but never of a process that may
  // not be dumped.
  struct rlimit core {};
  if (getrlimit(RLIMIT_CORE, &core) == 0) {
    core.rlim_cur = 0;
    setrlimit(RLIMIT_CORE, &core);
  }
  prctl(PR_SET_DUMPABLE, 0);
  SetHandler(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  _exit(128 + signal);
}

}  // namespace comspec
