// The two command lines the program answers without starting the menu, and
// that every other command line still starts it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/program_session.h"
#include "support/pty_session.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using namespace e2e;

// What one finished run leaves for the tests to check. RunWith fills it in, and settingsKept stays
// false until the settings have been compared.
struct Answered {
  std::string output;
  ExitStatus status;
  bool settingsKept = false;
};

// Runs the program on a pty with the user's own settings and waits for it.
Answered RunWith(const std::vector<std::string>& arguments) {
  PtySession pty;
  pty.setTerminalSettings(UserSettings(pty.terminalSettings()));
  // Read back from the pty instead of keeping the value just set, so the later comparison is with
  // what the terminal really holds.
  const termios before = pty.terminalSettings();
  pty.start(TDWARDEN_PATH, arguments);
  Answered answered;
  // The exit comes first: output and settings are read after it, so what the program does on its
  // way out counts too.
  answered.status = pty.waitForExit();
  answered.output = pty.output();
  answered.settingsKept = SameSettings(pty.terminalSettings(), before);
  return answered;
}

TEST(CommandLine, HelpPrintsTheUsageAndLeavesTheTerminalAlone) {
  for (const char* asked : {"--help", "-h"}) {
    SCOPED_TRACE(asked);
    const Answered help = RunWith({asked});
    // The code means something only after a normal exit, so a run ended by a signal stops the test
    // here, before the other spelling is tried.
    ASSERT_TRUE(help.status.exited) << Describe(help.status);
    EXPECT_EQ(help.status.code, 0);
    EXPECT_THAT(help.output, StartsWith("TIDEWARDEN 1.0"));
    for (const char* named : {"COMSPEC", "TERM", "COLORTERM", "NO_COLOR",
                              "LANG", "man tdwarden", "TDWARDEN.DOC"})
      EXPECT_THAT(help.output, HasSubstr(named));
    EXPECT_EQ(help.output.find('\x1b'), std::string::npos)
        << "no sequence reaches the terminal";
    EXPECT_TRUE(help.settingsKept) << "the terminal's mode is never changed";
  }
}

TEST(CommandLine, VersionPrintsTheNameAndTheBuild) {
  for (const char* asked : {"--version", "-V"}) {
    SCOPED_TRACE(asked);
    const Answered version = RunWith({asked});
    ASSERT_TRUE(version.status.exited) << Describe(version.status);
    EXPECT_EQ(version.status.code, 0);
    // The pty turns each line end into CR LF.
    EXPECT_THAT(version.output, StartsWith("TIDEWARDEN 1.0\r\nbuild 1.0"));
    EXPECT_EQ(version.output.find('\x1b'), std::string::npos);
    EXPECT_TRUE(version.settingsKept);
  }
}

// Each parameter is a whole argument list, so one case can pass several arguments: {"-h", "-V"} is
// a single run with two.
class IgnoredCommandLine
    : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(IgnoredCommandLine, StartsTheMenu) {
  PtySession pty;
  pty.start(TDWARDEN_PATH, GetParam());
  EXPECT_TRUE(WaitForMenu(pty)) << ScreenText(pty.screen());
}

// Near misses of the answered lines: a known option with a second argument, the wrong case ("-v"
// for "-V", "-H" for "-h"), or no dashes. An option counts only when alone and spelled exactly.
INSTANTIATE_TEST_SUITE_P(
    AnyOther, IgnoredCommandLine,
    ::testing::Values(std::vector<std::string>{"--help", "--version"},
                      std::vector<std::string>{"--version", "x"},
                      std::vector<std::string>{"-h", "-V"},
                      std::vector<std::string>{"-v"},
                      std::vector<std::string>{"-H"},
                      std::vector<std::string>{"--HELP"},
                      std::vector<std::string>{"help"}));

}  // namespace
