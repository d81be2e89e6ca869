// Standard input a pipe that is slow to give its bytes, standard output the
// terminal: what the program wrote must be on the terminal while it waits,
// and a stop and a continue meanwhile must repaint it at once.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "e2e/program_session.h"
#include "support/named_pipe.h"

namespace {

using namespace e2e;

bool PromptShown(VtermScreen& screen) {
  return screen.rowText(18) == std::string(kPrompt) + "?";
}

// Nothing has been written into the pipe when the menu must show; after a
// launched program has drawn over it, the menu is drawn again before the
// next answer is in.
TEST(SlowInput, MenuShowsWhileTheAnswerIsStillToCome) {
  NamedPipe pipe;
  PtyOptions options;
  options.standardInput = pipe.path();
  options.environment.push_back({"COMSPEC", kInterpreter});
  options.environment.push_back(
      {"TEST_INTERPRETER_SCRIPT", "draw \\e[2J\\e[HCHILD WAS HERE"});
  PtySession pty(options);
  pty.start(TDWARDEN_PATH);
  ASSERT_TRUE(pty.waitFor([&] { return PromptShown(pty.screen()); }))
      << ScreenText(pty.screen());
  EXPECT_EQ(pty.screen().rowText(4), kMenuTitle);

  pipe.send("1\r");
  ASSERT_TRUE(pty.waitFor([&] {
    return PromptShown(pty.screen()) &&
           pty.output().find("CHILD WAS HERE") != std::string::npos &&
           pty.screen().rowText(1).empty();
  })) << ScreenText(pty.screen());
  EXPECT_EQ(pty.screen().rowText(4), kMenuTitle);

  pipe.send("8\r");
  const ExitStatus status = pty.waitForExit();
  EXPECT_TRUE(status.exited && status.code == 0) << Describe(status);
  EXPECT_EQ(pty.screen().rowText(5), kFarewellTitle);
}

// The shell draws over the screen while the program is stopped; `fg` must
// bring the menu back although no byte comes through the pipe.
TEST(SlowInput, AContinueRepaintsWhileTheAnswerIsStillToCome) {
  NamedPipe pipe;
  PtyOptions options;
  options.standardInput = pipe.path();
  PtySession pty(options);
  pty.start(TDWARDEN_PATH);
  ASSERT_TRUE(pty.waitFor([&] { return PromptShown(pty.screen()); }))
      << ScreenText(pty.screen());
  const std::string shown = ScreenText(pty.screen());

  pty.signal(SIGTSTP);
  const ExitStatus stopped = pty.waitForExit(PtySession::kTimeout, true);
  ASSERT_TRUE(stopped.stopped) << Describe(stopped);
  pty.screen().feed("\x1b[0m\x1b[H\x1b[2J$ fg");
  pty.signal(SIGCONT);
  EXPECT_TRUE(pty.waitFor([&] { return ScreenText(pty.screen()) == shown; }))
      << ScreenText(pty.screen());

  pipe.send("8\r");
  const ExitStatus status = pty.waitForExit();
  EXPECT_TRUE(status.exited && status.code == 0) << Describe(status);
  EXPECT_EQ(pty.screen().rowText(5), kFarewellTitle);
}

}  // namespace
