// The renderer's bytes fed to an independent emulator (libvterm): what it
// shows must be the program's cells, in the PC's colours at every colour
// depth, with no scroll the program did not ask for.
#include "platform/posix/terminal_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <regex>
#include <string>
#include <string_view>

#include "platform/posix/cp437.h"
#include "platform/posix/terminal_colours.h"
#include "support/vterm_screen.h"
#include "vterm.h"

namespace {

constexpr ColourDepth kDepths[] = {ColourDepth::Direct, ColourDepth::Palette256,
                                   ColourDepth::Sixteen, ColourDepth::Eight};

TerminalTraits Traits(ColourDepth depth, bool bce = false, bool utf8 = true) {
  return {.colours = depth,
          .utf8 = utf8,
          .backgroundColourErase = bce,
          .cursorShapes = true};
}

std::string DepthName(ColourDepth depth) {
  switch (depth) {
    case ColourDepth::Direct:
      return "24-bit";
    case ColourDepth::Palette256:
      return "256";
    case ColourDepth::Sixteen:
      return "16";
    case ColourDepth::Eight:
      return "8";
  }
  return "?";
}

// The console's operations as the menu's draws use them.
struct Console {
  TerminalScreen& screen;
  int row = 1;

  // The corners are both inclusive, so this blanks the whole screen. It also takes the console
  // back to row 1.
  void clear(std::uint8_t attribute) {
    const ScreenSize size = screen.size();
    screen.blankCells({1, 1}, {size.height, size.width}, attribute);
    row = 1;
  }
  void line(std::string_view text, std::uint8_t attribute) {
    write(text, attribute);
    ++row;
  }
  // Leaves `row` as it is, unlike line(), so several writes can go to the same row.
  void write(std::string_view text, std::uint8_t attribute, int column = 1) {
    screen.writeCells({row, column},
                      reinterpret_cast<const std::uint8_t*>(text.data()),
                      text.size(), attribute);
  }
};

constexpr std::string_view kCredit =
    "                 -=[ The Launcher Menu For TideGate 3.51 ]=-";

// Starts with a clear and always draws the same cells, so a second call leaves the screen's
// contents equal. The redraw check in the first test relies on that.
void DrawMenu(TerminalScreen& screen) {
  Console console{screen};
  console.clear(0x0E);
  console.row = 4;
  console.line("                           -=[ TIDEWARDEN 1.0 ]=-", 0x0E);
  console.row = 7;
  console.line(kCredit, 0x8F);
  console.row = 9;
  console.line("                <1>...................Execute TideGate 3.51",
               0x03);
  console.line("                <2>.................................TG Node",
               0x03);
  console.line("                <3>.............................Night Audit",
               0x03);
  console.line("                <4>...............................TG System",
               0x03);
  console.line("                <5>.................................TG Door",
               0x03);
  console.line("                <6>...........................Modify TG.BAT",
               0x03);
  console.line("                <7>......Compile Menu's (Need MKTGMENU.EXE)",
               0x03);
  console.line("                <8>....................................Quit",
               0x03);
  console.row = 18;
  console.write("  Make A Selection [1 2 3 4 5 6 7 8]", 0x01);
  // The prompt is 36 characters long, so column 37 is the cell right after it.
  screen.placeCursor({18, 37});
  screen.showCursor(CursorShape::Overwrite);
}

void DrawFarewell(TerminalScreen& screen) {
  Console console{screen};
  console.clear(0x0E);
  console.row = 5;
  console.line("                            -=[ TIDEWARDEN 1.0 ]=-", 0x0E);
  console.row = 7;
  // One more leading blank than in the menu moves the credit a column to the right on the same
  // row, so these cells differ between the two screens.
  console.line(" " + std::string(kCredit), 0x8F);
  console.row = 10;
  console.line("                 -=[ Programmed & Desined By Tolvenmark ]=-",
               0x01);
  console.row = 12;
  console.line("                  -=[ See TDWARDEN.DOC For More Info ]=-",
               0x02);
  screen.hideCursor();
  screen.placeCursor({14, 1});
}

// What the emulator must show for a PC colour at a depth.
void ExpectColour(const ShownColour& shown, int pcColour, ColourDepth depth,
                  const std::string& where) {
  const Rgb rgb = PcColourRgb(pcColour);
  switch (depth) {
    case ColourDepth::Direct:
      // At this depth a palette index would be wrong even if its colour matched, so the kind of
      // colour is checked as well as its value. The other depths compare the index.
      EXPECT_FALSE(shown.indexed) << where;
      EXPECT_EQ(Rgb(shown.red, shown.green, shown.blue), rgb) << where;
      return;
    case ColourDepth::Palette256:
      EXPECT_EQ(shown.index, Nearest256(rgb)) << where;
      return;
    case ColourDepth::Sixteen:
      EXPECT_EQ(shown.index, AnsiColour(pcColour)) << where;
      return;
    case ColourDepth::Eight:
      // Bright colours fold onto the dark ones here: PC colour 14 is ANSI 11, and 11 % 8 is 3. The
      // lost brightness is checked as bold in ExpectShowsCells.
      EXPECT_EQ(shown.index, AnsiColour(pcColour) % 8) << where;
      return;
  }
}

std::u32string ExpectedText(std::uint8_t character, bool utf8) {
  if (!utf8)
    return std::u32string(1, static_cast<char32_t>(Cp437StandIn(character)));
  return std::u32string(1, Cp437ToUnicode(character));
}

// An erased cell, a written space and a no-break space look alike on a terminal, so the tests
// accept one for another.
bool LooksBlank(const std::u32string& text) {
  return text.empty() || text == U" " || text == U"\u00A0";
}

// Every cell the emulator shows is the program's cell: glyph, colours,
// bold (bright on 8 colours) and blinking.
void ExpectShowsCells(const VtermScreen& vterm, const TerminalScreen& screen,
                      int fromRow = 1, int toRow = 0) {
  const ScreenSize size = screen.size();
  const ColourDepth depth = screen.traits().colours;
  // A toRow of 0 stands for the last row, whatever the height.
  if (toRow == 0) toRow = size.height;
  for (int row = fromRow; row <= toRow; ++row) {
    for (int column = 1; column <= size.width; ++column) {
      const Cell want = screen.cell({row, column});
      const ShownCell got = vterm.cell(row, column);
      const std::string where = DepthName(depth) + " colours, row " +
                                std::to_string(row) + ", column " +
                                std::to_string(column);
      const std::u32string text =
          ExpectedText(want.character, screen.traits().utf8);
      // Nothing of the foreground, bold or blinking shows in a blank cell, so the renderer is free
      // to leave them as they are. The background is still compared below.
      if (LooksBlank(text)) {
        EXPECT_TRUE(LooksBlank(got.text)) << where;
      } else {
        EXPECT_EQ(Utf8(got.text), Utf8(text)) << where;
        // The attribute holds the foreground in its low four bits, the background in the next
        // three and blinking in the top one: 0x8E is colour 14 on 0, blinking.
        ExpectColour(got.foreground, want.attribute & 0x0F, depth, where);
        EXPECT_EQ(got.blink, (want.attribute & 0x80) != 0) << where;
        EXPECT_EQ(got.bold,
                  depth == ColourDepth::Eight && (want.attribute & 0x08) != 0)
            << where;
      }
      // The mask drops the blink bit, which the shift brings down to bit 3; 0x9E gives background
      // 1, not 9.
      ExpectColour(got.background, (want.attribute >> 4) & 0x07, depth, where);
      if (::testing::Test::HasFailure()) return;  // one cell tells enough
    }
  }
}

// Bytes that reach the terminal outside escape sequences.
std::string TextBytes(std::string_view out) {
  std::string text;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] != '\x1b') {
      text += out[i];
      continue;
    }
    if (i + 1 < out.size() && out[i + 1] == '[') {
      // Goes past the '[' and on to the final byte, which the outer loop's ++i then skips:
      // "\x1b[1mA" leaves "A".
      i += 2;
      while (i < out.size() && (out[i] < 0x40 || out[i] > 0x7E)) ++i;
    } else {
      ++i;  // a two-byte sequence such as ESC 7
    }
  }
  return text;
}

struct ScreenCase {
  ColourDepth depth;
  int height;
  bool bce;
};

// Four depths, two heights and erasing in colour on or off make 16 cases.
std::vector<ScreenCase> AllScreenCases() {
  std::vector<ScreenCase> cases;
  for (ColourDepth depth : kDepths) {
    for (int height : {25, 24}) {
      for (bool bce : {false, true}) cases.push_back({depth, height, bce});
    }
  }
  return cases;
}

std::string CaseName(const ScreenCase& c) {
  return DepthName(c.depth) + " colours, 80x" + std::to_string(c.height) +
         (c.bce ? ", bce" : "");
}

// Takes one renderer and one emulator through a first draw, an unchanged redraw and a change of
// screen. Only what update() returns reaches the emulator, so a cell the renderer wrongly takes as
// already shown turns up as a difference.
TEST(TerminalScreen, ShowsTheMenuAndTheFarewellScreenAtEveryDepth) {
  for (const ScreenCase& c : AllScreenCases()) {
    SCOPED_TRACE(CaseName(c));
    TerminalScreen screen({80, c.height}, Traits(c.depth, c.bce));
    VtermScreen vterm(c.height, 80);
    // The emulator starts out with text the renderer has not been told about, so the first update
    // must replace it instead of assuming an empty screen.
    vterm.feed("some shell output\r\n$ tdwarden");
    DrawMenu(screen);
    vterm.feed(screen.update());
    ExpectShowsCells(vterm, screen);
    EXPECT_EQ(vterm.cursorRow(), 18);
    EXPECT_EQ(vterm.cursorColumn(), 37);
    EXPECT_TRUE(vterm.cursorVisible());
    EXPECT_EQ(vterm.cursorShape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
    EXPECT_EQ(screen.update(), "") << "nothing changed";

    DrawMenu(screen);
    // The clear inside DrawMenu blanks every cell for a moment, but update() has to compare the
    // final cells with what it last sent, so nothing goes out.
    EXPECT_EQ(screen.update(), "") << "a redraw of the same menu";

    DrawFarewell(screen);
    // The emulator still shows the menu here, so this update must also remove what the farewell
    // screen does not cover.
    vterm.feed(screen.update());
    ExpectShowsCells(vterm, screen);
    EXPECT_FALSE(vterm.cursorVisible());
    EXPECT_EQ(vterm.scrolledOff(), 0);
    if (HasFailure()) return;
  }
}

TEST(TerminalScreen, ShowsEveryAttributeInThePcColours) {
  for (ColourDepth depth : kDepths) {
    TerminalScreen screen({80, 25}, Traits(depth));
    VtermScreen vterm(25, 80);
    Console{screen}.clear(0x07);
    for (int attribute = 0; attribute < 256; ++attribute) {
      // Letters are never blank, so ExpectShowsCells checks foreground and blinking for each of
      // the 256 attributes.
      const std::uint8_t character = 'A' + attribute % 26;
      // 64 attributes go on a row: 0x8E is 142, which lands in row 3, column 15. All of them fit
      // in rows 1 to 4, the only ones compared below.
      screen.writeCells({1 + attribute / 64, 1 + attribute % 64}, &character, 1,
                        static_cast<std::uint8_t>(attribute));
    }
    vterm.feed(screen.update());
    ExpectShowsCells(vterm, screen, 1, 4);
    if (HasFailure()) return;
  }
}

TEST(TerminalScreen, PcColoursMapToTheirAnsiAndNearest256Numbers) {
  // PC colour order; nearest 256 computed by Euclidean distance.
  const int ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  const int nearest[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                           240, 63, 83, 87, 203, 207, 227, 231};
  for (int pc = 0; pc < 16; ++pc) {
    // PC numbers have blue in bit 0 and red in bit 2, ANSI numbers the other way round: PC 1 is
    // ANSI 4, PC 3 is ANSI 6, and the bright bit 8 stays.
    EXPECT_EQ(AnsiColour(pc), ansi[pc]) << pc;
    EXPECT_EQ(Nearest256(PcColourRgb(pc)), nearest[pc]) << pc;
  }
  EXPECT_EQ(PcColourRgb(6), Rgb(0xAA, 0x55, 0x00));  // brown, not yellow
  // Without a previous attribute the parameters begin with a reset and then state everything: bold
  // for the bright colour, blinking, foreground 33 and background 40.
  EXPECT_EQ(SgrParameters(std::nullopt, 0x8E, ColourDepth::Eight),
            "0;1;5;33;40");
  // From here on a previous attribute is given and only the difference is sent. Colours 14 and 6
  // share foreground 33 at this depth, so taking bold away is enough.
  EXPECT_EQ(SgrParameters(0x0E, 0x06, ColourDepth::Eight), "22");
  EXPECT_EQ(SgrParameters(0x0E, 0x8E, ColourDepth::Sixteen), "5");
  // Blinking goes off with 25, and PC background 1 is ANSI 4, hence 44. The foreground is the same
  // in both and is not repeated.
  EXPECT_EQ(SgrParameters(0x8E, 0x1E, ColourDepth::Sixteen), "25;44");
  EXPECT_EQ(SgrParameters(0x17, 0x17, ColourDepth::Direct), "");
}

// Rows 1 to H-1 filled with their numbers, row H a status line.
void FillRows(TerminalScreen& screen) {
  const ScreenSize size = screen.size();
  Console console{screen};
  console.clear(0x07);
  for (int row = 1; row < size.height; ++row) {
    console.row = row;
    // The backgrounds run from 0 to 6, so neighbouring rows differ and the blink bit stays clear:
    // row 8 gets 0x17. A row that ends up in the wrong place then shows by its colour as well as
    // its text.
    console.write("row " + std::to_string(row), 0x07 + (row % 7) * 0x10);
  }
  console.row = size.height;
  console.write(std::string(size.width, '='), 0x1E);
}

// Checks that scrolling a region reaches the terminal as a scroll: the rows above the status line
// move, the status line stays, and the output remains short.
TEST(TerminalScreen, ScrollsTheTextAreaAndKeepsTheLastRow) {
  for (const ScreenCase& c : AllScreenCases()) {
    SCOPED_TRACE(CaseName(c));
    TerminalScreen screen({80, c.height}, Traits(c.depth, c.bce));
    VtermScreen vterm(c.height, 80);
    FillRows(screen);
    vterm.feed(screen.update());
    // Three scrolls are gathered before a single update, so the renderer has to send their sum.
    // Row 1 then holds what was in row 4.
    for (int i = 0; i < 3; ++i) screen.scrollRowsUp(1, c.height - 1, 0x4E);
    // The console starts on the bottom row of the scrolled area, just above the status line.
    Console console{screen, c.height - 1};
    console.write("new bottom line", 0x4E);
    const std::string out = screen.update();
    vterm.feed(out);
    ExpectShowsCells(vterm, screen);
    EXPECT_EQ(vterm.rowText(1), "row 4");
    // The region begins at the top row, so the emulator counts the three rows that leave it there.
    EXPECT_EQ(vterm.scrolledOff(), 3) << "the region, not the screen";
    EXPECT_EQ(vterm.rowText(c.height), std::string(80, '='));
    // Known rows move with the terminal's own scroll, not by repainting.
    EXPECT_LT(out.size(), 400u);
    if (HasFailure()) return;
  }
}

// A character written in the bottom right cell can make a terminal wrap and scroll. The test
// writes that cell once as part of a full row and once on its own, and expects no scroll either
// time.
TEST(TerminalScreen, WritesTheLastRowAndBottomRightCellWithoutScrolling) {
  for (const ScreenCase& c : AllScreenCases()) {
    SCOPED_TRACE(CaseName(c));
    TerminalScreen screen({80, c.height}, Traits(c.depth, c.bce));
    VtermScreen vterm(c.height, 80);
    Console console{screen};
    console.clear(0x17);
    console.row = c.height;
    console.write(std::string(80, 'x'), 0x1F);
    console.row = c.height - 1;
    // A single character in column 80 of the row above, so the right edge is also reached just
    // before the last row.
    console.write("Z", 0x70, 80);
    vterm.feed(screen.update());
    console.row = 1;
    console.write("after", 0x2F);
    console.row = c.height;
    // Only row 1 and the corner cell change in this second update, so the corner cannot be sent
    // along with the rest of its row.
    console.write("Y", 0x4F, 80);
    vterm.feed(screen.update());
    ExpectShowsCells(vterm, screen);
    EXPECT_EQ(vterm.scrolledOff(), 0);
    EXPECT_EQ(vterm.rowText(1), "after");
    if (HasFailure()) return;
  }
}

// Writes all 256 character bytes, including those that are control codes to a terminal, and checks
// both the cells shown and the raw bytes sent.
TEST(TerminalScreen, SendsEveryCharacterAsAGlyphNeverAsAControl) {
  for (bool utf8 : {true, false}) {
    SCOPED_TRACE(utf8 ? "UTF-8" : "ASCII");
    TerminalScreen screen({80, 25}, Traits(ColourDepth::Sixteen, false, utf8));
    VtermScreen vterm(25, 80);
    Console{screen}.clear(0x07);
    std::uint8_t all[256];
    for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
    for (int row = 0; row < 4; ++row) {
      // Fills rows 2 to 5, columns 9 to 72, with 64 characters each; byte 0x1B, for one, belongs
      // in row 2, column 36.
      screen.writeCells({row + 2, 9}, all + row * 64, 64, 0x07);
    }
    screen.hideCursor();
    const std::string out = screen.update();
    vterm.feed(out);
    ExpectShowsCells(vterm, screen);
    // A byte 0x07 sent as it is would ring the bell and show no glyph.
    EXPECT_EQ(vterm.bells(), 0);
    for (const char byte : TextBytes(out)) {
      // char may be signed, and then UTF-8 bytes from 0x80 up would be negative and fail the
      // comparison with 0x20.
      const auto b = static_cast<unsigned char>(byte);
      // Carriage return and line feed are let through because the renderer may use them to move
      // the cursor.
      EXPECT_TRUE(b >= 0x20 || b == '\r' || b == '\n') << int{b};
      EXPECT_NE(b, 0x7F);
      if (!utf8) {
        EXPECT_LT(b, 0x80);
      }
    }
    if (HasFailure()) return;
  }
}

// The emulator erases in the pen's background in both runs, so the cells alone could not reveal an
// erase sent to a terminal that lacks this. The bytes are therefore examined too.
TEST(TerminalScreen, ErasesBlanksOnlyWhereTheTerminalErasesInColour) {
  for (bool bce : {false, true}) {
    TerminalScreen screen({80, 25}, Traits(ColourDepth::Sixteen, bce));
    VtermScreen vterm(25, 80);
    Console console{screen};
    console.clear(0x10);
    console.row = 3;
    // The one character stands mid-row, with blanks on both sides of it.
    console.write("x", 0x1F, 40);
    const std::string out = screen.update();
    vterm.feed(out);
    ExpectShowsCells(vterm, screen);
    const std::string text = TextBytes(out);
    // Looks for the sequences that erase in a line, erase characters or erase in the display, with
    // or without a number.
    const bool erased =
        std::regex_search(out, std::regex("\x1b\\[([0-9]*[KX]|[0-9]*J)"));
    EXPECT_EQ(erased, bce);
    if (bce) {
      EXPECT_LT(out.size(), 400u);
    } else {
      // Without erasing, each blank has to be sent as a space: 2000 cells less the one that holds
      // the x.
      EXPECT_GE(std::count(text.begin(), text.end(), ' '), 80 * 25 - 1);
    }
  }
}

}  // namespace
