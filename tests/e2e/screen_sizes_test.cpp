// The program on terminals of sizes far from 80x25: at and past the
// largest screen it uses, with no size at all, and with a single cell.
// Each runs a turn with the function-key line switched on (it stands on
// the last row the program uses) and ends normally, the terminal's
// settings given back.
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>

#include "e2e/program_session.h"

namespace {

using namespace e2e;

struct SizeCase {
  std::string label;
  int rows, columns;  // the emulator's screen
  // What the terminal's driver reports, when not the emulator's size.
  std::optional<winsize> reported;
  // A mark written before the program starts, and whether the first clear
  // screen covers it (it lies inside the screen the program uses).
  int markRow, markColumn;
  bool markCleared;
  int functionKeyRow;  // 0: not on the emulator's screen
};

std::ostream& operator<<(std::ostream& out, const SizeCase& c) {
  return out << c.label;
}

long residentKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  return -1;
}

class ScreenSizes : public testing::TestWithParam<SizeCase> {};

TEST_P(ScreenSizes, MenuRunsWithinTheSizeItUsesAndEndsCleanly) {
  const SizeCase& c = GetParam();
  PtyOptions options;
  options.rows = c.rows;
  options.columns = c.columns;
  PtySession pty(options);
  const termios before = pty.terminalSettings();
  const std::string mark = "\x1b[" + std::to_string(c.markRow) + ";" +
                           std::to_string(c.markColumn) + "HX";
  const std::optional<winsize> reported = c.reported;
  pty.startFunction([&] {
    if (reported) ioctl(STDIN_FILENO, TIOCSWINSZ, &*reported);
    if (::write(STDOUT_FILENO, mark.data(), mark.size()) < 0) return 126;
    execl(TDWARDEN_PATH, TDWARDEN_PATH, static_cast<char*>(nullptr));
    return 127;
  });
  VtermScreen& screen = pty.screen();
  const auto markShown = [&] {
    return screen.rowText(c.markRow).size() >=
               static_cast<std::size_t>(c.markColumn) &&
           screen.rowText(c.markRow)[c.markColumn - 1] == 'X';
  };
  const bool driverClaimsMore = c.reported && c.reported->ws_row > c.rows;
  if (driverClaimsMore) {
    // The driver claims more rows than the emulator has, so the emulator
    // scrolls as the program clears them: only the bytes can be looked at.
    ASSERT_TRUE(pty.waitFor([&] {
      return pty.output().find(std::string(kPrompt).substr(2) + "?") !=
                 std::string::npos &&
             WaitingForInput(pty.pid());
    }));
    EXPECT_LT(residentKilobytes(pty.pid()), 64 * 1024);
  } else if (c.rows >= 18) {
    ASSERT_TRUE(pty.waitFor([&] {
      return screen.rowText(18) == std::string(kPrompt) + "?" &&
             WaitingForInput(pty.pid());
    })) << ScreenText(screen);
    EXPECT_EQ(screen.rowText(4), kMenuTitle);
    EXPECT_EQ(markShown(), !c.markCleared);
    EXPECT_LT(residentKilobytes(pty.pid()), 64 * 1024);
    pty.send("\x14\r");
    if (c.functionKeyRow > 0) {
      ASSERT_TRUE(pty.waitFor([&] {
        return screen.rowText(c.functionKeyRow) == FunctionKeyLine() &&
               screen.rowText(18) == std::string(kPrompt) + "?";
      })) << ScreenText(screen);
    }
  } else {
    ASSERT_TRUE(pty.waitFor([&] { return WaitingForInput(pty.pid()); }));
  }
  pty.send("8\r");
  const ExitStatus status = pty.waitForExit();
  ASSERT_TRUE(status.exited && status.code == 0) << Describe(status);
  EXPECT_TRUE(SameSettings(pty.terminalSettings(), before));
  if (c.rows >= 18 && !driverClaimsMore) {
    EXPECT_EQ(screen.rowText(5), kFarewellTitle);
  }
}

// A window made larger than the largest screen while the menu waits: the
// next clear screen takes the new size, bounded like the size at start.
TEST(ScreenResize, GrowingPastTheLargestIsFollowedOnlyUpToIt) {
  PtySession pty;
  pty.start(TDWARDEN_PATH);
  ASSERT_TRUE(WaitForMenu(pty)) << ScreenText(pty.screen());
  pty.resize(1100, 80);
  pty.send("\x14\r");
  ASSERT_TRUE(pty.waitFor([&] {
    return pty.screen().rowText(1024) == FunctionKeyLine() &&
           MenuWaiting(pty.screen());
  })) << pty.screen().rowText(1100);
  EXPECT_EQ(pty.screen().rowText(1100), "");
  pty.send("8\r");
  const ExitStatus status = pty.waitForExit();
  EXPECT_TRUE(status.exited && status.code == 0) << Describe(status);
}

// The menu's rows as a window `columns` wide shows them.
bool MenuShownIn(VtermScreen& screen, int columns) {
  const auto cut = [columns](std::string_view row) {
    std::string text(row.substr(0, static_cast<std::size_t>(columns)));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  };
  if (screen.rowText(4) != cut(kMenuTitle)) return false;
  if (screen.rowText(7) != cut(kMenuCredit)) return false;
  for (int i = 0; i < 8; ++i)
    if (screen.rowText(9 + i) != cut(kMenuLines[i])) return false;
  return screen.rowText(18) == cut(std::string(kPrompt) + "?") &&
         screen.cursorRow() == 18 && screen.cursorColumn() == 39;
}

// The window shrunk to 60x20, then grown to 120x40, while the menu waits
// for its answer: each time the menu shows at once, before any key, cut off
// at the window's edge, and with blanks in the menu's black beyond it (not
// the terminal's own background) where the window grew. The next clear
// screen takes the size: the function-key line goes to row 40.
TEST(ScreenResize, AResizedWindowShowsTheMenuAtOnce) {
  PtySession pty;
  pty.start(TDWARDEN_PATH);
  ASSERT_TRUE(WaitForMenu(pty)) << ScreenText(pty.screen());
  pty.resize(20, 60);
  EXPECT_TRUE(pty.waitFor([&] {
    return MenuShownIn(pty.screen(), 60) &&
           !pty.screen().cell(20, 60).background.isDefault;
  })) << ScreenText(pty.screen());
  pty.resize(40, 120);
  EXPECT_TRUE(pty.waitFor([&] {
    return MenuShownIn(pty.screen(), 120) &&
           !pty.screen().cell(40, 120).background.isDefault &&
           !pty.screen().cell(12, 100).background.isDefault;
  })) << ScreenText(pty.screen());
  pty.send("\x14\r");
  EXPECT_TRUE(pty.waitFor([&] {
    return pty.screen().rowText(40) == FunctionKeyLine() &&
           MenuWaiting(pty.screen());
  })) << ScreenText(pty.screen());
  pty.send("8\r");
  const ExitStatus status = pty.waitForExit();
  EXPECT_TRUE(status.exited && status.code == 0) << Describe(status);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Sizes, ScreenSizes, testing::Values(
    SizeCase{"AtTheLargestWidth", 30, 1024, {}, 2, 1024, true, 30},
    SizeCase{"WiderThanTheLargest", 30, 1100, {}, 2, 1, true, 30},
    SizeCase{"TallerThanTheLargest", 1100, 80, {}, 1100, 5, false, 1024},
    SizeCase{"DriverSays65535Square", 25, 80, winsize{65535, 65535, 0, 0},
             2, 80, true, 0},
    SizeCase{"DriverSaysNoSize", 25, 80, winsize{0, 0, 0, 0}, 2, 80, true, 25},
    SizeCase{"OneCell", 1, 1, {}, 1, 1, true, 0}),
    [](const testing::TestParamInfo<SizeCase>& info) { return info.param.label; });
// clang-format on

}  // namespace
