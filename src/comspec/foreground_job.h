// What a line maps to, run as the bridge's child and waited for as a shell
// waits for its foreground job: the child gets the signal dispositions, the
// mask and the terminal the bridge was started with; Ctrl+C and Ctrl+\ reach
// it (the terminal sends them to the whole group) while the bridge outlives
// them; SIGTERM and SIGHUP sent to the bridge are passed on to it; and what
// it leaves in the terminal is taken back before the bridge reads a key.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <termios.h>

#include <optional>
#include <string>
#include <vector>

#include "comspec/run_outcome.h"

namespace comspec {

struct ChildCommand {
  // A path; or a name without a slash, looked up on PATH.
  std::string program;
  std::vector<std::string> arguments;  // its argv, from argv[0]
  // Entries to put in the environment, NAME=value, over the bridge's own.
  std::vector<std::string> environment;
  // Where its standard output and standard error go; -1: where the
  // bridge's go.
  int output = -1;
};

// Taken once, before any child.
struct StartState {
  sigset_t mask;
  struct sigaction interrupt, quit, terminate, hangUp;
  bool terminal = false;  // standard input is a terminal
  termios settings{};
  pid_t foreground = -1;
  int inputFlags = -1, errorFlags = -1;
};
StartState TakeStartState();

struct ForegroundRun {
  RunOutcome outcome;
  // SIGTERM or SIGHUP that the bridge got and passed on while the child ran
  // (0: none): the bridge ends by it once it has done what it must.
  int passedOn = 0;
};
ForegroundRun RunInForeground(const ChildCommand& command,
                              const StartState& start);

// Puts the command in the bridge's place; returns only when it cannot be
// started, with the errno.
int ExecInPlace(const ChildCommand& command);

// Before the bridge reads from the terminal after a child: the terminal's
// foreground group, its settings and the file status flags as they were at
// start.
void TakeTerminalBack(const StartState& start);

// Ends the bridge by `signal`, as its parent would have seen the child end;
// without a core file of the bridge's own.
[[noreturn]] void EndBySignal(int signal);

}  // namespace comspec
