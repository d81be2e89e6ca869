#include "comspec/line_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <variant>

#include "comspec/dos_names.h"
#include "comspec/dosbox_run.h"
#include "comspec/foreground_job.h"
#include "comspec/plain_command.h"
#include "comspec/run_log.h"
#include "comspec/terminal_note.h"
#include "comspec/visible_text.h"

namespace comspec {

namespace {

struct RunPlan {
  std::string dosLine;
  std::string ran;  // what the status line and the log name
  ChildCommand command;
  // Started through the shell instead when the system cannot start the
  // program itself (a script without "#!", which the shell runs).
  std::optional<ChildCommand> throughShell;
};

ChildCommand ShellCommand(const std::string& unixLine) {
  return {"/bin/sh", {"/bin/sh", "-c", unixLine}, {}, -1};
}

int StatusOf(const RunOutcome& outcome) {
  if (outcome.end == RunOutcome::End::Signalled) EndBySignal(outcome.code);
  return outcome.status();
}

// Nothing to do after the run: the bridge makes way for it.
int ExecPlan(const RunPlan& plan) {
  int error = ExecInPlace(plan.command);
  if (error == ENOEXEC && plan.throughShell)
    error = ExecInPlace(*plan.throughShell);
  const RunOutcome outcome{RunOutcome::End::NotStarted, error};
  Say(StatusLine(plan.dosLine, plan.ran, outcome));
  return outcome.status();
}

// The log opened for the run, or -1; a note when it cannot be.
int OpenRunLog(const RunRules& rules, bool& noted) {
  if (!rules.log) return -1;
  std::variant<int, std::string> opened = OpenLog(*rules.log);
  if (const int* fd = std::get_if<int>(&opened)) return *fd;
  Say("cannot write the log " + Visible(*rules.log) + ": " +
      std::get<std::string>(opened) + "\n");
  noted = true;
  return -1;
}

int RunPlanned(RunPlan plan, const RunRules& rules, int output) {
  if (rules.pause == PauseRule::Never && !rules.log) {
    plan.command.output = output;
    return ExecPlan(plan);
  }
  const StartState start = TakeStartState();
  bool noted = false;
  const int log = OpenRunLog(rules, noted);
  // The program's own messages go to the log where there is one.
  plan.command.output = output >= 0 && log >= 0 ? log : output;

  const std::time_t startedAt = std::time(nullptr);
  const auto started = std::chrono::steady_clock::now();
  ForegroundRun run = RunInForeground(plan.command, start);
  if (run.outcome.end == RunOutcome::End::NotStarted &&
      run.outcome.code == ENOEXEC && plan.throughShell)
    run = RunInForeground(*plan.throughShell, start);
  const std::chrono::duration<double> took =
      std::chrono::steady_clock::now() - started;

  if (log >= 0) {
    std::tm local{};
    localtime_r(&startedAt, &local);
    if (!AppendToLog(log, LogLine(local, plan.dosLine, plan.ran, run.outcome,
                                  took.count()))) {
      Say("cannot write the log " + Visible(*rules.log) + ": " +
          strerror(errno) + "\n");
      noted = true;
    }
    close(log);
  }
  // Sent to end the bridge and passed on: it ends as asked, with nobody
  // there to press Enter.
  if (run.passedOn != 0) EndBySignal(run.passedOn);
  if (PausesAfter(rules.pause, run.outcome) ||
      (noted && !run.outcome.endedByUser())) {
    TakeTerminalBack(start);
    Say(StatusLine(plan.dosLine, plan.ran, run.outcome));
    WaitForEnter();
  }
  return StatusOf(run.outcome);
}

}  // namespace

int RunUnixSide(std::string_view dosLine, const std::string& unixLine,
                const RunRules& rules) {
  RunPlan plan{
      std::string(TrimBlanks(dosLine)), unixLine, ShellCommand(unixLine), {}};
  if (std::optional<std::vector<std::string>> words =
          PlainCommandWords(unixLine)) {
    plan.command = {words->front(), *words, {}, -1};
    plan.throughShell = ShellCommand(unixLine);
  }
  return RunPlanned(std::move(plan), rules, -1);
}

int RunInDosbox(std::string_view dosLine, const std::string& dosbox,
                const DriveProgram& program,
                const std::optional<std::string>& sysopSettings,
                const RunRules& rules) {
  const std::optional<int> settings = SettingsPipe(BridgeDosboxSettings());
  const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (!settings || quiet < 0) {
    Say("cannot start DOSBox: " + std::string(strerror(errno)) + "\n");
    WaitForEnter();
    return 126;
  }
  ChildCommand command{dosbox, {dosbox}, {}, -1};
  for (std::string& argument : DosboxSettingsArguments(
           "/dev/fd/" + std::to_string(*settings), sysopSettings))
    command.arguments.push_back(std::move(argument));
  for (std::string& argument :
       DosboxArguments(program, dosLine, KeyWaitBeforeExit(rules.pause)))
    command.arguments.push_back(std::move(argument));
  // Without sound there is nothing for SDL to open; looking for a sound
  // server would leave its files in the user's home.
  if (getenv("SDL_AUDIODRIVER") == nullptr)
    command.environment.push_back("SDL_AUDIODRIVER=dummy");
  RunPlan plan{std::string(TrimBlanks(dosLine)),
               "dosbox " + program.file,
               std::move(command),
               {}};
  // The DOS program's own screen is kept up inside DOSBox, as the rule
  // says; the terminal waits only when DOSBox itself fails.
  RunRules onTheTerminal = rules;
  if (rules.pause == PauseRule::Always)
    onTheTerminal.pause = PauseRule::OnFailure;
  const int status = RunPlanned(std::move(plan), onTheTerminal, quiet);
  close(*settings);
  close(quiet);
  return status;
}

}  // namespace comspec
