// The built program's ends other than choice 8, under a pseudo-terminal:
// signals from outside, the terminal hanging up, a stop and a continue,
// the break key, and redirected standard input running out.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <vterm.h>

#include <regex>
#include <string>
#include <vector>

#include "e2e/program_session.h"
#include "support/pty_session.h"

namespace {

using namespace e2e;

// The program started at its menu on a pty with settings of the user's own.
class ProgramAtTheMenu : public ::testing::Test {
 protected:
  explicit ProgramAtTheMenu(PtyOptions options = {}) : pty(options) {
    pty.setTerminalSettings(UserSettings(pty.terminalSettings()));
    before = pty.terminalSettings();
  }

  void startAtTheMenu() {
    pty.start(TDWARDEN_PATH);
    ASSERT_TRUE(WaitForMenu(pty)) << ScreenText(pty.screen());
    ASSERT_FALSE(SameSettings(pty.terminalSettings(), before))
        << "the program runs the terminal in its own mode";
  }

  PtySession pty;
  termios before{};
};

// The cursor shape the program last sent: once it has given the terminal
// back, xterm-256color's own (its Se, a steady block), not the menu's
// underline nor the generic CSI 0 SP q.
std::string LastCursorShape(const std::string& output) {
  static const std::regex shape("\x1b\\[[0-9] q");
  std::string last;
  for (auto found = std::sregex_iterator(output.begin(), output.end(), shape);
       found != std::sregex_iterator(); ++found) {
    last = found->str();
  }
  return last;
}

class EndingSignalAtTheMenu : public ProgramAtTheMenu,
                              public ::testing::WithParamInterface<int> {};

TEST_P(EndingSignalAtTheMenu, GivesTheTerminalBackAndEndsByThatSignal) {
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);  // the faults' signals would dump core
  startAtTheMenu();
  pty.signal(GetParam());
  const ExitStatus status = pty.waitForExit();
  ASSERT_TRUE(status.signalled) << Describe(status);
  EXPECT_EQ(status.signal, GetParam());
  EXPECT_TRUE(SameSettings(pty.terminalSettings(), before));
  EXPECT_TRUE(pty.screen().cursorVisible());
  EXPECT_EQ(LastCursorShape(pty.output()), "\x1b[2 q");
  EXPECT_EQ(pty.screen().rowText(4), kMenuTitle) << "the screen stays";
}

INSTANTIATE_TEST_SUITE_P(FromOutside, EndingSignalAtTheMenu,
                         ::testing::Values(SIGTERM, SIGHUP, SIGINT, SIGQUIT,
                                           SIGABRT, SIGSEGV, SIGBUS, SIGFPE,
                                           SIGILL),
                         [](const auto& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

TEST_F(ProgramAtTheMenu, StopGivesTheTerminalBackAndContinueRepaintsExactly) {
  startAtTheMenu();
  pty.send("12\x1b[D");  // a line being typed, the cursor on the 2
  ASSERT_TRUE(pty.waitFor([&] {
    return pty.screen().rowText(18).ends_with("? 12") &&
           pty.screen().cursorColumn() == 40;
  })) << ScreenText(pty.screen());
  const std::string shown = ScreenText(pty.screen());

  pty.signal(SIGTSTP);
  const ExitStatus stopped = pty.waitForExit(PtySession::kTimeout, true);
  ASSERT_TRUE(stopped.stopped) << Describe(stopped);
  EXPECT_EQ(stopped.signal, SIGTSTP);
  EXPECT_TRUE(SameSettings(pty.terminalSettings(), before));
  EXPECT_TRUE(pty.screen().cursorVisible());
  EXPECT_EQ(LastCursorShape(pty.output()), "\x1b[2 q");

  // Meanwhile the shell has used the screen.
  pty.screen().feed("\x1b[0m\x1b[H\x1b[2J$ fg");
  pty.signal(SIGCONT);
  ASSERT_TRUE(pty.waitFor([&] {
    return ScreenText(pty.screen()) == shown &&
           pty.screen().cursorRow() == 18 && pty.screen().cursorColumn() == 40;
  })) << ScreenText(pty.screen());
  EXPECT_FALSE(SameSettings(pty.terminalSettings(), before));
  EXPECT_EQ(pty.screen().cursorShape(), VTERM_PROP_CURSORSHAPE_UNDERLINE)
      << "the answer line's own shape again";

  // The line goes on where it was: 1, then 8 over the 2.
  pty.send("8\x1b[D\x1b[D\x1b[3~\r");
  const ExitStatus status = pty.waitForExit();
  ASSERT_TRUE(status.exited) << Describe(status);
  EXPECT_EQ(pty.screen().rowText(5), kFarewellTitle);
  EXPECT_TRUE(SameSettings(pty.terminalSettings(), before));
}

// `bg` after a stop: the terminal and its settings are the shell's while
// the program runs in the background. Reaching for a key there stops it
// (SIGTTIN) with the settings still the shell's, and an end meanwhile
// gives back what it found without taking the foreground from the shell.
class ProgramContinuedInTheBackground : public ProgramAtTheMenu {
 protected:
  static PtyOptions Options() {
    PtyOptions options;
    options.shellTakesTerminalAtStop = true;
    return options;
  }
  ProgramContinuedInTheBackground() : ProgramAtTheMenu(Options()) {}
};

TEST_F(ProgramContinuedInTheBackground, LeavesTheTerminalToTheShell) {
  startAtTheMenu();
  pty.signal(SIGTSTP);
  ExitStatus stopped = pty.waitForExit(PtySession::kTimeout, true);
  ASSERT_TRUE(stopped.stopped && stopped.signal == SIGTSTP)
      << Describe(stopped);
  ASSERT_NE(pty.foregroundGroup(), pty.pid());

  pty.signal(SIGCONT);
  pty.send("ls\r");  // a line for the shell, which the program reaches for
  stopped = pty.waitForExit(PtySession::kTimeout, true);
  ASSERT_TRUE(stopped.stopped && stopped.signal == SIGTTIN)
      << Describe(stopped);
  EXPECT_TRUE(SameSettings(pty.terminalSettings(), before));

  const pid_t shell = pty.foregroundGroup();
  pty.signal(SIGTERM);
  pty.signal(SIGCONT);
  const ExitStatus status = pty.waitForExit();
  ASSERT_TRUE(status.signalled && status.signal == SIGTERM)
      << Describe(status);
  EXPECT_TRUE(SameSettings(pty.terminalSettings(), before));
  EXPECT_EQ(pty.foregroundGroup(), shell) << "the shell keeps the terminal";
}

// A shell that hangs up passes SIGHUP on to its jobs; whether the program
// meets that signal or the dead terminal first, it ends at once, never
// waiting on a terminal that cannot answer.
TEST_F(ProgramAtTheMenu, HangUpWhileWaitingForTheAnswerEndsPromptly) {
  startAtTheMenu();
  pty.hangUp();
  const ExitStatus status = pty.waitForExit(std::chrono::milliseconds(2000));
  EXPECT_TRUE((status.exited && status.code == 0) ||
              (status.signalled && status.signal == SIGHUP))
      << Describe(status);
}

TEST_F(ProgramAtTheMenu, HangUpWhileWaitingAtTheKeyPromptEndsPromptly) {
  startAtTheMenu();
  pty.send("\x03");
  ASSERT_TRUE(pty.waitFor([&] {
    return pty.screen().rowText(19) == "Hit any key to return to system" &&
           WaitingForInput(pty.pid());
  })) << ScreenText(pty.screen());
  pty.hangUp();
  const ExitStatus status = pty.waitForExit(std::chrono::milliseconds(2000));
  EXPECT_TRUE((status.exited && status.code == 0) ||
              (status.signalled && status.signal == SIGHUP))
      << Describe(status);
}

// Made before the program's session, which is handed its path.
struct OutputFile {
  TempFile output;
};

class ProgramUnderNohup : public OutputFile, public ProgramAtTheMenu {
 protected:
  static PtyOptions Options(const std::string& output) {
    PtyOptions options;
    options.ignoredSignals = {SIGHUP};
    options.standardOutput = output;
    return options;
  }
  ProgramUnderNohup() : ProgramAtTheMenu(Options(output.path())) {}
};

TEST_F(ProgramUnderNohup, HangUpEndsWithTheDeviceErrorReportAndCodeZero) {
  pty.start(TDWARDEN_PATH);
  // Output goes to the file; the terminal is still the keyboard.
  ASSERT_TRUE(pty.waitFor([&] {
    return output.text().ends_with(std::string(kPrompt) + "? ");
  })) << output.text();
  pty.send("ab");
  ASSERT_TRUE(pty.waitForText("ab")) << ScreenText(pty.screen());
  pty.hangUp();
  const ExitStatus status = pty.waitForExit(std::chrono::milliseconds(2000));
  ASSERT_TRUE(status.exited) << Describe(status);
  EXPECT_EQ(status.code, 0);
  const std::string text = output.text();
  const std::string report = text.substr(text.rfind(kPrompt));
  EXPECT_TRUE(std::regex_match(
      report, std::regex(R"(  Make A Selection \[1 2 3 4 5 6 7 8\]\? )"
                         "\r\nDevice I/O error in module TDWARDEN at address "
                         "[0-9A-F]{4}:[0-9A-F]{4}\r\n")))
      << report;
}

// Started with standard handles closed (`tdwarden <&- >&-`), the program
// must not give those numbers to the files it opens itself (the terminal,
// its wake pipe): a closed input reads as an empty file, a closed output
// is redirected output that goes nowhere.
struct ClosedHandles {
  const char* shell;
  std::vector<int> closed;
  // What the terminal then shows: the menu and the report of the input's
  // end, or nothing, as for output redirected to a file.
  bool menuShown;
  bool endsByItself;  // else it reads the terminal's keys until 8
};

TEST(ProgramWithClosedStandardHandles, TakesThemAsEmptyInputAndLostOutput) {
  const ClosedHandles cases[] = {
      {"<&- >&-", {0, 1}, false, true},
      {"<&- >&- 2>&-", {0, 1, 2}, false, true},
      {"<&-", {0}, true, true},
      {">&-", {1}, false, false},
  };
  for (const ClosedHandles& c : cases) {
    SCOPED_TRACE(c.shell);
    PtySession pty;
    pty.setTerminalSettings(UserSettings(pty.terminalSettings()));
    const termios before = pty.terminalSettings();
    pty.startFunction([&] {
      for (const int fd : c.closed) close(fd);
      execl(TDWARDEN_PATH, TDWARDEN_PATH, static_cast<char*>(nullptr));
      return 127;
    });
    if (!c.endsByItself) {
      EXPECT_TRUE(pty.waitFor([&] { return WaitingForInput(pty.pid()); }));
      pty.send("8\r");
    }
    const ExitStatus status = pty.waitForExit();
    EXPECT_TRUE(status.exited && status.code == 0)
        << Describe(status) << ScreenText(pty.screen());
    EXPECT_TRUE(SameSettings(pty.terminalSettings(), before));
    const std::string shown = ScreenText(pty.screen());
    if (c.menuShown) {
      EXPECT_EQ(pty.screen().rowText(4), kMenuTitle) << shown;
      EXPECT_TRUE(std::regex_match(
          pty.screen().rowText(19),
          std::regex("Input past end of file in module TDWARDEN at address "
                     "[0-9A-F]{4}:[0-9A-F]{4}")))
          << shown;
      EXPECT_EQ(pty.screen().rowText(20), "") << "no key prompt";
    } else {
      for (int row = 1; row <= 25; ++row)
        EXPECT_EQ(pty.screen().rowText(row), "") << shown;
    }
  }
}

// The break key: "*Break*" behind the typed text, then the key prompt; one
// key ends it, and that whole key, however many bytes, is the program's.
TEST_F(ProgramAtTheMenu, BreakKeyEndsAfterOneKeyWithNothingLeftForTheShell) {
  startAtTheMenu();
  pty.send("ab c\x03");
  ASSERT_TRUE(pty.waitFor([&] {
    return pty.screen().rowText(19) == "Hit any key to return to system" &&
           WaitingForInput(pty.pid());
  })) << ScreenText(pty.screen());
  VtermScreen& screen = pty.screen();
  EXPECT_EQ(screen.rowText(18), std::string(kPrompt) + "? ab c*Break*");
  EXPECT_EQ(screen.rowText(19), "Hit any key to return to system");
  EXPECT_EQ(pty.waitForExit(std::chrono::milliseconds(0)).timedOut, true)
      << "ended before a key";

  pty.send("\x1b[1;5A");  // Ctrl+Up: one key of six bytes
  const ExitStatus status = pty.waitForExit();
  ASSERT_TRUE(status.exited) << Describe(status);
  EXPECT_EQ(status.code, 0);
  EXPECT_TRUE(SameSettings(pty.terminalSettings(), before));
  EXPECT_EQ(pty.takeUnreadInput(), "");
  EXPECT_TRUE(screen.cursorVisible());
  EXPECT_EQ(screen.cursorRow(), 20);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

}  // namespace
