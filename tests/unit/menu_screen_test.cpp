/*
 * Draws the menu through the console onto a fake platform and compares text, colours and cursor
 * with stored golden screens. The starting state varies: a scribbled screen, a second draw, the
 * function key line switched on, or output redirected. Apart from the last two, the result must be
 * identical whatever was there before.
 */
#include "menu/menu_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "services/services.h"
#include "support/fake_platform.h"
#include "support/golden_screens.h"
#include "support/screen_text.h"

namespace {

struct MenuScreenTest : testing::Test {
  FakePlatform platform;
  Services services{platform};
  // Refers into services, so it has to be declared after it.
  Console& console = services.console;

  void SetUp() override { console.setUp(); }
  void expectTheMenu() {
    EXPECT_EQ(ScreenText(platform), kMenuText);
    EXPECT_EQ(AttributeMap(platform), kMenuAttributes);
    EXPECT_EQ(console.cursor(), (ScreenPosition{18, 37}));
    EXPECT_EQ(console.attribute(), (TextAttribute{1, 0}));
  }
};

TEST_F(MenuScreenTest, DrawsTheWholeMenuAndLeavesTheCursorBehindThePrompt) {
  platform.cursorReport = {25, 1};  // never asked: the draw clears first
  for (auto& cell : platform.cells) cell = {'#', 0x4F};
  MenuScreen(services);
  expectTheMenu();
  EXPECT_TRUE(platform.events.empty());  // no round trip to the display
  EXPECT_FALSE(platform.cursorShown);
}

TEST_F(MenuScreenTest, RedrawOverAScribbledScreenGivesTheSameScreen) {
  MenuScreen(services);
  // Leaves a foreign colour, stray text and a cursor in the last corner, so the second draw must
  // reset all three.
  console.setColour({1, 1}, 21, 6);
  console.writeLine("a child was here");
  for (int row = 1; row <= 25; row += 3)
    for (int column = 1; column <= 80; column += 7)
      platform.at(row, column) = {'*', 0x6C};
  console.moveCursor({24, 80});
  MenuScreen(services);
  expectTheMenu();
}

TEST_F(MenuScreenTest, LastRowShowsTheFunctionKeyLineWhenSwitchedOn) {
  console.switchFunctionKeyLine();
  MenuScreen(services);
  EXPECT_EQ(ScreenText(platform), kMenuTextWithFunctionKeys);
  EXPECT_EQ(AttributeMap(platform), kMenuAttributes);
  EXPECT_EQ(console.cursor(), (ScreenPosition{18, 37}));
}

TEST_F(MenuScreenTest, RedirectedOutputGetsTheMenuTextWhileTheScreenIsCleared) {
  console.setOutputRedirected(true);
  for (auto& cell : platform.cells) cell = {'#', 0x4F};
  MenuScreen(services);
  // Rows 1 to 18 as lines, the last without its line end.
  std::string rows = JoinedRows(kMenuRows, "\r\n");
  // Drops the final "\r\n", two characters, because the prompt row stays open for the answer.
  rows.resize(rows.size() - 2);
  EXPECT_EQ(platform.standardOutput, rows);
  // The column is tracked for redirected output as well, and matches the cursor column of the
  // drawn menu.
  EXPECT_EQ(console.outputColumn(), 37);
  // Twenty-five empty rows: the text went to standard output, and the screen was merely cleared.
  EXPECT_EQ(ScreenText(platform), std::string(25, '\n'));
  EXPECT_TRUE(
      std::all_of(platform.cells.begin(), platform.cells.end(), [](Cell c) {
        return c == Cell{' ', 0x0E};
      }));
}

}  // namespace
