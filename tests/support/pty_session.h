// A program under a pseudo-terminal, for end-to-end tests: the pty's output
// goes into an independent terminal emulator (VtermScreen), whose answers
// (cursor reports, device attributes) go back, so the program meets a real
// terminal. Keys are sent as bytes; every wait is for a condition, with a
// timeout.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/vterm_screen.h"

struct PtyOptions {
  int rows = 25;
  int columns = 80;
  // Added to (or, without a value, removed from) the test's environment.
  std::vector<std::pair<std::string, std::optional<std::string>>> environment =
      {{"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}};
  // Without a value the handle is the pty; with one, that file (read for
  // standard input, created or emptied for the others).
  std::optional<std::string> standardInput, standardOutput, standardError;
  // The program gets a session of its own with no controlling terminal at
  // all; every standard handle that is not a file is /dev/null then.
  bool noControllingTerminal = false;
  // The pty is on the standard handles but is nobody's controlling
  // terminal (as under setsid): no job control, no signals from it.
  bool ptyNotControlling = false;
  // The program starts as a background job: it stops (SIGTTOU) at its
  // first change of the terminal's settings, and is then put in the
  // foreground and continued, as a shell's `fg` does.
  bool startInBackground = false;
  // When the program stops by SIGTSTP the keeper takes the terminal's
  // foreground for itself, as a shell does when its job stops: a SIGCONT
  // sent then is a shell's `bg`.
  bool shellTakesTerminalAtStop = false;
  // Signals the program starts with ignored (as under nohup); every other
  // signal starts at its default, with an empty mask.
  std::vector<int> ignoredSignals;
};

struct ExitStatus {
  bool exited = false;  // ended by itself; `code` holds the exit code
  int code = -1;
  bool signalled = false;  // ended by `signal`
  int signal = 0;
  bool coreDumped = false;  // ended by `signal` with a core dump
  bool stopped = false;   // stopped (not ended) by `signal`
  bool timedOut = false;  // none of the above within the timeout
};

std::string Describe(const ExitStatus& status);

class PtySession {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kTimeout{5000};

  explicit PtySession(PtyOptions options = {});
  ~PtySession();  // kills a program still running
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Starts `path` with `arguments` (argv[1] on).
  void start(const std::string& path,
             const std::vector<std::string>& arguments = {});
  // Runs `body` in a forked child set up the same way; its result is the
  // child's exit code. Either way the program is the foreground job of a
  // small keeper process that leads the terminal's session, as under a shell.
  void startFunction(const std::function<int()>& body);
  pid_t pid() const { return pid_; }

  VtermScreen& screen() { return *screen_; }
  // Every byte the program has written to the pty so far.
  const std::string& output() const { return output_; }
  void send(std::string_view bytes);

  // Takes in what the program wrote until `condition` holds; false when the
  // timeout passed first.
  bool waitFor(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = kTimeout);
  bool waitForText(std::string_view text,
                   std::chrono::milliseconds timeout = kTimeout);
  bool waitForOutput(std::string_view bytes,
                     std::chrono::milliseconds timeout = kTimeout);
  // Takes in what is written until the program ends (or stops, when
  // `orStop`), then everything still on its way.
  ExitStatus waitForExit(std::chrono::milliseconds timeout = kTimeout,
                         bool orStop = false);

  // The pty's settings, as the program's side of it sees them.
  termios terminalSettings() const;
  void setTerminalSettings(const termios& settings);
  // The terminal's foreground process group, as the terminal's side reads it;
  // once the program has ended, as the program left it.
  pid_t foregroundGroup() const;
  // Bytes sent that nobody has read: what a shell would read after the
  // program. Reads them without waiting, the settings left as they were.
  std::string takeUnreadInput();
  void signal(int number);
  // Closes the terminal's side: the program's side hangs up.
  void hangUp();
  // A new size, as a terminal window that is resized gives it (SIGWINCH).
  void resize(int rows, int columns);

 private:
  void open();
  void launch(const std::function<void()>& inChild);
  [[noreturn]] void runKeeper(int report, const std::function<void()>& inChild);
  void setUpChild();
  bool pump(int timeoutMs);
  void collectStatus();

  PtyOptions options_;
  int master_ = -1;
  int slave_ = -1;
  std::string slaveName_;
  pid_t pid_ = -1;     // the program
  pid_t keeper_ = -1;  // its parent, in the terminal's session
  int reports_ = -1;   // the keeper's reports of the program's state
  std::optional<ExitStatus> ended_;
  std::optional<ExitStatus> stopped_;
  std::optional<pid_t> foregroundAtEnd_;
  std::unique_ptr<VtermScreen> screen_;
  std::string output_;
};
