/*
 * Checks the text console against a fake platform, comparing the console's own idea of the cursor
 * with the cells, events and counters the platform recorded. Rows and columns count from 1. On a
 * 25-row screen text scrolls in rows 1 to 24, and row 25 stays apart. Column 81 of an 80-column
 * row is a valid cursor position: the row is full, and the wrap waits for the next output. setUp()
 * does not ask where the cursor is; the console asks when it first needs the position, unless
 * clearScreen() has already set it.
 */
#include "services/console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "services/services.h"
#include "support/fake_platform.h"
#include "support/screen_text.h"

namespace {

constexpr CallSite kSite{0x1000, 0x0010};

struct ConsoleTest : testing::Test {
  FakePlatform platform;
  Services services{platform};
  // Member order matters: services is built on platform, and this refers into services.
  Console& console = services.console;

  // A console that has drawn once, so its cursor is known.
  void startCleared() {
    console.setUp();
    console.clearScreen();
  }
  // Shows from the event log whether the console knew the cursor's position or had to ask for it.
  int positionReads() const {
    return static_cast<int>(std::count(
        platform.events.begin(), platform.events.end(), "readCursorPosition"));
  }
  // Every cell of rows 1 to `rows` marked with its row's letter.
  void fillRows(int rows) {
    // Row 1 gets A and row 25 gets Y, so after a scroll by one, row 1 shows B. The cells are set
    // directly, without moving the console's cursor.
    for (int row = 1; row <= rows; ++row)
      for (int column = 1; column <= platform.size.width; ++column)
        platform.at(row, column) = {static_cast<std::uint8_t>('A' + row - 1),
                                    0x07};
  }
};

std::string repeated(char c, int count) {
  return std::string(static_cast<std::size_t>(count), c);
}

TEST_F(ConsoleTest, ColourPairsGiveTheirAttributeBytes) {
  struct Case {
    int foreground, background;
    std::uint8_t byte;
  };
  // Foregrounds 16 to 31 set the top bit and use their low four bits; the background gives its low
  // three bits to the upper digit. So 31 on 0 is 0x80 + 0x0F = 0x8F, 14 on 8 is 0x0E, and 16 on 15
  // is 0x80 + 0x70 = 0xF0.
  const Case cases[] = {{14, 0, 0x0E}, {31, 0, 0x8F}, {3, 0, 0x03},
                        {1, 0, 0x01},  {4, 0, 0x04},  {2, 0, 0x02},
                        {7, 0, 0x07},  {14, 8, 0x0E}, {16, 15, 0xF0}};
  startCleared();
  for (const Case& c : cases) {
    console.setColour(kSite, c.foreground, c.background);
    console.putCharacter('x');
    EXPECT_EQ(platform.at(1, console.cursor().column - 1).attribute, c.byte)
        << c.foreground << " on " << c.background;
  }
  // The background is kept as given, although only its low three bits reach the cell.
  EXPECT_EQ(console.attribute().background, 15);
}

TEST_F(ConsoleTest, LeftOutColourKeepsItsValue) {
  startCleared();
  console.setColour(kSite, 14, 3);
  console.setColour(kSite, kLeftOut, 5);
  EXPECT_EQ(console.attribute(), (TextAttribute{14, 5}));
  console.setColour(kSite, 2);
  EXPECT_EQ(console.attribute(), (TextAttribute{2, 5}));
  console.setColour(kSite, kLeftOut, kLeftOut, 15);  // a border only
  EXPECT_EQ(console.attribute(), (TextAttribute{2, 5}));
}

struct BadColour {
  std::int32_t foreground, background, border;
};
// The accepted ranges are 0 to 31 for the foreground and 0 to 15 for background and border, and at
// least one of the three must be given. The last two entries pair one bad value with good ones, to
// show that the good ones are not applied on their own.
const BadColour kBadColours[] = {
    {32, 0, kLeftOut},
    {14, 16, kLeftOut},
    {-1, 0, kLeftOut},
    {14, 0, 16},
    {14, -1, kLeftOut},
    {14, 0, -1},
    {kLeftOut, kLeftOut, kLeftOut},
    {40, 3, 2},
    {3, 40, 2},
};

TEST_F(ConsoleTest, BadColourCaughtByTheTrapChangesNothing) {
  startCleared();
  console.setColour(kSite, 3, 1);
  // With the trap set, an error is noted in caught and the call returns; otherwise it would end
  // the program.
  services.lifecycle.errorTrap().set = true;
  for (const BadColour& bad : kBadColours) {
    // Cleared for each entry, or the code left by the one before would pass for a new error.
    services.lifecycle.errorTrap().caught = 0;
    console.setColour(kSite, bad.foreground, bad.background, bad.border);
    EXPECT_EQ(services.lifecycle.errorTrap().caught, error::IllegalFunctionCall)
        << bad.foreground << "," << bad.background << "," << bad.border;
    EXPECT_EQ(console.attribute(), (TextAttribute{3, 1}));
  }
  EXPECT_EQ(platform.standardOutput, "");
}

TEST_F(ConsoleTest, BadColourEndsTheProgramWithTheReport) {
  for (const BadColour& bad : kBadColours) {
    FakePlatform fresh;
    Services program(fresh);
    program.console.setUp();
    program.console.clearScreen();
    // The report ends by waiting for a key, so one is queued for it.
    fresh.keysAfterDiscard.push_back({KeyStatus::Key, {'k', 0x25}});
    try {
      program.console.setColour({0x1000, 0x0010}, bad.foreground,
                                bad.background, bad.border);
      ADD_FAILURE() << "set colour returned";
    } catch (const ProgramEnded& end) {
      EXPECT_EQ(end.exitCode, 0);
    }
    EXPECT_EQ(fresh.standardOutput,
              "\r\nIllegal function call in module TDWARDEN at address "
              "1000:0010\r\n\r\nHit any key to return to system\r\n");
    EXPECT_EQ(program.console.attribute(), TextAttribute{});
  }
}

TEST_F(ConsoleTest, ClearScreenBlanksEveryRowInTheCurrentColour) {
  console.setUp();
  fillRows(25);
  console.setColour(kSite, 14, 0);
  console.moveCursor({7, 9});
  console.clearScreen();
  // ScreenText drops trailing blanks and ends each row with a newline, so 25 bare newlines are an
  // empty screen.
  EXPECT_EQ(ScreenText(platform), repeated('\n', 25));
  EXPECT_EQ(AttributeMap(platform), [] {
    std::string map;
    for (int row = 0; row < 25; ++row) map += "0E*80\n";
    return map;
  }());
  EXPECT_EQ(console.cursor(), (ScreenPosition{1, 1}));
  EXPECT_EQ(console.attribute(), (TextAttribute{14, 0}));
  EXPECT_EQ(positionReads(), 0);
}

TEST_F(ConsoleTest, FunctionKeyLineShowsTheKeyNumbersInEightColumnFields) {
  struct Case {
    int width;
    std::string lastRow;
  };
  // Key n stands at column 8(n - 1) + 1 and is shown if that column is on the screen, up to key
  // 10. At width 20, key 3 starts at column 17 although its field would run to 24; key 4 would
  // start at 25 and is left out.
  const Case cases[] = {
      {80,
       "1       2       3       4       5       6       7       8       9"
       "       10"},
      {40, "1       2       3       4       5"},
      {20, "1       2       3"},
  };
  for (const Case& c : cases) {
    FakePlatform fresh({c.width, 25});
    Services program(fresh);
    program.console.setUp();
    program.console.switchFunctionKeyLine();
    program.console.setColour(kSite, 14, 0);
    program.console.writeText("ab");  // the cursor is not moved by the row
    program.console.clearScreen();
    std::string lastRow = fresh.rowText(25);
    // On an all-blank row the search gives npos, and npos + 1 wraps to 0, so the whole text is
    // erased.
    lastRow.erase(lastRow.find_last_not_of(' ') + 1);
    EXPECT_EQ(lastRow, c.lastRow) << c.width;
    for (int column = 1; column <= c.width; ++column)
      EXPECT_EQ(fresh.at(25, column).attribute, 0x0E);
    EXPECT_EQ(program.console.cursor(), (ScreenPosition{1, 1}));
  }
}

TEST_F(ConsoleTest, ClearScreenFollowsANewScreenSize) {
  startCleared();
  platform.size = {100, 30};
  console.clearScreen();
  EXPECT_EQ(console.screenWidth(), 100);
  EXPECT_EQ(console.screenHeight(), 30);
  console.moveCursor({29, 1});
  console.lineEnd();  // the text area now ends on row 29
  EXPECT_EQ(console.cursor(), (ScreenPosition{29, 1}));
  // Stays in one row only if the new width is in use; at 80 columns the text would wrap.
  console.writeText(repeated('x', 100));
  EXPECT_EQ(platform.rowText(29), repeated('x', 100));
}

// A step of the writing table: a text with or without a line end.
struct Write {
  std::string text;
  bool line = false;
};

TEST_F(ConsoleTest, TextWrapsAndKeepsToTheRoomRule) {
  struct Case {
    const char* what;
    ScreenPosition start;
    std::vector<Write> writes;
    ScreenPosition cursor;
    std::vector<std::string> rows;  // rows 1 on, trailing blanks dropped
  };
  const std::string x80 = repeated('x', 80);
  const std::string y30 = repeated('-', 29);  // what stands before column 30
  // A text longer than the rest of the row starts on a new row, unless the cursor is already in
  // column 1. From column 30 there are 80 - 30 + 1 = 51 columns left, so 51 bytes stay and leave
  // the cursor at column 81, while 60 bytes move down and leave it at column 61 of row 2.
  const Case cases[] = {
      {"80 bytes and a line end advance one row",
       {1, 1},
       {{x80, true}},
       {2, 1},
       {x80, ""}},
      {"81 bytes wrap the last one", {1, 1}, {{x80 + "y"}}, {2, 2}, {x80, "y"}},
      {"no room at column 30 starts a new row",
       {1, 30},
       {{repeated('z', 60)}},
       {2, 61},
       {y30, repeated('z', 60)}},
      {"51 bytes at column 30 fill the row",
       {1, 30},
       {{repeated('z', 51)}},
       {1, 81},
       {y30 + repeated('z', 51)}},
      {"then one byte finds no room",
       {1, 30},
       {{repeated('z', 51)}, {"q"}},
       {2, 2},
       {y30 + repeated('z', 51), "q"}},
      {"the column past the last takes one line end",
       {1, 30},
       {{repeated('z', 51), true}},
       {2, 1},
       {y30 + repeated('z', 51), ""}},
      {"a long text from column 1 wraps without a line end first",
       {1, 1},
       {{repeated('w', 170)}},
       {3, 11},
       {repeated('w', 80), repeated('w', 80), repeated('w', 10)}},
      {"the empty line only moves the cursor",
       {1, 5},
       {{"", true}},
       {2, 1},
       {"----", ""}},
      {"the empty text does nothing", {3, 5}, {{""}}, {3, 5}, {"", "", "----"}},
  };
  for (const Case& c : cases) {
    FakePlatform fresh;
    Services program(fresh);
    program.console.setUp();
    program.console.clearScreen();
    program.console.moveCursor({c.start.row, 1});
    // Reaches the start column by writing, so the row holds text before it. For column 1 this is
    // the empty text, which does nothing.
    program.console.writeText(repeated('-', c.start.column - 1));
    for (const Write& w : c.writes) {
      if (w.line)
        program.console.writeLine(w.text);
      else
        program.console.writeText(w.text);
    }
    EXPECT_EQ(program.console.cursor(), c.cursor) << c.what;
    const std::string screen = ScreenText(fresh);
    std::string expected;
    for (const std::string& row : c.rows) expected += row + '\n';
    EXPECT_EQ(screen.substr(0, expected.size()), expected) << c.what;
    // The rest of the screen must be blank, so stray output further down is caught too.
    EXPECT_EQ(screen.substr(expected.size()),
              repeated('\n', 25 - static_cast<int>(c.rows.size())))
        << c.what;
  }
}

TEST_F(ConsoleTest, PlainTextThatFitsIsOneRunOfCells) {
  struct Case {
    std::string text;
    int runs;
  };
  // The b stands in a separate literal because a hex escape takes in all the hex digits that
  // follow it. The 50 x's run from column 31 to exactly column 80.
  const Case cases[] = {
      {"  Make A Selection [1 2 3 4 5 6 7 8]", 1},
      {repeated('x', 50), 1},  // fits from column 31
      {std::string("a\x1b"
                   "b",
                   3),
       3},                      // a control byte: byte by byte
      {repeated('x', 81), 81},  // longer than a row: byte by byte
  };
  for (const Case& c : cases) {
    FakePlatform fresh;
    Services program(fresh);
    program.console.setUp();
    program.console.clearScreen();
    program.console.moveCursor({1, 31});
    // Leaves the clear out of the count.
    fresh.cellRunsWritten = 0;
    program.console.writeText(c.text);
    EXPECT_EQ(fresh.cellRunsWritten, c.runs) << c.text;
  }
}

TEST_F(ConsoleTest, DisplayCursorMovesOnlyWhileShown) {
  startCleared();
  console.writeLine("some text");
  console.writeText("more");
  console.moveCursor({5, 5});
  // While the cursor is hidden, writing and moving change only the console's own position.
  EXPECT_EQ(platform.cursorPlacements, 0);
  console.showCursor(CursorShape::Insert);
  EXPECT_TRUE(platform.cursorShown);
  EXPECT_EQ(platform.cursorShape, CursorShape::Insert);
  EXPECT_EQ(platform.cursorAt, (ScreenPosition{5, 5}));
  console.moveCursor({6, 2});
  EXPECT_EQ(platform.cursorAt, (ScreenPosition{6, 2}));
  console.putCharacter('a');  // a shown character hides it
  EXPECT_FALSE(platform.cursorShown);
  const int placements = platform.cursorPlacements;
  console.writeText("bcd");
  EXPECT_EQ(platform.cursorPlacements, placements);
}

TEST_F(ConsoleTest, ControlBytesActAndEveryOtherByteIsShown) {
  struct Case {
    std::uint8_t byte;
    ScreenPosition start;
    ScreenPosition cursor;
    int blanksShown;  // -1: the byte itself lands in the start cell
  };
  // A tab writes blanks up to the next stop, at columns 1, 9, 17 and so on: one from column 8,
  // eight from column 73, ending at 81. 0x0A and 0x0D each make a full line end. 0x1C to 0x1F move
  // right, left, up and down without changing cells; right and left pass over the row's edge, and
  // all four stay put at the limits of rows 1 to 24. Backspace and escape have no action and are
  // shown as characters.
  const Case cases[] = {
      {0x1B, {3, 5}, {3, 6}, -1},   {0x08, {3, 5}, {3, 6}, -1},
      {0x00, {3, 5}, {3, 6}, -1},   {0x7F, {3, 5}, {3, 6}, -1},
      {0xFF, {3, 80}, {3, 81}, -1}, {0x01, {3, 5}, {3, 6}, -1},
      {0x09, {3, 1}, {3, 9}, 8},    {0x09, {3, 8}, {3, 9}, 1},
      {0x09, {3, 9}, {3, 17}, 8},   {0x09, {3, 73}, {3, 81}, 8},
      {0x0A, {3, 5}, {4, 1}, 0},    {0x0D, {3, 5}, {4, 1}, 0},
      {0x0B, {9, 9}, {1, 1}, 0},    {0x1C, {3, 5}, {3, 6}, 0},
      {0x1C, {3, 80}, {4, 1}, 0},   {0x1C, {24, 80}, {24, 80}, 0},
      {0x1D, {3, 5}, {3, 4}, 0},    {0x1D, {3, 1}, {2, 80}, 0},
      {0x1D, {1, 1}, {1, 1}, 0},    {0x1E, {3, 5}, {2, 5}, 0},
      {0x1E, {1, 5}, {1, 5}, 0},    {0x1F, {3, 5}, {4, 5}, 0},
      {0x1F, {24, 5}, {24, 5}, 0},  {0x07, {3, 5}, {3, 5}, 0},
  };
  for (const Case& c : cases) {
    FakePlatform fresh;
    Services program(fresh);
    program.console.setUp();
    program.console.setColour(kSite, 2, 0);
    program.console.clearScreen();
    // Dots in an attribute other than the current colour make even a written blank count as a
    // change.
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column)
        fresh.at(row, column) = {'.', 0x07};
    program.console.moveCursor(c.start);
    program.console.putCharacter(c.byte);
    const std::string what = "byte " + std::to_string(c.byte) + " at " +
                             std::to_string(c.start.row) + "," +
                             std::to_string(c.start.column);
    EXPECT_EQ(program.console.cursor(), c.cursor) << what;
    EXPECT_EQ(fresh.bells, c.byte == 0x07 ? 1 : 0) << what;
    int changed = 0;
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column)
        if (fresh.at(row, column) != Cell{'.', 0x07}) ++changed;
    if (c.blanksShown < 0) {
      EXPECT_EQ(fresh.at(c.start.row, c.start.column), (Cell{c.byte, 0x02}))
          << what;
      EXPECT_EQ(changed, 1) << what;
    } else {
      EXPECT_EQ(changed, c.blanksShown) << what;
      for (int i = 0; i < c.blanksShown; ++i)
        EXPECT_EQ(fresh.at(c.start.row, c.start.column + i), (Cell{' ', 0x02}))
            << what;
    }
  }
}

TEST_F(ConsoleTest, TabAndCharacterPastTheLastColumnWrapFirst) {
  startCleared();
  // Row 3 is full, so the tab first wraps to column 1 of row 4 and then goes on to column 9.
  console.moveCursor({3, 81});
  console.putCharacter(0x09);
  EXPECT_EQ(console.cursor(), (ScreenPosition{4, 9}));
  // On row 24 the same wrap needs a scroll, so the cursor stays on that row and the e lands in its
  // first cell.
  console.moveCursor({24, 81});
  console.putCharacter('e');
  EXPECT_EQ(console.cursor(), (ScreenPosition{24, 2}));
  EXPECT_EQ(platform.rowText(24)[0], 'e');
}

TEST_F(ConsoleTest, FormFeedClearsTheScreen) {
  startCleared();
  console.writeText("gone");
  console.setColour(kSite, 4, 0);
  console.putCharacter(0x0C);
  EXPECT_EQ(ScreenText(platform), repeated('\n', 25));
  EXPECT_EQ(platform.at(25, 80).attribute, 0x04);
  EXPECT_EQ(console.cursor(), (ScreenPosition{1, 1}));
}

TEST_F(ConsoleTest, LineEndAtTheBottomScrollsRowsOneToTwentyFour) {
  // A line end on row 25 has the same result as one on row 24: rows 1 to 24 move up by one, row 24
  // is blanked in the current colour, and row 25 keeps its Y.
  for (int startRow : {24, 25}) {
    FakePlatform fresh;
    Services program(fresh);
    program.console.setUp();
    program.console.clearScreen();
    for (int row = 1; row <= 25; ++row)
      fresh.at(row, 1) = {static_cast<std::uint8_t>('A' + row - 1), 0x07};
    program.console.setColour(kSite, 3, 0);
    program.console.moveCursor({startRow, 7});
    program.console.lineEnd();
    EXPECT_EQ(program.console.cursor(), (ScreenPosition{24, 1})) << startRow;
    EXPECT_EQ(fresh.at(1, 1).character, 'B') << startRow;
    EXPECT_EQ(fresh.at(23, 1).character, 'X') << startRow;
    EXPECT_EQ(fresh.at(24, 1), (Cell{' ', 0x03})) << startRow;
    EXPECT_EQ(fresh.at(25, 1), (Cell{'Y', 0x07})) << startRow;
  }
}

TEST_F(ConsoleTest, CursorIsNotAskedWhenClearScreenComesFirst) {
  console.setUp();
  console.setColour(kSite, 14, 0);
  // Sets the position to row 1, column 1, so the calls below have no need to ask.
  console.clearScreen();
  console.writeLine("title");
  console.writeText("prompt");
  console.showCursor(CursorShape::Overwrite);
  EXPECT_EQ(positionReads(), 0);
}

TEST_F(ConsoleTest, CursorFoundAtSetUpIsAskedOnceWhenFirstNeeded) {
  platform.cursorReport = {10, 4};
  console.setUp();
  EXPECT_EQ(positionReads(), 0);
  console.writeText("ab");
  console.writeLine("cd");
  EXPECT_EQ(positionReads(), 1);
  EXPECT_EQ(platform.rowText(10).substr(0, 8), "   abcd ");
  EXPECT_EQ(console.cursor(), (ScreenPosition{11, 1}));
}

TEST_F(ConsoleTest, CursorFoundOnTheLastRowAtSetUpScrollsInTheStartColour) {
  fillRows(25);
  platform.cursorReport = {25, 6};
  console.setUp();
  console.setColour(kSite, 14, 0);
  // This call reads the report of row 25, which takes no text, so the screen scrolls by one and
  // the cursor goes to row 24 in the same column.
  EXPECT_EQ(console.cursor(), (ScreenPosition{24, 6}));
  EXPECT_EQ(platform.at(1, 1).character, 'B');
  EXPECT_EQ(platform.at(23, 1).character, 'X');
  // Blanked in 0x07, the colour at set-up, and not in the 14 set since then.
  EXPECT_EQ(platform.at(24, 1), (Cell{' ', 0x07}));
  EXPECT_EQ(platform.at(25, 1).character, 'Y');
}

TEST_F(ConsoleTest, CursorAfterTakeBackIsAskedAndTheLastRowTakesALineEnd) {
  startCleared();
  console.setColour(kSite, 4, 0);
  console.writeLine(" Executing");
  console.handOverScreen();
  fillRows(25);
  platform.cursorReport = {25, 3};
  console.takeBackScreen();
  EXPECT_FALSE(platform.cursorShown);
  EXPECT_EQ(positionReads(), 0);
  // The first use after the take-back asks the platform. Unlike at set-up, a report of row 25 now
  // causes a full line end: column 3 becomes 1, and the new row takes the current colour 4.
  EXPECT_EQ(console.cursor(), (ScreenPosition{24, 1}));
  EXPECT_EQ(positionReads(), 1);
  EXPECT_EQ(platform.at(1, 1).character, 'B');
  EXPECT_EQ(platform.at(24, 1), (Cell{' ', 0x04}));
  EXPECT_EQ(platform.at(25, 1).character, 'Y');
}

TEST_F(ConsoleTest, CursorAfterTakeBackOnATextRowIsKept) {
  startCleared();
  console.handOverScreen();
  platform.cursorReport = {12, 81};  // a terminal in its pending wrap
  console.takeBackScreen();
  // The reported column 81 is taken as 80, so the z goes into the last cell of row 12 and does not
  // wrap.
  console.writeText("z");
  EXPECT_EQ(platform.at(12, 80).character, 'z');
  EXPECT_EQ(console.cursor(), (ScreenPosition{12, 81}));
}

TEST_F(ConsoleTest, ClearScreenAfterTakeBackAsksNothing) {
  startCleared();
  console.handOverScreen();
  // Would cause a scroll if it were read, but the clear sets the position first.
  platform.cursorReport = {25, 1};
  console.takeBackScreen();
  console.setColour(kSite, 14, 0);
  console.clearScreen();
  EXPECT_EQ(positionReads(), 0);
}

TEST_F(ConsoleTest, HandOverShowsTheCursorWhereOutputContinues) {
  struct Case {
    ScreenPosition cursor;
    ScreenPosition shown;
  };
  // The display has no column 81, so a full row shows the cursor at column 80 while the console
  // itself keeps 81.
  const Case cases[] = {{{19, 1}, {19, 1}}, {{7, 81}, {7, 80}}};
  for (const Case& c : cases) {
    FakePlatform fresh;
    Services program(fresh);
    program.console.setUp();
    program.console.clearScreen();
    program.console.moveCursor(c.cursor);
    program.console.handOverScreen();
    EXPECT_EQ(fresh.events.back(), "handOverScreen");
    EXPECT_EQ(fresh.cursorAt, c.shown);
    EXPECT_EQ(program.console.cursor(), c.cursor);
  }
}

TEST_F(ConsoleTest, RestoreLeavesAnUntouchedScreenAlone) {
  console.setUp();
  console.restore();
  EXPECT_TRUE(platform.events.empty());
}

TEST_F(ConsoleTest, RestoreShowsTheCursorWhereTheLastLineEndLeftIt) {
  startCleared();
  console.writeLine("bye");
  console.restore();
  // Clearing and writing add no events, so the restore is the whole log.
  EXPECT_EQ(platform.events, std::vector<std::string>{"restoreScreen"});
  EXPECT_EQ(platform.cursorAt, (ScreenPosition{2, 1}));
  EXPECT_EQ(platform.cursorShape, CursorShape::AsFoundAtStart);
  EXPECT_EQ(platform.rowText(1).substr(0, 3), "bye");
}

TEST_F(ConsoleTest, RedirectedTextGoesToStandardOutputAsItIs) {
  console.setUp();
  console.setOutputRedirected(true);
  // Gives the clear something to remove: with output redirected it still works on the screen, in
  // the current colour.
  fillRows(25);
  console.setColour(kSite, 14, 0);
  console.clearScreen();
  console.writeLine("x");
  console.writeText(std::string("a\nb\rc\x1b\x07\x0b", 8));
  console.putCharacter(0x0A);
  console.putCharacter(0x0D);
  console.lineEnd();
  // A line feed and a carriage return each go out as the pair \r\n, while the other control bytes
  // pass unchanged and do not act, so no bell rings. The last three pairs come from the two
  // putCharacter calls and lineEnd().
  EXPECT_EQ(platform.standardOutput,
            std::string("x\r\na\r\nb\r\nc\x1b\x07\x0b\r\n\r\n\r\n", 19));
  EXPECT_EQ(ScreenText(platform), repeated('\n', 25));
  EXPECT_EQ(platform.at(12, 40).attribute, 0x0E);
  EXPECT_EQ(platform.bells, 0);
}

TEST_F(ConsoleTest, RedirectedTextKeepsTheRoomRuleByTheOutputColumn) {
  startCleared();
  console.setOutputRedirected(true);
  console.writeText(repeated('a', 60));
  EXPECT_EQ(console.outputColumn(), 61);
  console.writeText(repeated('b', 20));  // fits: 80 in all
  // The output column is 81 by now, so a line end goes out first. The 90 bytes then follow in one
  // piece, with no wrap at 80, and leave the column at 91.
  console.writeText(repeated('c', 90));  // does not: a line end first
  EXPECT_EQ(platform.standardOutput,
            repeated('a', 60) + repeated('b', 20) + "\r\n" + repeated('c', 90));
  EXPECT_EQ(console.outputColumn(), 91);
  // 0x0B is sent out as a plain byte, yet it still sets the output column back to 1.
  console.putCharacter(0x0B);
  EXPECT_EQ(console.outputColumn(), 1);
}

TEST_F(ConsoleTest, RedirectedTabAdvancesTheOutputColumnToTheNextStop) {
  startCleared();
  console.setOutputRedirected(true);
  for (const auto& [before, after] :
       std::vector<std::pair<int, int>>{{1, 9}, {8, 9}, {9, 17}, {75, 81}}) {
    // Brings the output column back to 1, so that before - 1 bytes lead exactly to the starting
    // column. From 75 the next stop is 81, as on the screen.
    console.lineEnd();
    console.writeText(repeated('t', before - 1));
    console.putCharacter(0x09);
    EXPECT_EQ(console.outputColumn(), after) << before;
  }
}

}  // namespace
