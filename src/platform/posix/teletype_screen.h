// The screen of cells on a terminal that cannot place its cursor (TERM=dumb,
// or an entry without cup): a glass teletype, which only prints text, moves
// back with a backspace and begins a line with CR LF.
//
// It is drawn as plain lines: a clear screen prints the screen again from
// its first row down to the cursor, each row as a line without its trailing
// blanks; afterwards the print head follows the cursor down the rows, each
// row left behind printed as it stands; on the head's own row what changed
// is printed over, backspacing to reach it, so the answer line is echoed as
// it is typed. What the program changes above the head cannot be shown and
// waits for the next clear screen. No escape sequence is ever sent.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/posix/cell_grid.h"
#include "platform/posix/screen_renderer.h"

class TeletypeScreen final : public ScreenRenderer {
 public:
  TeletypeScreen(ScreenSize size, TerminalTraits traits);

  ScreenSize size() const override { return cells_.size(); }
  const TerminalTraits& traits() const override { return traits_; }
  Cell cell(ScreenPosition at) const override;

  void writeCells(ScreenPosition at, const std::uint8_t* characters,
                  std::size_t count, std::uint8_t attribute) override;
  // Blanking the whole text area is a clear screen: the next update prints
  // the screen afresh.
  void blankCells(ScreenPosition topLeft, ScreenPosition bottomRight,
                  std::uint8_t attribute) override;
  // The terminal scrolls by itself when a line ends on its last row: the
  // head's row moves up with the cells.
  void scrollRowsUp(int top, int bottom, std::uint8_t attribute) override;
  void placeCursor(ScreenPosition at) override { cursor_ = at; }
  void showCursor(CursorShape) override {}
  void hideCursor() override {}
  void soundBell() override { ++bells_; }
  void resize(ScreenSize size) override;
  // A teletype's lines are as wide as they are printed: the new size is
  // only taken at the next clear screen.
  void displayResized(ScreenSize size) override { display_ = size; }
  ScreenSize displaySize() const override { return display_; }

  std::string update() override;
  std::string handOver(ScreenPosition cursor) override;
  std::string restore(ScreenPosition cursor) override;
  // After a launched program the head is somewhere on a line of its own:
  // the next print starts a new line.
  void forgetDisplay() override { headKnown_ = false; }
  // A new line is begun and the cursor's row printed on it again, even
  // after foreign output.
  void repaint() override {
    forgetDisplay();
    changed();
  }

  std::string prepareForeignOutput() override { return update(); }
  // Follows the head through text, CR, LF and BS; until the program writes
  // cells again, nothing is printed over what these bytes showed.
  void noteForeignOutput(std::string_view bytes) override;

 private:
  int width() const { return cells_.size().width; }
  int height() const { return cells_.size().height; }
  // The row's characters up to `length` columns, blanks as ' '.
  std::vector<std::uint8_t> rowCharacters(int row, int length) const;
  int lastShownColumn(int row) const;
  void startPage(std::string& out);
  void newLine(std::string& out);
  // Prints over the head's line until it shows `wanted`.
  void printLine(std::string& out, const std::vector<std::uint8_t>& wanted);
  void moveHead(std::string& out, int column);
  std::uint8_t shownAt(int column) const;
  void changed() { foreignOutput_ = false; }

  TerminalTraits traits_;
  CellGrid cells_;
  ScreenSize display_;
  ScreenPosition cursor_;
  int bells_ = 0;

  // Where the terminal's print head stands, in the program's rows and
  // columns, and what the head's line shows from column 1.
  int headRow_ = 1;
  int headColumn_ = 1;
  std::vector<std::uint8_t> line_;
  bool headKnown_ = true;  // at start the shell has just ended a line
  bool pagePending_ = false;
  bool foreignOutput_ = false;
};
