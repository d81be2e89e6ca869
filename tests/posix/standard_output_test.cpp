// Text written to a standard output that is the program's own terminal: the
// cells drawn before it must reach the terminal first, so the text lands
// behind them, as on the PC's screen.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/posix/posix_platform.h"
#include "support/pty_session.h"

namespace {

void Write(Platform& platform, ScreenPosition at, std::string_view text) {
  platform.writeCells(at, reinterpret_cast<const std::uint8_t*>(text.data()),
                      text.size(), 0x07);
}

void WriteOut(Platform& platform, std::string_view text) {
  platform.writeStandardOutput(
      reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

int DrawThenWriteToStandardOutput() {
  PosixPlatform platform;
  platform.takeSystemSettings();
  (void)platform.takeScreenSize();
  platform.blankCells({1, 1}, {25, 80}, 0x07);
  Write(platform, {3, 1}, "drawn");
  platform.placeCursor({3, 6});
  WriteOut(platform, " then written\r\nnext");
  platform.restoreScreen({5, 1});
  platform.restoreSystemSettings();
  return 0;
}

TEST(StandardOutputOnTheTerminal, FollowsTheCellsDrawnBeforeIt) {
  PtySession pty;
  pty.startFunction(DrawThenWriteToStandardOutput);
  const ExitStatus status = pty.waitForExit();
  ASSERT_TRUE(status.exited) << Describe(status);
  EXPECT_EQ(pty.screen().rowText(3), "drawn then written");
  EXPECT_EQ(pty.screen().rowText(4), "next");
}

}  // namespace
