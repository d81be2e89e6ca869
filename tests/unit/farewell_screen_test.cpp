/*
 * Runs the farewell screen against a fake platform, once on the display and once with output
 * redirected. Each test calls the fixture's show, which turns the ProgramEnded exception into an
 * exit code, then compares what the fake recorded with golden text and attributes.
 */
#include "menu/farewell_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/services.h"
#include "support/fake_platform.h"
#include "support/golden_screens.h"
#include "support/screen_text.h"

namespace {

struct FarewellScreenTest : testing::Test {
  FakePlatform platform;
  Services services{platform};

  // The exit code arrives by exception; -1 means the screen came back without ending the program.
  int show() {
    services.console.setUp();
    try {
      FarewellScreen(services);
    } catch (const ProgramEnded& end) {
      return end.exitCode;
    }
    return -1;
  }
};

TEST_F(FarewellScreenTest, ShowsTheFourLinesAndEndsNormallyBelowThem) {
  // Every cell starts filled, so one the farewell fails to overwrite shows up in the comparisons
  // below.
  for (auto& cell : platform.cells) cell = {'#', 0x4F};  // the menu, say
  EXPECT_EQ(show(), 0);
  EXPECT_EQ(ScreenText(platform), kFarewellText);
  EXPECT_EQ(AttributeMap(platform), kFarewellAttributes);
  EXPECT_EQ(services.console.cursor(), (ScreenPosition{14, 1}));
  EXPECT_EQ(services.console.attribute(), (TextAttribute{7, 0}));
  EXPECT_EQ(services.lifecycle.currentError(), 0);
  EXPECT_EQ(platform.standardOutput, "");  // no report, no key prompt
  EXPECT_EQ(platform.events,
            (std::vector<std::string>{"restoreScreen", "restoreSystemSettings",
                                      "endProgram 0"}));
  EXPECT_EQ(platform.cursorAt, (ScreenPosition{14, 1}));
  EXPECT_TRUE(platform.cursorShown);
}

TEST_F(FarewellScreenTest, RedirectedOutputGetsTheFarewellText) {
  services.console.setOutputRedirected(true);
  EXPECT_EQ(show(), 0);
  EXPECT_EQ(platform.standardOutput,
            JoinedRows(kFarewellRows, "\r\n") + "\r\n");
  // Only line ends, one for each of 25 rows: nothing was drawn on the display.
  EXPECT_EQ(ScreenText(platform), std::string(25, '\n'));
}

}  // namespace
