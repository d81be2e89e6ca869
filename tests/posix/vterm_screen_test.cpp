#include "support/vterm_screen.h"

#include <gtest/gtest.h>

// The emulator the renderer tests rely on: a quick check that it reads
// colours, blinking, the cursor and answers queries the way the tests assume.
TEST(VtermScreen, ShowsTextColoursBlinkCursorAndAnswersQueries) {
  VtermScreen screen(25, 80);
  screen.feed("\x1b[2;3H\x1b[5;38;2;255;255;85;48;5;4mA\xe2\x94\x80\x1b[0m");
  EXPECT_EQ(screen.rowText(2), "  A\u2500");
  const ShownCell a = screen.cell(2, 3);
  EXPECT_TRUE(a.blink);
  EXPECT_EQ(a.foreground.red, 255);
  EXPECT_EQ(a.foreground.blue, 85);
  EXPECT_TRUE(a.background.indexed);
  EXPECT_EQ(a.background.index, 4);
  EXPECT_EQ(screen.cursorRow(), 2);
  EXPECT_EQ(screen.cursorColumn(), 5);
  screen.feed("\x1b[?25l\x07\x1b[6n");
  EXPECT_FALSE(screen.cursorVisible());
  EXPECT_EQ(screen.bells(), 1);
  EXPECT_EQ(screen.takeAnswers(), "\x1b[2;5R");
}
