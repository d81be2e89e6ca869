// What a launched program leaves behind besides the terminal's settings:
// file status flags on the standard handles it shares with the program,
// the terminal's foreground taken by a group of its own, and an ending
// signal that reaches the program while it runs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <string>

#include "e2e/choices_fixture.h"
#include "support/named_pipe.h"

namespace {

using namespace choices;
using e2e::kPrompt;
using e2e::TempFile;

int Count(const std::string& text, std::string_view part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos;
       at = text.find(part, at + 1))
    ++n;
  return n;
}

class ChildLeftovers : public ChoicesTest {};

// Each child finds the handles as the program found them, though the one
// before left them non-blocking; and the program waits for the next answer
// instead of taking "nothing yet" for the end of its input.
TEST_F(ChildLeftovers, NonBlockingStandardHandlesAreGivenBackAfterEachChild) {
  NamedPipe answers;
  TempFile output;
  PtyOptions options;
  options.standardInput = answers.path();
  options.standardOutput = output.path();
  PtySession& pty = start("flags-report; nonblock", kInterpreter, options);
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    ASSERT_TRUE(pty.waitFor([&] {
      return Count(output.text(), kPrompt) == run;
    })) << output.text();
    answers.send("1\r");
    ASSERT_TRUE(waitForLog("stdin blocking stdout blocking", run))
        << output.text();
  }
  ASSERT_TRUE(pty.waitFor([&] { return Count(output.text(), kPrompt) == 3; }))
      << output.text();
  answers.send("8\r");
  const ExitStatus status = pty.waitForExit();
  ASSERT_TRUE(status.exited && status.code == 0) << Describe(status);
  EXPECT_EQ(output.text().find("Input past end of file"), std::string::npos)
      << output.text();
  EXPECT_NE(output.text().find("See TDWARDEN.DOC"), std::string::npos);
  EXPECT_EQ(logCount("stdin non-blocking stdout non-blocking"), 0);
}

// As a shell takes the terminal back from a job: otherwise the program
// would be stopped (SIGTTOU) at its next use of the terminal.
TEST_F(ChildLeftovers, TheForegroundTakenByAChildIsTakenBack) {
  PtySession& pty = start("steal-foreground");
  pty.send("1\r");
  ASSERT_TRUE(waitForLog("run"));
  // The menu drawn anew after the launch, not the one still shown before it.
  ASSERT_TRUE(pty.waitFor([&] {
    const std::size_t launch = pty.output().find("Executing TideGate");
    return launch != std::string::npos &&
           pty.output().find("TIDEWARDEN 1.0", launch) != std::string::npos &&
           menuShown();
  })) << screenText()
      << Describe(pty.waitForExit(std::chrono::milliseconds(0), true));
  EXPECT_EQ(logCount("steal failed"), 0);
  EXPECT_EQ(pty.foregroundGroup(), pty.pid());
  quit();
}

// Started in the background and put in the foreground once it stopped for
// the terminal: the group given the terminal back after a child is the
// program's own, not the shell's that held it when the program began.
TEST_F(ChildLeftovers, AProgramStartedInTheBackgroundKeepsTheForeground) {
  PtyOptions options;
  options.startInBackground = true;
  PtySession& pty = start("", kInterpreter, options);
  for (int run = 1; run <= 2; ++run) {
    pty.send("1\r");
    ASSERT_TRUE(waitForLog("run", run));
    ASSERT_TRUE(pty.waitFor([&] {
      return Count(pty.output(), "TIDEWARDEN 1.0") == run + 1 && menuShown();
    })) << screenText()
        << Describe(pty.waitForExit(std::chrono::milliseconds(0), true));
    EXPECT_EQ(pty.foregroundGroup(), pty.pid());
  }
  quit();
}

class EndingSignalDuringAChild
    : public ChoicesTest,
      public ::testing::WithParamInterface<int> {};

// The child is told and waited for; then the program gives everything back
// and ends by the same signal.
TEST_P(EndingSignalDuringAChild, GoesToTheChildAndEndsTheProgramAfterIt) {
  const std::string name = sigabbrev_np(GetParam());
  PtySession& pty = start("catch " + name + "; wait");
  pty.send("1\r");
  ASSERT_TRUE(waitForLog("ready"));
  pty.signal(GetParam());
  ASSERT_TRUE(waitForLog("got SIG" + name)) << "passed on to the child";
  EXPECT_TRUE(pty.waitForExit(std::chrono::milliseconds(200)).timedOut)
      << "the program waits while its child runs";
  pty.send("x\r");
  ASSERT_TRUE(waitForLog("got 78"));
  const ExitStatus status = pty.waitForExit();
  ASSERT_TRUE(status.signalled) << Describe(status);
  EXPECT_EQ(status.signal, GetParam());
  EXPECT_TRUE(SameSettings(pty.terminalSettings(), found_));
  EXPECT_TRUE(pty.screen().cursorVisible());
}

INSTANTIATE_TEST_SUITE_P(FromOutside, EndingSignalDuringAChild,
                         ::testing::Values(SIGTERM, SIGHUP),
                         [](const auto& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

class FaultSignalDuringAChild : public EndingSignalDuringAChild {};

// Sent from outside (kill -SEGV), a fault's signal is no fault of the
// program's: as for SIGTERM the child is asked to end (by SIGTERM) and
// waited for, not left running without its parent; then the terminal is
// given back and the program ends by the signal it got.
TEST_P(FaultSignalDuringAChild, EndsTheChildBySigtermAndTheProgramAfterIt) {
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  PtySession& pty = start("catch TERM; wait");
  pty.send("1\r");
  ASSERT_TRUE(waitForLog("ready"));
  pty.signal(GetParam());
  ASSERT_TRUE(waitForLog("got SIGTERM")) << "the child is asked to end";
  EXPECT_TRUE(pty.waitForExit(std::chrono::milliseconds(200)).timedOut)
      << "the program waits while its child runs";
  pty.send("x\r");
  ASSERT_TRUE(waitForLog("got 78"));
  const ExitStatus status = pty.waitForExit();
  ASSERT_TRUE(status.signalled) << Describe(status);
  EXPECT_EQ(status.signal, GetParam());
  EXPECT_TRUE(SameSettings(pty.terminalSettings(), found_));
  EXPECT_TRUE(pty.screen().cursorVisible());
}

INSTANTIATE_TEST_SUITE_P(FromOutside, FaultSignalDuringAChild,
                         ::testing::Values(SIGSEGV, SIGBUS, SIGFPE, SIGILL,
                                           SIGABRT),
                         [](const auto& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

// After a launch the stop is the program's again: Ctrl+Z (SIGTSTP from the
// shell) gives back the settings found at start, with autowrap on, as at
// the menu before any launch. Waited for is the child's own trace and the
// menu drawn after it, since the first menu looks the same.
TEST_F(ChildLeftovers, AStopAfterALaunchGivesTheTerminalBack) {
  PtySession& pty = start("wait");
  pty.send("1\r");
  ASSERT_TRUE(waitForLog("run"));
  pty.send("k\r");
  ASSERT_TRUE(waitForLog("got 6B"));
  ASSERT_TRUE(pty.waitFor([&] {
    const std::size_t launch = pty.output().find("Executing TideGate");
    return launch != std::string::npos &&
           pty.output().find("TIDEWARDEN 1.0", launch) != std::string::npos &&
           menuShown() && e2e::WaitingForInput(pty.pid());
  })) << screenText();

  pty.signal(SIGTSTP);
  const ExitStatus stopped = pty.waitForExit(PtySession::kTimeout, true);
  ASSERT_TRUE(stopped.stopped && stopped.signal == SIGTSTP)
      << Describe(stopped);
  EXPECT_TRUE(SameSettings(pty.terminalSettings(), found_));
  VtermScreen& screen = pty.screen();
  EXPECT_TRUE(screen.cursorVisible());
  screen.feed("\x1b[0m\x1b[1;80Hab");  // autowrap on
  EXPECT_EQ(screen.rowText(2), "b");

  pty.signal(SIGCONT);
  ASSERT_TRUE(waitForMenu()) << screenText();
  quit();
}

}  // namespace
