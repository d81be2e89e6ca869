// The program's text screen: the current colours, the cursor, and the rules
// for writing, wrapping, scrolling, control bytes and redirected output. The
// only part of the program that writes the screen's cells.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

#include "platform/platform.h"
#include "services/error_code.h"

class Lifecycle;

// The current colour pair and the attribute byte it gives every cell written
// or blanked: bits 0-3 foreground mod 16, 4-6 background mod 8, 7 blinking
// (foreground 16 or more).
struct TextAttribute {
  int foreground = 7;
  int background = 0;
  constexpr std::uint8_t byte() const {
    return static_cast<std::uint8_t>((foreground & 0x0F) |
                                     ((background & 0x07) << 4) |
                                     (foreground >= 16 ? 0x80 : 0));
  }
  friend constexpr bool operator==(TextAttribute, TextAttribute) = default;
};

// A colour argument that the caller leaves out.
inline constexpr std::int32_t kLeftOut =
    std::numeric_limits<std::int32_t>::min();

class Console {
 public:
  Console(Platform& platform, Lifecycle& lifecycle);

  void setUp();
  void restore();

  // Raises error 5 before any change when a value is out of range or none
  // is given.
  void setColour(CallSite site, std::int32_t foreground,
                 std::int32_t background = kLeftOut,
                 std::int32_t border = kLeftOut);
  void clearScreen();
  void writeText(std::string_view text);  // write text without line end
  void writeLine(std::string_view text);
  void putCharacter(std::uint8_t c);
  void lineEnd();

  void handOverScreen();
  void takeBackScreen();
  // Text went to a standard output that is the display (the error report,
  // the key prompt): the cursor is no longer where the Console put it, and
  // is asked of the display when next needed.
  void cursorMovedElsewhere();

  // What the answer reader needs beyond writing.
  ScreenPosition cursor();
  void moveCursor(ScreenPosition to);
  int screenWidth() const { return size_.width; }
  int screenHeight() const { return size_.height; }
  void showCursor(CursorShape shape);
  void hideCursor();
  void soundBell();
  bool functionKeyLine() const { return functionKeyLine_; }
  void switchFunctionKeyLine() { functionKeyLine_ = !functionKeyLine_; }
  void setOutputRedirected(bool redirected) { outputRedirected_ = redirected; }

  // Whether an operation of the run has touched the screen yet.
  bool touched() const { return touched_; }
  TextAttribute attribute() const { return attribute_; }
  int outputColumn() const { return outputColumn_; }

 private:
  // Whether the Console knows where the cursor stands, and if not, which
  // rule applies once the display has been asked.
  enum class Position : std::uint8_t {
    Known,
    FoundAtSetUp,  // on the last row: scroll once, cursor one row up
    LeftByOthers,  // on the last row: a line end
  };

  void touch() { touched_ = true; }
  void learnPosition();
  ScreenPosition shownPosition() const;
  int textBottom() const;
  void hideWhileWriting();
  void cursorMoved();
  void show(std::uint8_t c);
  void showBlock(std::string_view text);
  void drawFunctionKeyLine();
  void writeRedirected(std::string_view text);
  void putRedirected(std::uint8_t c);
  void advanceOutputColumn(std::uint8_t c);
  void sendLineEnd();
  void screenLineEnd();

  // The control bytes of put character.
  void tab();
  void home();
  void right();
  void left();
  void up();
  void down();

  Platform& platform_;
  Lifecycle& lifecycle_;
  ScreenSize size_;
  TextAttribute attribute_;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  int outputColumn_ = 1;
  bool outputRedirected_ = false;
  bool functionKeyLine_ = false;
  Position position_ = Position::FoundAtSetUp;
  bool touched_ = false;
  bool cursorShown_ = true;  // as the display had it at start
};
