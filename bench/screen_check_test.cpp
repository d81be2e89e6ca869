// The screen check against pictures painted cell by cell into libvterm,
// on the terminals the bench measures: what must be shown passes, and
// every kind of fault it must catch is caught.
#include "screen_check.h"

#include <gtest/gtest.h>

#include "menu_picture.h"

namespace {

std::string Colour(const FloorColour& colour, bool foreground) {
  const std::string base = foreground ? "3" : "4";
  switch (colour.kind) {
    case FloorColour::Kind::Default:
      return base + "9";
    case FloorColour::Kind::Indexed:
      return base + "8;5;" + std::to_string(colour.value);
    case FloorColour::Kind::Rgb:
      return base + "8;2;" + std::to_string(colour.value >> 16) + ";" +
             std::to_string((colour.value >> 8) & 0xFF) + ";" +
             std::to_string(colour.value & 0xFF);
  }
  return "";
}

std::string Glyph(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// Every cell written after its own full SGR, with autowrap off; then the
// cursor placed, shown, in its overwrite shape, and bracketed paste on.
// `erase` erases the screen in the blanks' pen instead of writing the
// blanks.
std::string Paint(const Picture& picture, bool erase) {
  std::string out = "\x1b[?7l";
  if (erase) {
    out +=
        "\x1b[0;" + Colour(picture.at(1, 1).pen.background, false) + "m\x1b[2J";
  }
  for (int row = 1; row <= picture.rows; ++row) {
    out += "\x1b[" + std::to_string(row) + ";1H";
    for (int column = 1; column <= picture.columns; ++column) {
      const PictureCell& cell = picture.at(row, column);
      if (erase && cell.blank()) {
        out += "\x1b[C";
        continue;
      }
      out += "\x1b[0;" + Colour(cell.pen.foreground, true) + ";" +
             Colour(cell.pen.background, false) + (cell.pen.bold ? ";1" : "") +
             (cell.pen.blink ? ";5" : "") + "m" + Glyph(cell.glyph);
    }
  }
  return out + "\x1b[" + std::to_string(picture.cursorRow) + ";" +
         std::to_string(picture.cursorColumn) + "H\x1b[?25h\x1b[3 q\x1b[?2004h";
}

struct Shown {
  explicit Shown(const std::string& term, int rows = 25, int columns = 80)
      : forms(FormsOf(term)),
        picture(MenuPicture(rows, columns, forms)),
        screen(rows, columns) {
    if (!forms.backgroundColourErase) screen.eraseInDefaultBackground();
  }
  TerminalForms forms;
  Picture picture;
  VtermScreen screen;
  std::string differences() const {
    return ScreenDifferences(screen, picture, forms);
  }
};

TEST(ScreenCheck, TheMenuPaintedCellByCellPassesOnEveryTerminal) {
  for (const char* term : {"xterm-256color", "linux", "rxvt-unicode-256color",
                           "tmux-256color", "screen-256color", "vt100"}) {
    Shown shown(term);
    shown.screen.feed(Paint(shown.picture, false));
    EXPECT_EQ(shown.differences(), "") << term;
  }
}

TEST(ScreenCheck, ThePicturesColoursAreTheTerminals) {
  const struct {
    const char* term;
    int row, column;
    FloorPen pen;
  } cases[] = {
      // The title: PC yellow, the nearest of 256 (255,255,95); bold on 8.
      {"xterm-256color",
       4,
       28,
       {{FloorColour::Kind::Indexed, 227}, {FloorColour::Kind::Indexed, 16}}},
      {"linux",
       4,
       28,
       {{FloorColour::Kind::Indexed, 3},
        {FloorColour::Kind::Indexed, 0},
        true}},
      {"vt100", 4, 28, {{}, {}, true}},
      // The credit line blinks in bright white.
      {"xterm-256color",
       7,
       18,
       {{FloorColour::Kind::Indexed, 231},
        {FloorColour::Kind::Indexed, 16},
        false,
        true}},
      {"vt100", 7, 18, {{}, {}, true, true}},
      // The prompt's blue, and the blanks' black.
      {"tmux-256color",
       18,
       3,
       {{FloorColour::Kind::Indexed, 19}, {FloorColour::Kind::Indexed, 16}}},
      {"linux",
       18,
       3,
       {{FloorColour::Kind::Indexed, 4}, {FloorColour::Kind::Indexed, 0}}},
  };
  for (const auto& c : cases) {
    const TerminalForms forms = FormsOf(c.term);
    EXPECT_EQ(MenuPicture(25, 80, forms).at(c.row, c.column).pen, c.pen)
        << c.term << " " << c.row << "," << c.column;
  }
}

TEST(ScreenCheck, CatchesWhatADrawCanGetWrong) {
  const struct {
    const char* term;
    const char* what;
    std::string after;  // fed after the painting
  } cases[] = {
      {"xterm-256color", "a glyph", "\x1b[4;28H\x1b[0;38;5;227;48;5;16mX"},
      {"xterm-256color", "a colour", "\x1b[4;28H\x1b[0;38;5;226;48;5;16m-"},
      {"xterm-256color", "a blank's background", "\x1b[1;1H\x1b[0;48;5;17m "},
      {"xterm-256color", "a blank underlined", "\x1b[1;1H\x1b[0;4;48;5;16m "},
      {"xterm-256color", "blinking lost",
       "\x1b[7;18H\x1b[0;38;5;231;48;5;16m-"},
      {"xterm-256color", "the cursor's place", "\x1b[18;40H"},
      {"xterm-256color", "the cursor hidden", "\x1b[?25l"},
      {"xterm-256color", "the cursor's shape", "\x1b[1 q"},
      {"xterm-256color", "bracketed paste off", "\x1b[?2004l"},
      {"linux", "bracketed paste off", "\x1b[?2004l"},
      {"vt100", "colour where there is none", "\x1b[4;28H\x1b[0;1;33m-"},
  };
  for (const auto& c : cases) {
    Shown shown(c.term);
    shown.screen.feed(Paint(shown.picture, false) + c.after);
    if (std::string(c.after).find('H') != std::string::npos &&
        std::string(c.what) != "the cursor's place") {
      shown.screen.feed("\x1b[18;39H");
    }
    EXPECT_NE(shown.differences(), "") << c.term << ": " << c.what;
  }
}

// An erase on a terminal without bce leaves blanks in the default
// background, not the menu's black: a draw that erases there is caught;
// where the entry has bce, or the menu has no colours, it is right.
TEST(ScreenCheck, AnEraseIsRightOnlyWhereTheTerminalErasesInColour) {
  const struct {
    const char* term;
    bool right;
  } cases[] = {{"xterm-256color", true},
               {"linux", true},
               {"vt100", true},
               {"tmux-256color", false},
               {"screen-256color", false}};
  for (const auto& c : cases) {
    Shown shown(c.term);
    shown.screen.feed(Paint(shown.picture, true));
    EXPECT_EQ(shown.differences().empty(), c.right) << c.term;
  }
}

}  // namespace
