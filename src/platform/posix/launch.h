// Starting the command interpreter on Unix and waiting for it to end.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace posix_launch {

// The interpreter's argument vector: {interpreter, "-c", commandLine} with
// the line passed unchanged, or {interpreter} alone for the empty line, which
// starts the interpreter for interactive use.
std::vector<std::string> interpreterArguments(std::string_view interpreter,
                                              std::string_view commandLine);

// What the child starts with: the signal mask found when the program started,
// and the signals whose dispositions go back to their defaults (those the
// program handles itself or ignores while the child runs).
struct ChildSignals {
  sigset_t mask;
  sigset_t resetToDefault;
};

// Told when the child has started and when it has been waited for, so that
// a signal that reaches the program meanwhile can be passed on to it.
struct ChildWatch {
  std::function<void(pid_t)> started;
  std::function<void()> ended;
};

// The program's own executable, as the kernel knows it; empty when it
// cannot tell (no /proc).
std::string ownExecutable();

// The interpreter when COMSPEC is absent: the bridge tdwarden-comspec
// installed beside `executable` (the program's own), which maps the menu's
// DOS lines to Unix commands, else /bin/sh.
std::string defaultInterpreter(std::string_view executable);

// Spawns `interpreter` with the program's environment, and waits until it
// has ended: a path with a slash as it stands, a bare name looked up on
// PATH, as a shell would. How it ended is not looked at: a child that ran
// at all is Ran. No room for a new process is OutOfMemory; every other
// failure to start it (missing, a directory, not executable, an empty
// name) is CouldNotStart.
LaunchResult runInterpreter(std::string_view interpreter,
                            std::string_view commandLine,
                            const ChildSignals& signals,
                            const ChildWatch& watch = {});

}  // namespace posix_launch
