// An independent terminal emulator (libvterm) for tests: feed it the bytes a
// program sends to its terminal and read back the cells, colours, blinking,
// cursor and bells it shows, and what it answers (cursor reports, device
// attributes).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

struct ShownColour {
  bool isDefault = false;  // the terminal's default foreground/background
  bool indexed = false;    // a palette index (0-255) rather than RGB
  int index = -1;
  std::uint8_t red = 0, green = 0, blue = 0;  // always filled in
  friend bool operator==(const ShownColour&, const ShownColour&) = default;
};

struct ShownCell {
  std::u32string text;  // the code points in the cell; empty for an erased one
  ShownColour foreground, background;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool underline = false;
};

class VtermScreen {
 public:
  VtermScreen(int rows, int columns);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void feed(std::string_view bytes);
  // From now on, erase as a terminal without background-colour erase does
  // (screen's, tmux's entries): erased and scrolled-in cells take the
  // default background, not the pen's. libvterm itself always erases in
  // the pen's.
  void eraseInDefaultBackground();

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  // Rows and columns from 1.
  ShownCell cell(int row, int column) const;
  // The row as UTF-8, erased cells as blanks, trailing blanks dropped.
  std::string rowText(int row) const;
  int cursorRow() const;
  int cursorColumn() const;
  bool cursorVisible() const { return cursorVisible_; }
  int cursorShape() const { return cursorShape_; }  // VTERM_PROP_CURSORSHAPE_*
  // Whether a paste would come bracketed (mode 2004 on).
  bool bracketedPaste() const;
  int bells() const { return bells_; }
  // Rows that scrolled off the top of the screen since the start.
  int scrolledOff() const { return scrolledOff_; }
  // What the emulator answered to queries, as it would send it back.
  std::string takeAnswers();

 private:
  static int onSetTermProp(int prop, void* value, void* self);
  void feedWithoutColourErase(std::string_view bytes);
  void feedErasing(std::string_view sequence);
  int rows_, columns_;
  VTerm* vt_;
  VTermScreen* screen_;
  bool cursorVisible_ = true;
  int cursorShape_ = 1;
  int bells_ = 0;
  int scrolledOff_ = 0;
  // Also what the emulator would send for a paste, which bracketedPaste()
  // asks it for and takes back.
  mutable std::string answers_;
  bool defaultErase_ = false;
  // A control sequence cut off at the end of the last feed.
  std::string pending_;
};

std::string Utf8(std::u32string_view text);
