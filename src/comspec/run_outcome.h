// How what a line ran ended, and what the bridge says and logs about it.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "comspec/run_settings.h"

namespace comspec {

struct RunOutcome {
  enum class End {
    Exited,      // code: its exit status
    Signalled,   // code: the signal that ended it
    NotStarted,  // code: why its program could not be started (errno)
  };
  End end = End::Exited;
  int code = 0;

  // What a shell would give for the same end: the exit status, 128 and the
  // signal, 127 for a program that is not there and 126 for one that cannot
  // be run.
  int status() const;
  bool succeeded() const { return end == End::Exited && code == 0; }
  // Ctrl+C or Ctrl+\ pressed to leave it: the user's own doing.
  bool endedByUser() const;
};

bool PausesAfter(PauseRule rule, const RunOutcome& outcome);

// "status 3", "signal SIGSEGV (Segmentation fault)",
// "status 127 (cannot start it: No such file or directory)".
std::string OutcomeText(const RunOutcome& outcome);

// The line shown on the terminal after a run: the DOS line, what ran for
// it and how that ended. Bytes from the commands file are shown visibly.
std::string StatusLine(std::string_view dosLine, std::string_view ran,
                       const RunOutcome& outcome);

// The log's line for a run: when it started (local time), the DOS line,
// what ran, how it ended and how long it took, separated by tabs.
std::string LogLine(const std::tm& started, std::string_view dosLine,
                    std::string_view ran, const RunOutcome& outcome,
                    double seconds);

}  // namespace comspec
