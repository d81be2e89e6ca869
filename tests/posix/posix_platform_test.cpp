// The Unix platform in a child under a pseudo-terminal, waiting for keys the
// way the program does: what the terminal shows, and how a signal or a
// hang-up during the wait ends, stops or continues it.
#include "platform/posix/posix_platform.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/named_pipe.h"
#include "support/pty_session.h"

namespace {

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
         a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

void Write(Platform& platform, int row, std::string_view text,
           std::uint8_t attribute = 0x0E) {
  platform.writeCells({row, 1},
                      reinterpret_cast<const std::uint8_t*>(text.data()),
                      text.size(), attribute);
}

// The program in small: take the settings, draw a line, wait for keys until
// "q" (a hang-up ends the wait too), give everything back. The exit code
// tells how the wait ended: 0 for "q", 57 for a hang-up.
int DrawAndWaitForQ() {
  PosixPlatform platform;
  platform.takeSystemSettings();
  (void)platform.takeScreenSize();
  platform.blankCells({1, 1}, {25, 80}, 0x0E);
  Write(platform, 4, "waiting for keys");
  platform.placeCursor({18, 37});
  platform.showCursor(CursorShape::Overwrite);
  int code = 0;
  for (;;) {
    const KeyEvent event = platform.readKey();
    if (event.status == KeyStatus::HangUp) {
      code = 57;
      break;
    }
    if (event.key.character == 'q') break;
  }
  platform.restoreScreen({19, 1});
  platform.restoreSystemSettings();
  return code;
}

class PosixPlatformTest : public ::testing::Test {
 protected:
  explicit PosixPlatformTest(PtyOptions options = {}) : pty(options) {
    termios t = pty.terminalSettings();
    t.c_cc[VERASE] = 0x08;  // not the pty's default
    pty.setTerminalSettings(t);
    before = pty.terminalSettings();
  }
  void StartWaiting() {
    pty.startFunction(DrawAndWaitForQ);
    ASSERT_TRUE(pty.waitForText("waiting for keys"));
    ASSERT_TRUE(pty.waitFor([&] { return pty.screen().cursorRow() == 18; }));
  }

  PtySession pty;
  termios before{};
};

TEST_F(PosixPlatformTest, DrawsBeforeTheWaitAndEndsOnAKey) {
  StartWaiting();
  EXPECT_EQ(pty.screen().cursorColumn(), 37);
  EXPECT_TRUE(pty.screen().cursorVisible());
  pty.send("xq");
  const ExitStatus status = pty.waitForExit();
  ASSERT_TRUE(status.exited) << Describe(status);
  EXPECT_EQ(status.code, 0);
  EXPECT_TRUE(SameSettings(pty.terminalSettings(), before));
  EXPECT_EQ(pty.screen().rowText(4), "waiting for keys");
  EXPECT_EQ(pty.screen().cursorRow(), 19);
}

class EndingSignalDuringTheWait : public PosixPlatformTest,
                                  public ::testing::WithParamInterface<int> {};

TEST_P(EndingSignalDuringTheWait, LeavesTheScreenAndGivesTheTerminalBack) {
  StartWaiting();
  pty.signal(GetParam());
  const ExitStatus status = pty.waitForExit();
  ASSERT_TRUE(status.signalled) << Describe(status);
  EXPECT_EQ(status.signal, GetParam());
  EXPECT_TRUE(SameSettings(pty.terminalSettings(), before));
  VtermScreen& screen = pty.screen();
  EXPECT_EQ(screen.rowText(4), "waiting for keys");
  EXPECT_TRUE(screen.cursorVisible());
  EXPECT_EQ(screen.cursorRow(), 18) << "the cursor stays where it stood";
  screen.feed("\x1b[1;80Hab");  // autowrap on again
  EXPECT_EQ(screen.rowText(2), "b");
}

INSTANTIATE_TEST_SUITE_P(FromOutside, EndingSignalDuringTheWait,
                         ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const auto& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

TEST_F(PosixPlatformTest, RepaintsEverythingWhenContinuedAfterAStop) {
  StartWaiting();
  pty.signal(SIGTSTP);
  ASSERT_TRUE(pty.waitForExit(PtySession::kTimeout, true).stopped);
  EXPECT_TRUE(SameSettings(pty.terminalSettings(), before));
  pty.screen().feed("\x1b[0m\x1b[2J\x1b[H$ fg");  // the shell meanwhile
  pty.signal(SIGCONT);
  ASSERT_TRUE(pty.waitForText("waiting for keys"));
  EXPECT_TRUE(pty.waitFor([&] {
    return pty.screen().rowText(1).empty() && pty.screen().cursorRow() == 18;
  }));
  pty.send("q");
  const ExitStatus status = pty.waitForExit();
  ASSERT_TRUE(status.exited) << Describe(status);
  EXPECT_EQ(status.code, 0);
}

class HangUpTest : public PosixPlatformTest {
 protected:
  static PtyOptions HangUpIgnored() {
    PtyOptions options;
    options.ignoredSignals = {SIGHUP};  // as under nohup
    return options;
  }
  HangUpTest() : PosixPlatformTest(HangUpIgnored()) {}
};

// The wait ends at once and for good; no busy loop waits for a key that
// cannot come.
TEST_F(HangUpTest, EndsTheWaitPromptly) {
  StartWaiting();
  pty.hangUp();
  const ExitStatus status = pty.waitForExit();
  ASSERT_TRUE(status.exited) << Describe(status);
  EXPECT_EQ(status.code, 57);
}

TEST(PosixPlatformCursor, AsksTheTerminalWhereItsCursorStands) {
  PtySession pty;
  pty.startFunction([] {
    PosixPlatform platform;
    platform.takeSystemSettings();
    const char text[] = "\x1b[7;12Hsomething a child wrote";
    if (write(STDOUT_FILENO, text, sizeof text - 1) < 0) return 2;
    const ScreenPosition at = platform.readCursorPosition();
    const KeyEvent typed = platform.readKey();  // keys still come after it
    platform.restoreSystemSettings();
    return at == ScreenPosition{7, 35} && typed.key.character == 'k' ? 0 : 1;
  });
  ASSERT_TRUE(pty.waitForText("something a child wrote"));
  pty.send("k");
  const ExitStatus status = pty.waitForExit();
  ASSERT_TRUE(status.exited) << Describe(status);
  EXPECT_EQ(status.code, 0);
}

// Standard input left non-blocking (by a child still running in the
// background, say) has nothing yet: that is no end of input.
TEST(PosixPlatformStandardInput, WaitsOutANonBlockingPipeInsteadOfEnding) {
  NamedPipe input;
  PtyOptions options;
  options.standardInput = input.path();
  PtySession pty(options);
  pty.startFunction([] {
    fcntl(STDIN_FILENO, F_SETFL, fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
    PosixPlatform platform;
    platform.takeSystemSettings();
    if (write(STDOUT_FILENO, "<reading>", 9) != 9) return 1;
    const int byte = platform.readStandardInput();
    platform.restoreSystemSettings();
    return byte < 0 ? 2 : byte;
  });
  ASSERT_TRUE(pty.waitForOutput("<reading>"));
  input.send("x");
  const ExitStatus status = pty.waitForExit();
  ASSERT_TRUE(status.exited) << Describe(status);
  EXPECT_EQ(status.code, 'x');
}

}  // namespace
