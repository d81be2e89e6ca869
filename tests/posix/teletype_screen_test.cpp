// The glass teletype: the bytes it prints for a clear screen, for the
// answer line's edits, after a launched program and around foreign output,
// and what a terminal shows of them.
#include "platform/posix/teletype_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/vterm_screen.h"

namespace {

constexpr TerminalTraits kDumb = {.colours = ColourDepth::None,
                                  .utf8 = true,
                                  .bold = false,
                                  .blink = false,
                                  .cursorVisibility = false,
                                  .cursorAddressing = false};

// The console's operations as the program uses them.
struct Console {
  TeletypeScreen& screen;

  void clear() { screen.blankCells({1, 1}, {24, 80}, 0x0E); }
  void write(int row, int column, std::string_view text) {
    screen.writeCells({row, column},
                      reinterpret_cast<const std::uint8_t*>(text.data()),
                      text.size(), 0x0E);
  }
  // The answer line's row from `column` on, as the line editor leaves it.
  void line(int row, int column, std::string_view text, int cursorColumn) {
    screen.blankCells({row, column}, {row, 80}, 0x0E);
    write(row, column, text);
    screen.placeCursor({row, cursorColumn});
  }
};

TEST(TeletypeScreen, PrintsAClearScreenAsLinesDownToTheCursor) {
  TeletypeScreen screen({80, 25}, kDumb);
  Console console{screen};
  console.clear();
  console.write(2, 3, "title");
  console.write(4, 1, "   indented   ");
  console.write(5, 1, "prompt?");
  console.write(12, 1, "below the cursor");
  screen.placeCursor({5, 9});
  EXPECT_EQ(screen.update(), "\r\n  title\r\n\r\n   indented\r\nprompt? ");
  EXPECT_EQ(screen.update(), "") << "nothing changed";

  // A clear screen with the head inside a line starts on the next one.
  console.clear();
  console.write(1, 1, "again");
  screen.placeCursor({2, 1});
  EXPECT_EQ(screen.update(), "\r\nagain\r\n");
  // Right behind a line end, none is added.
  console.clear();
  screen.placeCursor({1, 3});
  EXPECT_EQ(screen.update(), "  ");
}

TEST(TeletypeScreen, EchoesTheAnswerLineAsItIsEdited) {
  struct Step {
    const char* name;
    const char* line;  // the row from column 3 on
    int cursor;
    const char* printed;
  };
  const Step steps[] = {
      {"typed", "1", 4, "1"},
      {"typed again", "12", 5, "2"},
      {"cursor left", "12", 4, "\b"},
      {"inserted", "1x2", 5, "x2\b"},
      {"home", "1x2", 3, "\b\b"},
      {"end: moved right by printing again", "1x2", 6, "1x2"},
      {"backspace at the end", "1x", 5, "\b \b"},
      {"deleted in the middle", "x", 3, "\b\bx \b\b"},
      {"the line emptied", "", 3, " \b"},
      {"overwritten from the start", "abc", 6, "abc"},
  };
  TeletypeScreen screen({80, 25}, kDumb);
  Console console{screen};
  VtermScreen vterm(25, 80);
  console.clear();
  console.write(1, 1, "?");
  screen.placeCursor({1, 3});
  vterm.feed(screen.update());
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    console.line(1, 3, step.line, step.cursor);
    const std::string out = screen.update();
    EXPECT_EQ(out, step.printed);
    vterm.feed(out);
    std::string shown = "? " + std::string(step.line);
    shown.erase(shown.find_last_not_of(' ') + 1);
    EXPECT_EQ(vterm.rowText(1), shown);
    EXPECT_EQ(vterm.cursorColumn(), step.cursor);
  }
  // Enter: the line ends where the head stands.
  screen.placeCursor({2, 1});
  EXPECT_EQ(screen.update(), "\r\n");
}

TEST(TeletypeScreen, FollowsTheCursorDownAndStartsAfreshWhereItCannotGo) {
  TeletypeScreen screen({80, 25}, kDumb);
  Console console{screen};
  console.clear();
  screen.placeCursor({3, 1});
  EXPECT_EQ(screen.update(), "\r\n\r\n");
  // Rows left behind are printed as they stand, the cursor's up to it.
  console.write(3, 1, "announced");
  console.write(5, 1, "next");
  screen.placeCursor({5, 3});
  EXPECT_EQ(screen.update(), "announced\r\n\r\nnext\b\b");
  // Up: on a fresh line, the cursor's row again.
  screen.placeCursor({3, 4});
  EXPECT_EQ(screen.update(), "\r\nannounced\b\b\b\b\b\b");
  // After a launched program the head is somewhere of the child's.
  EXPECT_EQ(screen.handOver({6, 1}), "\r\n\r\nnext\r\n");
  screen.forgetDisplay();
  console.write(6, 1, "after");
  screen.placeCursor({6, 6});
  EXPECT_EQ(screen.update(), "\r\nafter");
  // A scroll moves the head's row up with the text.
  screen.scrollRowsUp(1, 24, 0x07);
  console.write(6, 1, "x");
  screen.placeCursor({6, 2});
  EXPECT_EQ(screen.update(), "\r\nx");
}

TEST(TeletypeScreen, SendsOnlyPrintableTextLineEndsBackspacesAndBells) {
  for (const bool utf8 : {true, false}) {
    SCOPED_TRACE(utf8 ? "UTF-8" : "ASCII");
    TerminalTraits traits = kDumb;
    traits.utf8 = utf8;
    TeletypeScreen screen({80, 25}, traits);
    Console console{screen};
    console.clear();
    for (int c = 0; c < 256; ++c) {
      const auto character = static_cast<std::uint8_t>(c);
      screen.writeCells({1 + c / 64, 1 + c % 64}, &character, 1,
                        static_cast<std::uint8_t>(c));
    }
    screen.placeCursor({5, 1});
    screen.soundBell();
    std::string out = screen.update();
    screen.showCursor(CursorShape::Insert);
    out += screen.restore({5, 1});
    EXPECT_EQ(out.find('\a'), 0u) << "the bell";
    for (const char c : out.substr(1)) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte == '\r' || byte == '\n') continue;
      EXPECT_GE(byte, 0x20);
      EXPECT_NE(byte, 0x7F);
      if (!utf8) {
        EXPECT_LT(byte, 0x7F);
      }
    }
    if (utf8) {
      EXPECT_NE(out.find("\u263A"), std::string::npos) << "0x01 as its glyph";
    }
  }
}

// The error report goes past the screen; the end must not print over it.
TEST(TeletypeScreen, LeavesForeignOutputStanding) {
  TeletypeScreen screen({80, 25}, kDumb);
  Console console{screen};
  console.clear();
  console.write(1, 1, "? 2");
  screen.placeCursor({1, 4});
  EXPECT_EQ(screen.update(), "? 2");
  screen.placeCursor({2, 1});
  EXPECT_EQ(screen.prepareForeignOutput(), "\r\n");
  screen.noteForeignOutput("\r\nIllegal function call\r\n");
  EXPECT_EQ(screen.restore({2, 1}), "");
  // Cells written afterwards are printed from where the report left off.
  console.write(4, 1, "more");
  screen.placeCursor({4, 5});
  EXPECT_EQ(screen.update(), "more");
}

// After a stop the shell has printed its own lines: the cursor's row is
// printed again on a line of its own, whatever foreign output came before.
TEST(TeletypeScreen, ARepaintPrintsTheCursorsRowAgainOnANewLine) {
  TeletypeScreen screen({80, 25}, kDumb);
  Console console{screen};
  console.clear();
  console.line(18, 1, "  Make A Selection? 12", 23);
  screen.placeCursor({18, 21});
  screen.update();
  screen.prepareForeignOutput();
  screen.noteForeignOutput("report\r\n");
  EXPECT_EQ(screen.update(), "") << "foreign output stands";
  screen.repaint();
  EXPECT_EQ(screen.update(), "\r\n  Make A Selection? 12\b\b");
  EXPECT_EQ(screen.update(), "");
}

}  // namespace
