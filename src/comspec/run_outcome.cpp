/*
 * Turns how a run ended into a status number, a decision to pause, and the text for the terminal
 * and the log. What code holds depends on end (an exit status, a signal number or an errno), so
 * end is looked at before code is used. StatusLine and LogLine share the wording of OutcomeText,
 * except that StatusLine words a failed start itself.
 */
#include "comspec/run_outcome.h"

#include <signal.h>
#include <string.h>

#include <cerrno>
#include <cstdio>

#include "comspec/visible_text.h"

namespace comspec {

namespace {

std::string SignalText(int signal) {
  const char* abbreviation = sigabbrev_np(signal);
  const char* description = strsignal(signal);
  // sigabbrev_np gives the name without "SIG", or null for a number it does not know, which is
  // then shown as digits.
  std::string text =
      abbreviation ? "SIG" + std::string(abbreviation) : std::to_string(signal);
  if (description != nullptr) text += " (" + std::string(description) + ")";
  return text;
}

// What the shell's two statuses of its own mean, for a Unix side that the
// shell ran and that was not found or could not be run.
std::string_view StatusMeaning(int status) {
  if (status == 127) return " (not found)";
  if (status == 126) return " (cannot be run)";
  return "";
}

}  // namespace

int RunOutcome::status() const {
  switch (end) {
    case End::Exited:
      return code;
    case End::Signalled:
      // As a shell reports it: SIGTERM, 15, gives 143.
      return 128 + code;
    case End::NotStarted:
      // ENOENT and ENOTDIR mean the path leads to no file; another errno, such as EACCES, gives
      // 126.
      return code == ENOENT || code == ENOTDIR ? 127 : 126;
  }
  return 1;
}

bool RunOutcome::endedByUser() const {
  // A program that catches SIGINT and then exits with 130 is Exited, so it does not count here and
  // pauses as a failure.
  return end == End::Signalled && (code == SIGINT || code == SIGQUIT);
}

bool PausesAfter(PauseRule rule, const RunOutcome& outcome) {
  switch (rule) {
    case PauseRule::Never:
      return false;
    case PauseRule::Always:
      return !outcome.endedByUser();
    case PauseRule::OnFailure:
      return !outcome.succeeded() && !outcome.endedByUser();
  }
  return false;
}

std::string OutcomeText(const RunOutcome& outcome) {
  switch (outcome.end) {
    case RunOutcome::End::Exited:
      return "status " + std::to_string(outcome.code) +
             std::string(StatusMeaning(outcome.code));
    case RunOutcome::End::Signalled:
      return "signal " + SignalText(outcome.code);
    case RunOutcome::End::NotStarted:
      return "status " + std::to_string(outcome.status()) +
             " (cannot start it: " + strerror(outcome.code) + ")";
  }
  return {};
}

std::string StatusLine(std::string_view dosLine, std::string_view ran,
                       const RunOutcome& outcome) {
  const std::string dos = "\"" + Visible(dosLine) + "\"";
  const std::string what = "\"" + Visible(ran) + "\"";
  switch (outcome.end) {
    case RunOutcome::End::Exited:
      return dos + " ran " + what + ", which ended with " +
             OutcomeText(outcome) + ".\n";
    case RunOutcome::End::Signalled:
      return dos + " ran " + what + ", which was ended by " +
             OutcomeText(outcome) + ".\n";
    case RunOutcome::End::NotStarted:
      return dos + " could not start " + what + ": " + strerror(outcome.code) +
             " (status " + std::to_string(outcome.status()) + ").\n";
  }
  return {};
}

std::string LogLine(const std::tm& started, std::string_view dosLine,
                    std::string_view ran, const RunOutcome& outcome,
                    double seconds) {
  char time[40];
  // On 0 the text did not fit and the array's contents are unspecified, so it is made an empty
  // string.
  if (std::strftime(time, sizeof time, "%Y-%m-%dT%H:%M:%S%z", &started) == 0)
    time[0] = '\0';
  char duration[32];
  std::snprintf(duration, sizeof duration, "%.3f s", seconds);
  // Five fields parted by tabs; a run of 1.5 seconds ends the line with "1.500 s".
  return std::string(time) + "\t" + Visible(dosLine) + "\t" + Visible(ran) +
         "\t" + OutcomeText(outcome) + "\t" + duration + "\n";
}

}  // namespace comspec
