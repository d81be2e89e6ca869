// The renderer's bytes fed to an independent emulator (libvterm): what it
// shows must be the program's cells, in the PC's colours at every colour
// depth, with no scroll the program did not ask for.
#include "platform/posix/terminal_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/posix/cp437.h"
#include "platform/posix/terminal_colours.h"
#include "support/golden_screens.h"
#include "support/vterm_screen.h"
#include "vterm.h"

namespace {

constexpr ColourDepth kDepths[] = {ColourDepth::Direct, ColourDepth::Palette256,
                                   ColourDepth::Sixteen, ColourDepth::Eight,
                                   ColourDepth::None};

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
    case ColourDepth::None:
      return "no";
  }
  return "?";
}

// The console's operations as the menu's draws use them.
struct Console {
  TerminalScreen& screen;
  int row = 1;

  void clear(std::uint8_t attribute) {
    const ScreenSize size = screen.size();
    screen.blankCells({1, 1}, {size.height, size.width}, attribute);
    row = 1;
  }
  void line(std::string_view text, std::uint8_t attribute) {
    write(text, attribute);
    ++row;
  }
  void write(std::string_view text, std::uint8_t attribute, int column = 1) {
    screen.writeCells({row, column},
                      reinterpret_cast<const std::uint8_t*>(text.data()),
                      text.size(), attribute);
  }
};

void DrawMenu(TerminalScreen& screen, std::uint8_t clear = 0x0E) {
  Console console{screen};
  console.clear(clear);
  console.row = 4;
  console.line(kMenuTitle, 0x0E);
  console.row = 7;
  console.line(kMenuCredit, 0x8F);
  console.row = 9;
  for (std::string_view choice : kMenuLines) console.line(choice, 0x03);
  console.row = 18;
  console.write(kPrompt, 0x01);
  screen.placeCursor({18, 37});
  screen.showCursor(CursorShape::Overwrite);
}

void DrawFarewell(TerminalScreen& screen) {
  Console console{screen};
  console.clear(0x0E);
  console.row = 5;
  console.line(kFarewellTitle, 0x0E);
  console.row = 7;
  console.line(kFarewellCredit, 0x8F);
  console.row = 10;
  console.line(kFarewellAuthor, 0x01);
  console.row = 12;
  console.line(kFarewellDocumentation, 0x02);
  screen.hideCursor();
  screen.placeCursor({14, 1});
}

// What the emulator must show for a PC colour at a depth.
void ExpectColour(const ShownColour& shown, int pcColour, ColourDepth depth,
                  const std::string& where) {
  const Rgb rgb = PcColourRgb(pcColour);
  switch (depth) {
    case ColourDepth::Direct:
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
      EXPECT_EQ(shown.index, AnsiColour(pcColour) % 8) << where;
      return;
    case ColourDepth::None:
      EXPECT_TRUE(shown.isDefault) << where;
      return;
  }
}

std::u32string ExpectedText(std::uint8_t character, bool utf8) {
  if (!utf8)
    return std::u32string(1, static_cast<char32_t>(Cp437StandIn(character)));
  return std::u32string(1, Cp437ToUnicode(character));
}

bool LooksBlank(const std::u32string& text) {
  return text.empty() || text == U" " || text == U"\u00A0";
}

// The emulator's cell shows `want`: glyph, colours, bold (bright on 8
// colours or none) and blinking.
void ExpectShowsCell(const ShownCell& got, Cell want,
                     const TerminalTraits& traits, const std::string& where) {
  const ColourDepth depth = traits.colours;
  const std::u32string text = ExpectedText(want.character, traits.utf8);
  if (LooksBlank(text)) {
    EXPECT_TRUE(LooksBlank(got.text)) << where;
  } else {
    EXPECT_EQ(Utf8(got.text), Utf8(text)) << where;
    ExpectColour(got.foreground, want.attribute & 0x0F, depth, where);
    EXPECT_EQ(got.blink, (want.attribute & 0x80) != 0) << where;
    const bool brightAsBold =
        depth == ColourDepth::Eight || depth == ColourDepth::None;
    EXPECT_EQ(got.bold, brightAsBold && (want.attribute & 0x08) != 0) << where;
  }
  ExpectColour(got.background, (want.attribute >> 4) & 0x07, depth, where);
}

std::string Where(ColourDepth depth, int row, int column) {
  return DepthName(depth) + " colours, row " + std::to_string(row) +
         ", column " + std::to_string(column);
}

// Every cell the emulator shows is the program's cell.
void ExpectShowsCells(const VtermScreen& vterm, const TerminalScreen& screen,
                      int fromRow = 1, int toRow = 0) {
  const ScreenSize size = screen.size();
  if (toRow == 0) toRow = size.height;
  for (int row = fromRow; row <= toRow; ++row) {
    for (int column = 1; column <= size.width; ++column) {
      ExpectShowsCell(vterm.cell(row, column), screen.cell({row, column}),
                      screen.traits(),
                      Where(screen.traits().colours, row, column));
      if (::testing::Test::HasFailure()) return;  // one cell tells enough
    }
  }
}

// Every cell of a terminal of another size than the cells: the program's
// cells where they reach, blanks in `margin` beyond them.
void ExpectShowsClipped(const VtermScreen& vterm, const TerminalScreen& screen,
                        std::uint8_t margin) {
  const ScreenSize size = screen.size();
  for (int row = 1; row <= vterm.rows(); ++row) {
    for (int column = 1; column <= vterm.columns(); ++column) {
      const bool inside = row <= size.height && column <= size.width;
      ExpectShowsCell(vterm.cell(row, column),
                      inside ? screen.cell({row, column}) : Cell{0x20, margin},
                      screen.traits(),
                      Where(screen.traits().colours, row, column));
      if (::testing::Test::HasFailure()) return;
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

TEST(TerminalScreen, ShowsTheMenuAndTheFarewellScreenAtEveryDepth) {
  for (const ScreenCase& c : AllScreenCases()) {
    SCOPED_TRACE(CaseName(c));
    TerminalScreen screen({80, c.height}, Traits(c.depth, c.bce));
    VtermScreen vterm(c.height, 80);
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
    EXPECT_EQ(screen.update(), "") << "a redraw of the same menu";

    DrawFarewell(screen);
    vterm.feed(screen.update());
    ExpectShowsCells(vterm, screen);
    EXPECT_FALSE(vterm.cursorVisible());
    EXPECT_EQ(vterm.scrolledOff(), 0);
    if (HasFailure()) return;
  }
}

// After a stop the shell has cleared the terminal and written its prompt in
// colours of its own; the program's cells, not the report it wrote past
// them, are sent again, and the cursor goes back to the program's.
TEST(TerminalScreen, ARepaintSendsEveryCellAgainOverWhatTheShellDrew) {
  for (const ScreenCase& c : AllScreenCases()) {
    SCOPED_TRACE(CaseName(c));
    TerminalScreen screen({80, c.height}, Traits(c.depth, c.bce));
    VtermScreen vterm(c.height, 80);
    DrawMenu(screen);
    vterm.feed(screen.update());
    vterm.feed(screen.prepareForeignOutput());
    vterm.feed("report");
    screen.noteForeignOutput("report");
    vterm.feed("\x1b[0m\x1b[44m\x1b[2J\x1b[H\x1b[2 q$ fg\r\n");
    EXPECT_EQ(TextBytes(screen.update()), "")
        << "the screen knows of no change";

    screen.repaint();
    vterm.feed(screen.update());
    ExpectShowsCells(vterm, screen);
    EXPECT_EQ(vterm.rowText(18), kPrompt);
    EXPECT_EQ(vterm.cursorRow(), 18);
    EXPECT_EQ(vterm.cursorColumn(), 37);
    EXPECT_TRUE(vterm.cursorVisible());
    EXPECT_EQ(vterm.cursorShape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
    EXPECT_EQ(screen.update(), "") << "then nothing more";
    if (HasFailure()) return;
  }
}

TEST(TerminalScreen, ShowsEveryAttributeInThePcColours) {
  for (ColourDepth depth : kDepths) {
    TerminalScreen screen({80, 25}, Traits(depth));
    VtermScreen vterm(25, 80);
    Console{screen}.clear(0x07);
    for (int attribute = 0; attribute < 256; ++attribute) {
      const std::uint8_t character = 'A' + attribute % 26;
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
    EXPECT_EQ(AnsiColour(pc), ansi[pc]) << pc;
    EXPECT_EQ(Nearest256(PcColourRgb(pc)), nearest[pc]) << pc;
  }
  EXPECT_EQ(PcColourRgb(6), Rgb(0xAA, 0x55, 0x00));  // brown, not yellow
  EXPECT_EQ(SgrParameters(std::nullopt, 0x8E, ColourDepth::Eight),
            "0;1;5;33;40");
  EXPECT_EQ(SgrParameters(0x0E, 0x06, ColourDepth::Eight), "22");
  EXPECT_EQ(SgrParameters(0x0E, 0x8E, ColourDepth::Sixteen), "5");
  EXPECT_EQ(SgrParameters(0x8E, 0x1E, ColourDepth::Sixteen), "25;44");
  EXPECT_EQ(SgrParameters(0x17, 0x17, ColourDepth::Direct), "");
  // Without colours a rendition ends by a reset, the rest set again.
  EXPECT_EQ(SgrParameters(0x8E, 0x0E, ColourDepth::None), "0;1");
  EXPECT_EQ(SgrParameters(0x8E, 0x87, ColourDepth::None), "0;5");
  EXPECT_EQ(SgrParameters(0x0E, 0x07, ColourDepth::None), "0");
  EXPECT_EQ(SgrParameters(0x07, 0x8E, ColourDepth::None), "1;5");
  EXPECT_EQ(SgrParameters(0x0E, 0x1F, ColourDepth::None), "");
}

// Rows 1 to H-1 filled with their numbers, row H a status line.
void FillRows(TerminalScreen& screen) {
  const ScreenSize size = screen.size();
  Console console{screen};
  console.clear(0x07);
  for (int row = 1; row < size.height; ++row) {
    console.row = row;
    console.write("row " + std::to_string(row), 0x07 + (row % 7) * 0x10);
  }
  console.row = size.height;
  console.write(std::string(size.width, '='), 0x1E);
}

TEST(TerminalScreen, ScrollsTheTextAreaAndKeepsTheLastRow) {
  for (const ScreenCase& c : AllScreenCases()) {
    SCOPED_TRACE(CaseName(c));
    TerminalScreen screen({80, c.height}, Traits(c.depth, c.bce));
    VtermScreen vterm(c.height, 80);
    FillRows(screen);
    vterm.feed(screen.update());
    for (int i = 0; i < 3; ++i) screen.scrollRowsUp(1, c.height - 1, 0x4E);
    Console console{screen, c.height - 1};
    console.write("new bottom line", 0x4E);
    const std::string out = screen.update();
    vterm.feed(out);
    ExpectShowsCells(vterm, screen);
    EXPECT_EQ(vterm.rowText(1), "row 4");
    EXPECT_EQ(vterm.scrolledOff(), 3) << "the region, not the screen";
    EXPECT_EQ(vterm.rowText(c.height), std::string(80, '='));
    // Known rows move with the terminal's own scroll, not by repainting.
    EXPECT_LT(out.size(), 400u);
    if (HasFailure()) return;
  }
}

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
    console.write("Z", 0x70, 80);
    vterm.feed(screen.update());
    console.row = 1;
    console.write("after", 0x2F);
    console.row = c.height;
    console.write("Y", 0x4F, 80);
    vterm.feed(screen.update());
    ExpectShowsCells(vterm, screen);
    EXPECT_EQ(vterm.scrolledOff(), 0);
    EXPECT_EQ(vterm.rowText(1), "after");
    if (HasFailure()) return;
  }
}

TEST(TerminalScreen, SendsEveryCharacterAsAGlyphNeverAsAControl) {
  for (bool utf8 : {true, false}) {
    SCOPED_TRACE(utf8 ? "UTF-8" : "ASCII");
    TerminalScreen screen({80, 25}, Traits(ColourDepth::Sixteen, false, utf8));
    VtermScreen vterm(25, 80);
    Console{screen}.clear(0x07);
    std::uint8_t all[256];
    for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
    for (int row = 0; row < 4; ++row) {
      screen.writeCells({row + 2, 9}, all + row * 64, 64, 0x07);
    }
    screen.hideCursor();
    const std::string out = screen.update();
    vterm.feed(out);
    ExpectShowsCells(vterm, screen);
    EXPECT_EQ(vterm.bells(), 0);
    for (const char byte : TextBytes(out)) {
      const auto b = static_cast<unsigned char>(byte);
      EXPECT_TRUE(b >= 0x20 || b == '\r' || b == '\n') << int{b};
      EXPECT_NE(b, 0x7F);
      if (!utf8) {
        EXPECT_LT(b, 0x80);
      }
    }
    if (HasFailure()) return;
  }
}

TEST(TerminalScreen, ErasesBlanksOnlyWhereTheTerminalErasesInColour) {
  for (bool bce : {false, true}) {
    TerminalScreen screen({80, 25}, Traits(ColourDepth::Sixteen, bce));
    VtermScreen vterm(25, 80);
    Console console{screen};
    console.clear(0x10);
    console.row = 3;
    console.write("x", 0x1F, 40);
    const std::string out = screen.update();
    vterm.feed(out);
    ExpectShowsCells(vterm, screen);
    const std::string text = TextBytes(out);
    const bool erased =
        std::regex_search(out, std::regex("\x1b\\[([0-9]*[KX]|[0-9]*J)"));
    EXPECT_EQ(erased, bce);
    if (bce) {
      EXPECT_LT(out.size(), 400u);
    } else {
      EXPECT_GE(std::count(text.begin(), text.end(), ' '), 80 * 25 - 1);
    }
  }
}

// The answer reader's question mark and blank behind the prompt, and the
// cursor where the answer goes.
void AskForAnswer(TerminalScreen& screen) {
  Console console{screen};
  console.row = 18;
  console.write("? ", 0x01, 37);
  screen.placeCursor({18, 39});
}

int CountOf(std::string_view out, const std::regex& sequence) {
  return static_cast<int>(std::distance(
      std::cregex_iterator(out.data(), out.data() + out.size(), sequence),
      std::cregex_iterator()));
}

TEST(TerminalScreen, DrawsAWholeScreenAsOneEraseAndItsTextRuns) {
  const std::regex erase("\x1b\\[[0-9]*[JKX]");
  const std::regex colour("\x1b\\[[0-9;]*m");
  for (ColourDepth depth : kDepths) {
    SCOPED_TRACE(DepthName(depth));
    TerminalScreen screen({80, 25}, Traits(depth, true));
    VtermScreen vterm(25, 80);
    vterm.feed("$ some shell output\r\n");
    DrawMenu(screen);
    AskForAnswer(screen);
    std::string out = screen.update();
    vterm.feed(out);
    ExpectShowsCells(vterm, screen);
    EXPECT_EQ(out.find("\x1b[2J"), out.rfind("\x1b[2J"));
    EXPECT_EQ(CountOf(out, erase), 1) << "one erase of the display";
    // The erase's colour serves the title; then the credit line, the
    // choices and the prompt each change it once (without colours the
    // prompt looks as the choices do).
    const int changes = depth == ColourDepth::None ? 3 : 4;
    EXPECT_EQ(CountOf(out, colour), changes);
    // Blanks in the choices' colour look like the erased ones.
    EXPECT_EQ(TextBytes(out).find("                <1>"), std::string::npos);

    // After a launched program the same draw again, over what it left.
    vterm.feed(screen.handOver({18, 39}));
    vterm.feed("\x1b[44mchild\r\n");
    screen.forgetDisplay();
    DrawMenu(screen);
    AskForAnswer(screen);
    out = screen.update();
    vterm.feed(out);
    ExpectShowsCells(vterm, screen);
    EXPECT_EQ(CountOf(out, erase), 1);
    EXPECT_EQ(CountOf(out, colour), changes);
    if (HasFailure()) return;
  }
}

TEST(TerminalScreen, AnEditOfTheAnswerSendsLittleMoreThanItsGlyphs) {
  for (const ScreenCase& c : AllScreenCases()) {
    SCOPED_TRACE(CaseName(c));
    TerminalScreen screen({80, c.height}, Traits(c.depth, c.bce));
    VtermScreen vterm(c.height, 80);
    DrawMenu(screen);
    AskForAnswer(screen);
    vterm.feed(screen.update());
    const auto type = [&](std::string_view text, int column) {
      Console console{screen};
      console.row = 18;
      console.write(text, 0x01, column);
    };
    const auto expectUpdate = [&](std::string_view bytes, int cursorColumn) {
      const std::string out = screen.update();
      vterm.feed(out);
      EXPECT_EQ(out, bytes);
      EXPECT_EQ(vterm.cursorColumn(), cursorColumn);
      ExpectShowsCells(vterm, screen, 18, 18);
    };
    // Without erasing in colour the cell under the cursor is sent last, in
    // the colour of the clear screen, so the first key brings its own.
    type("5", 39);
    screen.placeCursor({18, 40});
    std::string out = screen.update();
    vterm.feed(out);
    EXPECT_EQ(TextBytes(out), "5");
    EXPECT_EQ(out.find("\x1b[?25"), std::string::npos) << "cursor left alone";
    if (c.bce) {
      EXPECT_EQ(out, "5");
    }
    type("6", 40);
    screen.placeCursor({18, 41});
    expectUpdate("6", 41);
    type(" ", 40);  // Backspace
    screen.placeCursor({18, 40});
    expectUpdate("\b \b", 40);
    type("234", 40);
    screen.placeCursor({18, 43});
    expectUpdate("234", 43);
    type("    ", 39);  // the Esc clear of four characters
    screen.placeCursor({18, 39});
    out = screen.update();
    vterm.feed(out);
    EXPECT_LE(out.size(), 12u) << out;
    EXPECT_EQ(vterm.rowText(18), "  Make A Selection [1 2 3 4 5 6 7 8]?");
    EXPECT_EQ(vterm.cursorColumn(), 39);
    ExpectShowsCells(vterm, screen, 18, 18);
    // Where the terminal erases in colour, a long answer clears as cheaply.
    const std::string longAnswer(40, 'x');
    type(longAnswer, 39);
    screen.placeCursor({18, 79});
    vterm.feed(screen.update());
    type(std::string(40, ' '), 39);
    screen.placeCursor({18, 39});
    out = screen.update();
    vterm.feed(out);
    if (c.bce) {
      EXPECT_LE(out.size(), 12u) << out;
    }
    EXPECT_EQ(vterm.rowText(18), "  Make A Selection [1 2 3 4 5 6 7 8]?");
    EXPECT_EQ(vterm.cursorColumn(), 39);
    ExpectShowsCells(vterm, screen, 18, 18);
    // The colour stays right for the next answer.
    type("7", 39);
    screen.placeCursor({18, 40});
    expectUpdate("7", 40);
    if (HasFailure()) return;
  }
}

// The menu's first draw, and its draw again after a launched program, on
// the terminals people use, with what their installed entries say: the
// bytes of each are counted exactly, so that any change of what the
// renderer sends shows here (the bench holds the program's own against
// the least a terminal can be sent for the same picture). A terminal
// without background-colour erase gets every blank written, one without
// colours one erase of the whole screen.
TEST(TerminalScreen, DrawsTheMenuInAsFewBytesAsEachTerminalAllows) {
  struct Case {
    const char* term;
    ScreenSize size;
    std::size_t firstDraw, afterAChild;
  };
  const Case cases[] = {
      {"xterm-256color", {80, 25}, 594, 601},
      {"xterm-256color", {200, 60}, 594, 601},
      {"linux", {80, 25}, 567, 574},
      {"linux", {200, 60}, 567, 574},
      {"rxvt-unicode-256color", {80, 25}, 589, 596},
      {"rxvt-unicode-256color", {200, 60}, 589, 596},
      {"tmux-256color", {80, 25}, 2149, 2153},
      {"tmux-256color", {200, 60}, 12219, 12223},
      {"screen-256color", {80, 25}, 2144, 2148},
      {"screen-256color", {200, 60}, 12214, 12218},
      {"vt100", {80, 25}, 540, 547},
      {"vt100", {200, 60}, 540, 547},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term) + " at " + std::to_string(c.size.width) +
                 "x" + std::to_string(c.size.height));
    const TerminfoAnswers entry = ReadTerminfo(c.term);
    ASSERT_TRUE(entry.found) << "the entry comes with ncurses-base";
    TerminalScreen screen(c.size, TraitsFrom({c.term, "", "UTF-8", entry, ""}));
    VtermScreen vterm(c.size.height, c.size.width);
    vterm.feed("\x1b[44mwhat the shell left\r\n$ tdwarden");
    DrawMenu(screen);
    AskForAnswer(screen);
    const std::string first = screen.update();
    vterm.feed(first);
    ExpectShowsCells(vterm, screen);
    EXPECT_EQ(vterm.scrolledOff(), 0);

    vterm.feed(screen.handOver({18, 39}));
    vterm.feed("\x1b[2J\x1b[Hchild\r\n\x1b[41m");
    screen.forgetDisplay();
    DrawMenu(screen);
    AskForAnswer(screen);
    const std::string again = screen.update();
    vterm.feed(again);
    ExpectShowsCells(vterm, screen);
    EXPECT_EQ(vterm.cursorRow(), 18);
    EXPECT_EQ(vterm.cursorColumn(), 39);
    EXPECT_EQ(first.size(), c.firstDraw);
    EXPECT_EQ(again.size(), c.afterAChild);
  }
}

// A short move of the cursor in the cheapest form the terminal declares:
// backspaces, CR, CR LF, a rewritten blank, CUU/CUD/CUF/CUB with their
// count left out where it is 1, HPA where the entry has it, CUP otherwise.
TEST(TerminalScreen, MovesTheCursorInItsCheapestForm) {
  struct Case {
    ScreenPosition to;
    const char* xterm;  // xterm-256color, which has HPA
    const char* vt100;  // which has not
  };
  const Case cases[] = {
      {{10, 37}, "\b\b\b", "\b\b\b"},
      {{10, 36}, "\x1b[4D", "\x1b[4D"},
      {{10, 1}, "\r", "\r"},
      {{10, 41}, " ", " "},
      {{10, 45}, "\x1b[5C", "\x1b[5C"},
      {{10, 5}, "\x1b[5G", "\x1b[35D"},
      {{11, 1}, "\r\n", "\r\n"},
      {{11, 3}, "\r\n  ", "\r\n  "},
      {{11, 40}, "\x1b[B", "\x1b[B"},
      {{12, 40}, "\x1b[2B", "\x1b[2B"},
      {{9, 40}, "\x1b[A", "\x1b[A"},
      {{9, 38}, "\x1b[A\b\b", "\x1b[A\b\b"},
      {{20, 70}, "\x1b[20;70H", "\x1b[20;70H"},
      {{20, 1}, "\x1b[20H", "\x1b[20H"},
      {{1, 1}, "\x1b[H", "\x1b[H"},
  };
  for (const char* term : {"xterm-256color", "vt100"}) {
    SCOPED_TRACE(term);
    const TerminfoAnswers entry = ReadTerminfo(term);
    ASSERT_TRUE(entry.found);
    TerminalScreen screen({80, 25}, TraitsFrom({term, "", "UTF-8", entry, ""}));
    VtermScreen vterm(25, 80);
    Console{screen}.clear(0x07);
    screen.showCursor(CursorShape::Overwrite);
    for (const Case& c : cases) {
      screen.placeCursor({10, 40});
      vterm.feed(screen.update());
      screen.placeCursor(c.to);
      const std::string out = screen.update();
      vterm.feed(out);
      const std::string want = term == std::string("vt100") ? c.vt100 : c.xterm;
      EXPECT_EQ(out, want) << c.to.row << "," << c.to.column;
      EXPECT_EQ(vterm.cursorRow(), c.to.row);
      EXPECT_EQ(vterm.cursorColumn(), c.to.column);
    }
    ExpectShowsCells(vterm, screen);
  }
}

// Some terminals draw the cursor in its cell's text colour: a blank that
// looks like the one shown elsewhere must still be sent where the cursor
// stands on it.
TEST(TerminalScreen, KeepsTheCellUnderTheCursorInItsOwnColours) {
  for (const ScreenCase& c : AllScreenCases()) {
    SCOPED_TRACE(CaseName(c));
    TerminalScreen screen({80, c.height}, Traits(c.depth, c.bce));
    VtermScreen vterm(c.height, 80);
    Console{screen}.clear(0x0E);
    screen.hideCursor();
    vterm.feed(screen.update());
    const std::uint8_t blank = ' ';
    screen.writeCells({5, 10}, &blank, 1, 0x01);
    screen.writeCells({5, 12}, &blank, 1, 0x01);
    EXPECT_EQ(TextBytes(screen.update()), "") << "a blank on black is a blank";
    screen.placeCursor({5, 10});
    screen.showCursor(CursorShape::Overwrite);
    vterm.feed(screen.update());
    ExpectColour(vterm.cell(5, 10).foreground, 1, c.depth, "under the cursor");
    EXPECT_EQ(vterm.cursorColumn(), 10);
    // Moving on to the other one sends it too.
    screen.placeCursor({5, 12});
    vterm.feed(screen.update());
    ExpectShowsCells(vterm, screen, 5, 5);
    ExpectColour(vterm.cell(5, 12).foreground, 1, c.depth, "under the cursor");
    EXPECT_EQ(vterm.cursorColumn(), 12);
    if (HasFailure()) return;
  }
}

TEST(TerminalScreen, LeavesTheTerminalAsFoundUntilTheProgramWrites) {
  TerminalScreen screen({80, 25}, Traits(ColourDepth::Direct));
  VtermScreen vterm(25, 80);
  vterm.feed("$ ls\r\nfile\r\n$ tdwarden");
  const std::string out = screen.update();
  vterm.feed(out);
  EXPECT_EQ(TextBytes(out), "");
  EXPECT_EQ(out.find("\x1b[?7"), std::string::npos) << "autowrap as found";
  EXPECT_EQ(vterm.rowText(1), "$ ls");
  EXPECT_EQ(vterm.cursorRow(), 3);
  EXPECT_EQ(vterm.cursorColumn(), 11);
}

// Autowrap matters only where a glyph goes into a row's last column: there
// it is switched off first (once, until a launched program or foreign
// output may have switched it on again), so that nothing wraps or scrolls.
TEST(TerminalScreen, SwitchesAutowrapOffOnlyBeforeALastColumnIsWritten) {
  for (bool bce : {false, true}) {
    SCOPED_TRACE(bce ? "bce" : "no bce");
    TerminalScreen screen({80, 25}, Traits(ColourDepth::Sixteen, bce));
    VtermScreen vterm(25, 80);
    const auto autowrapOffs = [](std::string_view out) {
      return CountOf(out, std::regex("\x1b\\[\\?7l"));
    };
    DrawMenu(screen);
    std::string out = screen.update();
    vterm.feed(out);
    // Without erasing in colour the clear screen's blanks reach column 80.
    EXPECT_EQ(autowrapOffs(out), bce ? 0 : 1);
    const std::uint8_t z = 'Z';
    screen.writeCells({25, 80}, &z, 1, 0x1F);
    screen.writeCells({3, 80}, &z, 1, 0x1F);
    out = screen.update();
    vterm.feed(out);
    EXPECT_EQ(autowrapOffs(out), bce ? 1 : 0);
    if (bce) {
      EXPECT_LT(out.find("\x1b[?7l"), out.find('Z'));
    }
    EXPECT_EQ(vterm.scrolledOff(), 0);
    ExpectShowsCells(vterm, screen);
    // A launched program gets autowrap on and may leave it so.
    vterm.feed(screen.handOver({18, 37}));
    screen.forgetDisplay();
    DrawMenu(screen);
    screen.writeCells({25, 80}, &z, 1, 0x1F);
    out = screen.update();
    vterm.feed(out);
    EXPECT_EQ(autowrapOffs(out), 1);
    EXPECT_EQ(vterm.scrolledOff(), 0);
    ExpectShowsCells(vterm, screen);
  }
}

TEST(TerminalScreen, AfterALaunchedProgramPaintsNothingFromOldContent) {
  for (ColourDepth depth : kDepths) {
    SCOPED_TRACE(DepthName(depth));
    TerminalScreen screen({80, 25}, Traits(depth));
    VtermScreen vterm(25, 80);
    DrawMenu(screen);
    vterm.feed(screen.update());
    vterm.feed(screen.handOver({18, 37}));
    vterm.feed("\x1b[2J\x1b[H\x1b[31mchild 1\r\nchild 2\r\n\x1b[44m");
    vterm.feed("\x1b[25;1Hchild 25\x1b[3;1H");
    screen.forgetDisplay();

    std::string out = screen.update();
    vterm.feed(out);
    EXPECT_EQ(TextBytes(out), "");
    EXPECT_EQ(vterm.rowText(1), "child 1");

    // The scroll moves the child's rows on the terminal itself.
    screen.scrollRowsUp(1, 24, 0x07);
    vterm.feed(screen.update());
    EXPECT_EQ(vterm.rowText(1), "child 2");
    EXPECT_EQ(vterm.rowText(25), "child 25");
    ExpectShowsCells(vterm, screen, 24, 24);

    const std::uint8_t x = 'X';
    screen.writeCells({10, 5}, &x, 1, 0x0E);
    out = screen.update();
    vterm.feed(out);
    EXPECT_EQ(TextBytes(out), "X");
    EXPECT_EQ(vterm.rowText(10), "    X");
    EXPECT_EQ(vterm.rowText(1), "child 2");
    ExpectColour(vterm.cell(10, 5).foreground, 14, depth, "the X");

    // A clear screen writes every cell, so all of them are sent again.
    DrawMenu(screen);
    vterm.feed(screen.update());
    ExpectShowsCells(vterm, screen);
    EXPECT_EQ(vterm.scrolledOff(), 1);
    if (HasFailure()) return;
  }
}

// A program that ends in the middle of scrolling can leave a scroll region;
// the next draw's line ends must not scroll inside it.
TEST(TerminalScreen, ARegionLeftByALaunchedProgramDoesNotBendTheNextDraw) {
  // Erasing the rows' ends, the draw goes from row to row by line ends.
  TerminalScreen screen({80, 25}, Traits(ColourDepth::Direct, true));
  VtermScreen vterm(25, 80);
  DrawMenu(screen);
  vterm.feed(screen.update());
  vterm.feed(screen.handOver({18, 37}));
  vterm.feed("\x1b[5;12r\x1b[12;40Hchild");
  screen.forgetDisplay();

  // Nothing drawn yet: the cursor stays where the child left it.
  vterm.feed(screen.update());
  EXPECT_EQ(vterm.cursorRow(), 12);
  EXPECT_EQ(vterm.cursorColumn(), 45);
  DrawMenu(screen);
  vterm.feed(screen.update());
  ExpectShowsCells(vterm, screen);
  EXPECT_EQ(vterm.scrolledOff(), 0);
}

// A program that ends without giving the terminal back can leave insert
// mode on: a glyph written over another would then push the rest of its
// row along, on the screen and not in the cells.
TEST(TerminalScreen, InsertModeLeftByALaunchedProgramDoesNotPushTheEdits) {
  for (const bool bce : {true, false}) {
    SCOPED_TRACE(bce ? "bce" : "no bce");
    TerminalScreen screen({80, 25}, Traits(ColourDepth::Palette256, bce));
    VtermScreen vterm(25, 80);
    if (!bce) vterm.eraseInDefaultBackground();
    DrawMenu(screen);
    vterm.feed(screen.update());
    vterm.feed(screen.handOver({18, 37}));
    vterm.feed("\x1b[4hchild");
    screen.forgetDisplay();
    DrawMenu(screen);
    vterm.feed(screen.update());
    ExpectShowsCells(vterm, screen);
    // The answer "193" typed as 1, 2, 3, two steps left and 9 over the 2.
    Console console{screen, 18};
    console.write("123", 0x01, 37);
    screen.placeCursor({18, 40});
    vterm.feed(screen.update());
    console.write("9", 0x01, 38);
    screen.placeCursor({18, 39});
    vterm.feed(screen.update());
    ExpectShowsCells(vterm, screen);
  }
}

TEST(TerminalScreen, HandOverAndRestoreGiveTheTerminalBack) {
  TerminalScreen screen({80, 25}, Traits(ColourDepth::Sixteen));
  VtermScreen vterm(25, 80);
  DrawMenu(screen);
  screen.showCursor(CursorShape::Overwrite);
  vterm.feed(screen.update());
  EXPECT_EQ(vterm.cursorShape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
  screen.hideCursor();
  vterm.feed(screen.update());
  EXPECT_FALSE(vterm.cursorVisible());

  // The child gets the terminal's own shape, not the menu's underline.
  const std::string handOver = screen.handOver({18, 39});
  vterm.feed(handOver);
  EXPECT_TRUE(vterm.cursorVisible());
  EXPECT_EQ(vterm.cursorShape(), VTERM_PROP_CURSORSHAPE_BLOCK);
  EXPECT_NE(handOver.find("\x1b[0 q"), std::string::npos);
  EXPECT_EQ(vterm.cursorRow(), 18);
  EXPECT_EQ(vterm.cursorColumn(), 39);
  EXPECT_NE(handOver.find("\x1b[r"), std::string::npos);
  // A launched program finds autowrap on and the colours reset.
  vterm.feed("\x1b[20;1H" + std::string(81, 'w'));
  EXPECT_EQ(vterm.rowText(21), "w");
  EXPECT_TRUE(vterm.cell(21, 1).foreground.isDefault);
  EXPECT_TRUE(vterm.cell(21, 1).background.isDefault);

  screen.forgetDisplay();
  DrawFarewell(screen);
  vterm.feed(screen.update());
  const std::string restore = screen.restore({14, 1});
  vterm.feed(restore);
  ExpectShowsCells(vterm, screen);
  EXPECT_TRUE(vterm.cursorVisible());
  EXPECT_EQ(vterm.cursorRow(), 14);
  EXPECT_EQ(vterm.cursorColumn(), 1);
  EXPECT_NE(restore.find("\x1b[0 q"), std::string::npos);
  EXPECT_NE(restore.find("\x1b[?7h"), std::string::npos);
  EXPECT_NE(restore.find("\x1b[0m"), std::string::npos);
  EXPECT_EQ(restore.find("\x1b[?1049"), std::string::npos);
  vterm.feed("$ ");
  EXPECT_TRUE(vterm.cell(14, 1).background.isDefault);
}

// The entry's own reset (xterm's Se is a steady block) at the hand-over and
// the end alike; after the child the menu's shape is sent again.
TEST(TerminalScreen, GivesTheEntrysDefaultShapeAndTakesItsOwnAgain) {
  TerminalTraits traits = Traits(ColourDepth::Palette256);
  traits.cursorShapeReset = ShortSequence("\x1b[2 q");
  TerminalScreen screen({80, 25}, traits);
  DrawMenu(screen);
  screen.showCursor(CursorShape::Overwrite);
  EXPECT_NE(screen.update().find("\x1b[3 q"), std::string::npos);

  const std::string handOver = screen.handOver({18, 39});
  EXPECT_NE(handOver.find("\x1b[2 q"), std::string::npos) << handOver;
  EXPECT_EQ(handOver.find("\x1b[0 q"), std::string::npos);
  screen.forgetDisplay();
  DrawMenu(screen);
  screen.showCursor(CursorShape::Overwrite);
  EXPECT_NE(screen.update().find("\x1b[3 q"), std::string::npos);

  const std::string restore = screen.restore({14, 1});
  EXPECT_NE(restore.find("\x1b[2 q"), std::string::npos) << restore;
}

TEST(TerminalScreen, SetsNoCursorShapeWhereTheTerminalHasNone) {
  TerminalTraits traits = Traits(ColourDepth::Eight);
  traits.cursorShapes = false;
  TerminalScreen screen({80, 25}, traits);
  DrawMenu(screen);
  screen.showCursor(CursorShape::Insert);
  std::string out = screen.update();
  out += screen.handOver({18, 37});
  screen.forgetDisplay();
  out += screen.restore({14, 1});
  EXPECT_EQ(out.find(" q"), std::string::npos);
}

constexpr std::string_view kReport =
    "Illegal function call in module TDWARDEN at address 0000:0000\r\n"
    "Hit any key to return to system";

TEST(TerminalScreen, KeepsTheCursorBehindOutputWrittenPastTheScreen) {
  TerminalScreen screen({80, 25}, Traits(ColourDepth::Palette256));
  VtermScreen vterm(25, 80);
  DrawMenu(screen);
  vterm.feed(screen.update());
  screen.placeCursor({20, 1});
  vterm.feed(screen.prepareForeignOutput());
  vterm.feed(kReport);
  screen.noteForeignOutput(kReport);
  EXPECT_EQ(vterm.rowText(20).substr(0, 21), "Illegal function call");

  // Waiting for the key, and at the end, the cursor stays behind the text.
  screen.showCursor(CursorShape::Overwrite);
  std::string out = screen.update();
  vterm.feed(out);
  EXPECT_EQ(TextBytes(out), "");
  EXPECT_EQ(vterm.cursorRow(), 21);
  EXPECT_EQ(vterm.cursorColumn(), 32);
  vterm.feed(screen.restore({20, 1}));
  EXPECT_EQ(vterm.cursorRow(), 21);
  EXPECT_EQ(vterm.cursorColumn(), 32);
  EXPECT_EQ(vterm.rowText(21), "Hit any key to return to system");
  ExpectShowsCells(vterm, screen, 1, 18);
}

// The report reaches the terminal one byte per write: only the first needs
// the display brought up to date and autowrap switched on.
TEST(TerminalScreen, OutputWrittenAByteAtATimeSendsNothingBetweenTheBytes) {
  TerminalScreen screen({80, 25}, Traits(ColourDepth::Palette256));
  VtermScreen vterm(25, 80);
  DrawMenu(screen);
  vterm.feed(screen.update());
  screen.placeCursor({20, 1});
  std::string between;
  for (std::size_t i = 0; i < kReport.size(); ++i) {
    const std::string before = screen.prepareForeignOutput();
    if (i == 0)
      EXPECT_NE(before.find("\x1b[?7h"), std::string::npos);
    else
      between += before;
    vterm.feed(before);
    vterm.feed(kReport.substr(i, 1));
    screen.noteForeignOutput(kReport.substr(i, 1));
  }
  EXPECT_EQ(between, "");
  EXPECT_EQ(vterm.rowText(21), "Hit any key to return to system");
  ExpectShowsCells(vterm, screen, 1, 18);
}

TEST(TerminalScreen, ForeignOutputThatScrollsTheTerminalIsNeverPaintedOver) {
  TerminalScreen screen({80, 25}, Traits(ColourDepth::Direct));
  VtermScreen vterm(25, 80);
  DrawMenu(screen);
  vterm.feed(screen.update());
  screen.placeCursor({25, 1});
  vterm.feed(screen.prepareForeignOutput());
  const std::string report = std::string(kReport) + "\r\n";
  vterm.feed(report);
  screen.noteForeignOutput(report);
  ASSERT_EQ(vterm.scrolledOff(), 2);
  const std::string out = screen.update() + screen.restore({25, 1});
  vterm.feed(out);
  EXPECT_EQ(TextBytes(out), "");
  EXPECT_EQ(vterm.rowText(2), kMenuTitle);
  EXPECT_EQ(vterm.rowText(23).substr(0, 7), "Illegal");
  EXPECT_EQ(vterm.rowText(24), "Hit any key to return to system");
  EXPECT_EQ(vterm.cursorRow(), 25);
  EXPECT_EQ(vterm.cursorColumn(), 1);
}

TEST(TerminalScreen, IgnoresCellsOutsideTheScreen) {
  TerminalScreen screen({80, 25}, Traits(ColourDepth::Sixteen));
  const std::uint8_t text[] = {'a', 'b', 'c'};
  screen.writeCells({1, 79}, text, 3, 0x07);
  screen.writeCells({1, 81}, text, 3, 0x07);
  screen.writeCells({25, 90}, text, 3, 0x07);
  screen.writeCells({26, 1}, text, 3, 0x07);
  screen.writeCells({0, 1}, text, 3, 0x07);
  screen.blankCells({24, 70}, {30, 90}, 0x17);
  EXPECT_EQ(screen.cell({1, 80}), (Cell{'b', 0x07}));
  EXPECT_EQ(screen.cell({2, 1}), Cell{});
  EXPECT_EQ(screen.cell({25, 80}), (Cell{0x20, 0x17}));
}

TEST(TerminalScreen, SoundsEachBellOnce) {
  TerminalScreen screen({80, 25}, Traits(ColourDepth::Sixteen));
  VtermScreen vterm(25, 80);
  screen.soundBell();
  screen.soundBell();
  vterm.feed(screen.update());
  vterm.feed(screen.update());
  EXPECT_EQ(vterm.bells(), 2);
}

TEST(TerminalScreen, ANewSizeIsRepaintedByTheNextClearScreen) {
  TerminalScreen screen({80, 25}, Traits(ColourDepth::Sixteen, true));
  VtermScreen vterm(30, 100);
  DrawMenu(screen);
  vterm.feed(screen.update());
  screen.resize({100, 30});
  vterm.feed("\x1b[30;1Hresized by the user");
  std::string out = screen.update();
  vterm.feed(out);
  EXPECT_EQ(TextBytes(out), "");
  EXPECT_EQ(vterm.rowText(30), "resized by the user");
  DrawMenu(screen);
  vterm.feed(screen.update());
  ExpectShowsCells(vterm, screen);
  EXPECT_EQ(vterm.scrolledOff(), 0);
}

// What a terminal may show after its window changed size: anything, here a
// red R in every cell, which a repaint must leave nowhere.
std::string Garbled(ScreenSize size) {
  std::string rows = "\x1b[H\x1b[41m";
  for (int row = 1; row <= size.height; ++row) {
    rows += "\x1b[" + std::to_string(row) + "H";
    rows += std::string(static_cast<std::size_t>(size.width), 'R');
  }
  return rows + "\x1b[0m";
}

// A window resized while the menu waits is repainted at once from the cells
// the program holds: cut off where the window is smaller, blank beyond them
// in the last clear screen's colours where it is larger, whatever the
// terminal made of its rows meanwhile; a scroll meanwhile is shown where
// its rows now stand. The console takes the new size at its next clear
// screen, and a menu that looks the same there sends almost nothing.
TEST(TerminalScreen, ShowsAResizedWindowAtOnceFromTheCells) {
  struct Case {
    ScreenSize to;
    bool samePicture;  // the menu drawn at the new size looks as before
  };
  const Case cases[] = {
      {{60, 20}, true}, {{120, 40}, true}, {{80, 25}, true}, {{40, 30}, false}};
  for (const Case& c : cases) {
    for (ColourDepth depth : {ColourDepth::Palette256, ColourDepth::None}) {
      for (bool bce : {false, true}) {
        SCOPED_TRACE(std::to_string(c.to.width) + "x" +
                     std::to_string(c.to.height) + ", " + DepthName(depth) +
                     " colours" + (bce ? ", bce" : ""));
        // A clear screen in blue, so that its blanks beyond the cells show.
        TerminalScreen screen({80, 25}, Traits(depth, bce));
        DrawMenu(screen, 0x1E);
        AskForAnswer(screen);
        (void)screen.update();
        VtermScreen vterm(c.to.height, c.to.width);
        vterm.feed(Garbled(c.to));
        screen.displayResized(c.to);
        vterm.feed(screen.update());
        ExpectShowsClipped(vterm, screen, 0x1E);
        EXPECT_EQ(vterm.cursorRow(), std::min(18, c.to.height));
        EXPECT_EQ(vterm.cursorColumn(), std::min(39, c.to.width));
        EXPECT_EQ(vterm.scrolledOff(), 0);

        screen.resize(c.to);
        DrawMenu(screen, 0x1E);
        AskForAnswer(screen);
        const std::string out = screen.update();
        vterm.feed(out);
        ExpectShowsCells(vterm, screen);
        if (c.samePicture) {
          EXPECT_EQ(TextBytes(out), "");
        }

        // Back to 80x25, where the console still has the new size.
        VtermScreen back(25, 80);
        back.feed(Garbled({80, 25}));
        screen.displayResized({80, 25});
        const int bottom = c.to.height - 1;
        screen.scrollRowsUp(1, bottom, 0x1E);
        Console{screen, bottom}.write("Redo from start", 0x11);
        back.feed(screen.update());
        ExpectShowsClipped(back, screen, 0x1E);
        // Only rows that stand where the cells' rows do may scroll there.
        EXPECT_LE(back.scrolledOff(), (c.to == ScreenSize{80, 25}) ? 1 : 0);
        if (HasFailure()) return;
      }
    }
  }
}

// Before the program has drawn, the shell's screen is not the program's to
// paint over: a resize then only makes the next draw start afresh.
TEST(TerminalScreen, AResizeBeforeTheFirstDrawPaintsNothing) {
  TerminalScreen screen({80, 25}, Traits(ColourDepth::Sixteen, true));
  VtermScreen vterm(30, 100);
  vterm.feed("$ tdwarden");
  screen.displayResized({100, 30});
  const std::string out = screen.update();
  vterm.feed(out);
  EXPECT_EQ(TextBytes(out), "");
  EXPECT_EQ(vterm.rowText(1), "$ tdwarden");
  screen.resize({100, 30});
  DrawMenu(screen);
  vterm.feed(screen.update());
  ExpectShowsCells(vterm, screen);
}

// The control sequences of a stream, each from its CSI to its final byte.
std::vector<std::string> ControlSequences(std::string_view out) {
  std::vector<std::string> found;
  for (std::size_t i = 0; i + 1 < out.size(); ++i) {
    if (out[i] != '\x1b' || out[i + 1] != '[') continue;
    std::size_t end = i + 2;
    while (end < out.size() && (out[end] < 0x40 || out[end] > 0x7E)) ++end;
    found.emplace_back(out.substr(i + 2, end - i - 1));
    i = end;
  }
  return found;
}

// A terminal without colours (vt100, or NO_COLOR) gets no colour parameter;
// bright is bold and blinking blink only where it has them, and a cursor it
// cannot hide is never hidden.
TEST(TerminalScreen, AColourlessTerminalGetsOnlyWhatItHas) {
  struct Case {
    const char* name;
    bool bold, blink, visibility;
  };
  const Case cases[] = {
      {"vt100", true, true, false},
      {"NO_COLOR on xterm", true, true, true},
      {"vt52", false, false, false},
      {"blink only", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalTraits traits = Traits(ColourDepth::None);
    traits.bold = c.bold;
    traits.blink = c.blink;
    traits.cursorVisibility = c.visibility;
    TerminalScreen screen({80, 25}, traits);
    VtermScreen vterm(25, 80);
    std::string out;
    DrawMenu(screen);
    const std::uint8_t text[] = {'A', 'B'};
    screen.writeCells({20, 1}, text, 1, 0x8E);  // blinking bright yellow
    screen.writeCells({20, 2}, text + 1, 1, 0x17);
    out += screen.update();
    vterm.feed(out);
    EXPECT_EQ(vterm.cell(20, 1).bold, c.bold);
    EXPECT_EQ(vterm.cell(20, 1).blink, c.blink);
    EXPECT_FALSE(vterm.cell(20, 2).bold || vterm.cell(20, 2).blink);
    EXPECT_TRUE(vterm.cell(20, 2).background.isDefault);
    DrawFarewell(screen);
    out += screen.update();
    out += screen.handOver({20, 1});
    screen.forgetDisplay();
    DrawMenu(screen);
    out += screen.update();
    out += screen.restore({19, 1});

    std::set<std::string> allowed = {"0", ""};
    // Not 22 or 25: ending one takes a reset on such terminals.
    if (c.bold) allowed.insert("1");
    if (c.blink) allowed.insert("5");
    for (const std::string& sequence : ControlSequences(out)) {
      if (sequence.starts_with("?25")) {
        EXPECT_TRUE(c.visibility) << sequence;
      }
      if (!sequence.ends_with('m')) continue;
      std::istringstream parameters(sequence.substr(0, sequence.size() - 1));
      for (std::string p; std::getline(parameters, p, ';');)
        EXPECT_TRUE(allowed.contains(p)) << "CSI " << sequence;
    }
    if (HasFailure()) return;
  }
}

// Random edits anywhere on the screen (the first and last rows and columns
// included), each brought up to date at once: whatever moves, gap rewrites,
// erases and colour changes the renderer picks, the terminal must show the
// program's cells and put the cursor where it stands, on a cell in its own
// colours.
void ExpectCursorOnItsCell(const VtermScreen& vterm,
                           const TerminalScreen& screen, ScreenPosition at) {
  const std::string where = "cursor at row " + std::to_string(at.row) +
                            ", column " + std::to_string(at.column);
  EXPECT_EQ(vterm.cursorRow(), at.row) << where;
  EXPECT_EQ(vterm.cursorColumn(), at.column) << where;
  const Cell want = screen.cell(at);
  const ShownCell got = vterm.cell(at.row, at.column);
  const ColourDepth depth = screen.traits().colours;
  ExpectColour(got.foreground, want.attribute & 0x0F, depth, where);
  const bool brightAsBold =
      depth == ColourDepth::Eight || depth == ColourDepth::None;
  EXPECT_EQ(got.bold, brightAsBold && (want.attribute & 0x08) != 0) << where;
  EXPECT_EQ(got.blink, (want.attribute & 0x80) != 0) << where;
}

TEST(TerminalScreen, RandomEditsShowExactlyAtEveryDepth) {
  // Few attributes and mostly blanks, so that runs, look-alike blanks and
  // gaps worth rewriting come up often.
  const std::uint8_t attributes[] = {0x0E, 0x01, 0x8F, 0x07, 0x1F, 0x0E};
  const std::uint8_t characters[] = {' ', ' ', ' ',  0x00, 0xFF,
                                     'a', '7', 0xB0, 0xDB};
  for (const ScreenCase& c : AllScreenCases()) {
    SCOPED_TRACE(CaseName(c));
    const ScreenSize size{80, c.height};
    TerminalScreen screen(size, Traits(c.depth, c.bce));
    VtermScreen vterm(size.height, size.width);
    std::mt19937 random(static_cast<unsigned>(c.height * 7 + c.bce));
    const auto pick = [&random](int from, int to) {
      return std::uniform_int_distribution<int>(from, to)(random);
    };
    // Rows and columns at the edges are picked as often as all the others.
    const auto position = [&](int last) {
      switch (pick(0, 3)) {
        case 0:
          return 1;
        case 1:
          return last;
        default:
          return pick(1, last);
      }
    };
    DrawMenu(screen);
    ScreenPosition cursor{18, 37};
    bool cursorShown = true;
    vterm.feed(screen.update());
    for (int step = 0; step < 250; ++step) {
      const std::uint8_t attribute = attributes[pick(0, 5)];
      const int row = position(size.height);
      const int column = position(size.width);
      switch (pick(0, 5)) {
        case 0:
        case 1: {
          std::vector<std::uint8_t> text(static_cast<std::size_t>(pick(1, 12)));
          for (std::uint8_t& character : text)
            character = characters[pick(0, 8)];
          screen.writeCells({row, column}, text.data(), text.size(), attribute);
          break;
        }
        case 2:
          screen.blankCells({row, column},
                            {pick(row, size.height), pick(column, size.width)},
                            attribute);
          break;
        case 3:
          if (pick(0, 3) == 0) {
            screen.scrollRowsUp(1, size.height - 1, attribute);
          } else {
            cursorShown = !cursorShown;
          }
          break;
        default:
          cursor = {row, column};
          break;
      }
      screen.placeCursor(cursor);
      if (cursorShown) {
        screen.showCursor(CursorShape::Overwrite);
      } else {
        screen.hideCursor();
      }
      vterm.feed(screen.update());
      SCOPED_TRACE("step " + std::to_string(step));
      ExpectShowsCells(vterm, screen);
      EXPECT_EQ(vterm.cursorVisible(), cursorShown);
      if (cursorShown) ExpectCursorOnItsCell(vterm, screen, cursor);
      if (HasFailure()) return;
    }
  }
}

// The same while the window changes size under the program, now and then
// taken over by the console as its next clear screen would: what the
// terminal shows is always the cells, cut off at its edge or with blanks in
// the last clear's colours beyond them, whatever it showed before.
TEST(TerminalScreen, RandomEditsShowExactlyWhileTheWindowChangesSize) {
  const std::uint8_t attributes[] = {0x0E, 0x1F, 0x4E, 0x8F};
  const std::uint8_t characters[] = {' ', ' ', 'a', 0xDB};
  const ScreenSize sizes[] = {
      {60, 20}, {80, 25}, {100, 30}, {40, 30}, {81, 24}};
  for (ColourDepth depth :
       {ColourDepth::Palette256, ColourDepth::Eight, ColourDepth::None}) {
    for (bool bce : {false, true}) {
      SCOPED_TRACE(DepthName(depth) + (bce ? ", bce" : ""));
      TerminalScreen screen({80, 25}, Traits(depth, bce));
      auto vterm = std::make_unique<VtermScreen>(25, 80);
      std::mt19937 random(static_cast<unsigned>(depth) * 2 + bce);
      const auto pick = [&random](int from, int to) {
        return std::uniform_int_distribution<int>(from, to)(random);
      };
      std::uint8_t margin = 0x0E;
      DrawMenu(screen);
      ScreenPosition cursor{18, 37};
      vterm->feed(screen.update());
      for (int step = 0; step < 120; ++step) {
        const ScreenSize size = screen.size();
        const std::uint8_t attribute = attributes[pick(0, 3)];
        const int row = pick(1, size.height);
        const int column = pick(1, size.width);
        switch (pick(0, 6)) {
          case 0:
          case 1: {
            std::vector<std::uint8_t> text(
                static_cast<std::size_t>(pick(1, 12)));
            for (std::uint8_t& character : text)
              character = characters[pick(0, 3)];
            screen.writeCells({row, column}, text.data(), text.size(),
                              attribute);
            break;
          }
          case 2:
            if (pick(0, 2) == 0) {  // the console's clear screen
              Console{screen}.clear(attribute);
              margin = attribute;
            } else {
              screen.blankCells(
                  {row, column},
                  {pick(row, size.height), pick(column, size.width)},
                  attribute);
            }
            break;
          case 3:
            screen.scrollRowsUp(1, size.height - 1, attribute);
            break;
          case 4: {
            const ScreenSize window = sizes[pick(0, 4)];
            vterm = std::make_unique<VtermScreen>(window.height, window.width);
            vterm->feed(Garbled(window));
            screen.displayResized(window);
            break;
          }
          case 5:
            screen.resize(screen.displaySize());
            break;
          default:
            cursor = {row, column};
            break;
        }
        cursor = {std::min(cursor.row, screen.size().height),
                  std::min(cursor.column, screen.size().width)};
        screen.placeCursor(cursor);
        screen.showCursor(CursorShape::Overwrite);
        vterm->feed(screen.update());
        SCOPED_TRACE("step " + std::to_string(step));
        ExpectShowsClipped(*vterm, screen, margin);
        ExpectCursorOnItsCell(*vterm, screen,
                              {std::min(cursor.row, vterm->rows()),
                               std::min(cursor.column, vterm->columns())});
        if (HasFailure()) return;
      }
    }
  }
}

}  // namespace
