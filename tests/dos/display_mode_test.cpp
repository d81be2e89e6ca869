/*
 * Feeds TakeDisplay a table of displays as found at start and checks the size, mode, need for a
 * mode set and monochrome flag it decides on.
 */
#include "platform/dos/display_mode.h"

#include <gtest/gtest.h>

namespace {

TEST(DisplayMode, TextModesAreKeptAndOthersGiveWayToTheTextModeOfTheirWidth) {
  struct Case {
    const char* what;
    // Mode number, columns, the last row counted from 0, and monochrome: 42 stands for 43 rows,
    // and 0, where no count is kept, is taken as 25.
    DisplayFound found;
    DisplayTaken taken;
  };
  const Case cases[] = {
      {"80x25 colour text", {3, 80, 24, false}, {{80, 25}, 3, false, false}},
      {"the grey 80-column mode",
       {2, 80, 24, false},
       {{80, 25}, 2, false, false}},
      {"40x25 colour text", {1, 40, 24, false}, {{40, 25}, 1, false, false}},
      {"a CGA keeps no row count",
       {3, 80, 0, false},
       {{80, 25}, 3, false, false}},
      {"an MDA", {7, 80, 0, true}, {{80, 25}, 7, false, true}},
      {"43 rows on an EGA", {3, 80, 42, false}, {{80, 43}, 3, false, false}},
      {"50 rows on a VGA", {3, 80, 49, false}, {{80, 50}, 3, false, false}},
      {"28 rows: set at 25", {3, 80, 27, false}, {{80, 25}, 3, true, false}},
      {"VGA 320x200 graphics",
       {0x13, 40, 24, false},
       {{40, 25}, 1, true, false}},
      {"VGA 640x480 graphics",
       {0x12, 80, 29, false},
       {{80, 25}, 3, true, false}},
      {"Hercules-style graphics on a monochrome display",
       {0x0F, 80, 24, true},
       {{80, 25}, 7, true, true}},
  };
  // The checks don't stop at a failure, so each names its case to tell the rows of the table
  // apart.
  for (const Case& c : cases) {
    const DisplayTaken taken = TakeDisplay(c.found);
    EXPECT_EQ(taken.size, c.taken.size) << c.what;
    EXPECT_EQ(taken.mode, c.taken.mode) << c.what;
    EXPECT_EQ(taken.mustSetMode, c.taken.mustSetMode) << c.what;
    EXPECT_EQ(taken.monochrome, c.taken.monochrome) << c.what;
  }
}

}  // namespace
