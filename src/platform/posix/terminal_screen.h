// The screen of cells on a Unix terminal.
//
// It holds two pictures: the program's cells (what the console wrote, as
// video memory would hold them) and what the terminal shows, cell by cell,
// as far as it is known. update() gives the bytes that bring the terminal
// up to date, sending only what differs. Nothing here writes to a file
// descriptor: the caller writes the bytes, in one write, when the program
// waits for a key, hands the terminal over or ends.
//
// A cell the terminal shows is either known, unknown (after a launched
// program, or at start), or owed: the program wrote it while it was
// unknown, or the terminal is to be repainted, so it must be sent. An
// unknown cell is never painted from old content.
//
// The terminal may be another size than the cells, from a resize of its
// window until the console takes the new size at its next clear screen:
// meanwhile it shows the cells clipped to it, and blanks beyond them in
// the colours of the last clear screen.
//
// Only the rows something happened to since the last update are looked
// at, and each row is looked at one cell at a time only as far as the cells
// in it differ from its blank end, so a large window costs little more than
// a small one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/cell_grid.h"
#include "platform/posix/screen_renderer.h"
#include "platform/posix/terminal_traits.h"

class TerminalScreen final : public ScreenRenderer {
 public:
  TerminalScreen(ScreenSize size, TerminalTraits traits);

  ScreenSize size() const override { return cells_.size(); }
  const TerminalTraits& traits() const override { return traits_; }
  // The program's cell at `at` (rows and columns from 1).
  Cell cell(ScreenPosition at) const override;

  // --- what the console does (see platform.h) -----------------------------
  void writeCells(ScreenPosition at, const std::uint8_t* characters,
                  std::size_t count, std::uint8_t attribute) override;
  void blankCells(ScreenPosition topLeft, ScreenPosition bottomRight,
                  std::uint8_t attribute) override;
  // Scrolls the terminal's own rows too (a scroll region), so rows that are
  // unknown move on the terminal instead of being painted.
  void scrollRowsUp(int top, int bottom, std::uint8_t attribute) override;
  void placeCursor(ScreenPosition at) override;
  void showCursor(CursorShape shape) override;
  void hideCursor() override;
  void soundBell() override;
  // The console's new size: the cells that fit are kept. A terminal of
  // another size is taken to have this one now, with everything it shows
  // unknown.
  void resize(ScreenSize size) override;

  // --- bytes for the terminal ---------------------------------------------
  // Brings the terminal up to date: pending scrolls, the cells that differ,
  // the cursor, bells. An unchanged screen gives nothing.
  std::string update() override;
  // update(), then the terminal as a launched program expects it: cursor
  // shown at `cursor` in the terminal's own default shape, autowrap on,
  // colours and scroll region reset.
  std::string handOver(ScreenPosition cursor) override;
  // The same for the end. The cursor goes to `cursor`, unless foreign
  // output has moved it since the program last wrote cells: then it stays
  // behind that output.
  std::string restore(ScreenPosition cursor) override;
  // After a launched program: nothing shown is known any more.
  void forgetDisplay() override;
  // Nothing shown is known, and every cell is owed.
  void repaint() override;
  // The terminal has this size now; what it shows is not known (it may have
  // reflowed its rows), so every cell of it is owed, unless the program has
  // not drawn yet.
  void displayResized(ScreenSize size) override;
  ScreenSize displaySize() const override { return display_; }

  // --- bytes the program writes to the terminal past this screen ----------
  // Before such bytes (the error report on a standard output that is the
  // terminal): update(), then the cursor at the program's cursor, with
  // autowrap on, so the text flows as console output does.
  std::string prepareForeignOutput() override;
  // After them: follows printable bytes, CR, LF, BS and TAB from the cursor
  // as the terminal does, so the cells they covered become unknown (a
  // scroll makes all of them unknown) and the cursor is known to stand
  // behind them; any other control byte makes the whole terminal unknown.
  // Until the program next writes cells, update() and restore() leave the
  // cursor there.
  void noteForeignOutput(std::string_view bytes) override;

 private:
  enum class Knowledge : std::uint8_t { Known, Unknown, Owed };
  struct Shown {
    Knowledge knowledge = Knowledge::Unknown;
    Cell cell;
    friend bool operator==(Shown, Shown) = default;
  };
  struct PendingScroll {
    int top, bottom, count;
    std::uint8_t attribute;
  };

  int width() const { return cells_.size().width; }
  int height() const { return cells_.size().height; }
  // The terminal's own rows and columns.
  int columns() const { return display_.width; }
  int rows() const { return display_.height; }
  // What the program wants the terminal to show at (row, column).
  Cell wanted(int row, int column) const;
  ScreenPosition clampToCells(ScreenPosition at) const;
  ScreenPosition clampToDisplay(ScreenPosition at) const;
  void markWritten(int row, int from, int to);
  void markAllDirty();
  void forgetAll();
  bool erasesToBlank() const;
  bool looksAlike(Cell shown, Cell wanted) const;
  bool isCursorCell(int row, int column) const;
  bool showsAsWanted(int row, int column, Cell shown) const;
  bool needsSending(int row, int column) const;
  // Past perCellEnd(row) the row is at most two stretches of cells alike,
  // in what is wanted and in what is shown: the cells' blank end and the
  // blanks beyond the cells. stretchEnd gives the last column of the
  // stretch `column` is in (`column` itself where cells are kept one by one).
  int perCellEnd(int row) const;
  int stretchEnd(int row, int column) const;
  bool rowNeedsSending(int row) const;
  bool drawingNeeded() const;
  // Known from now on to show what is wanted, the glyphs in `attribute`
  // where one is given.
  void recordShown(int row, int from, int to,
                   std::optional<std::uint8_t> attribute);

  void drawAll(std::string& out);
  bool eraseDisplay(std::string& out);
  void drawScrolls(std::string& out);
  void drawRow(std::string& out, int row);
  int blankRunLength(int row, int column) const;
  bool lastChangeOnRow(int row, int column) const;
  int drawBlankRun(std::string& out, int row, int column);
  void sendRun(std::string& out, int row, int from, int to);
  void drawCursor(std::string& out);
  void sendBells(std::string& out);
  std::string giveBack(ScreenPosition cursor, CursorShape shape);

  // A cursor move's bytes, and how many cells before the target they write
  // again on the way.
  struct Move {
    std::string bytes;
    int rewritten = 0;
  };
  void moveTo(std::string& out, int row, int column);
  Move moveWithinRow(int row, int from, int to) const;
  bool rewriteGap(std::string& out, int row, int from, int toColumn) const;
  void setAttribute(std::string& out, std::uint8_t attribute);
  void setCursorShape(std::string& out, CursorShape shape);
  void setCursorVisible(std::string& out, bool visible);
  void switchAutowrapOff(std::string& out);
  void resetRegionIfUnknown(std::string& out);
  void appendGlyph(std::string& out, std::uint8_t character) const;
  void followForeignByte(unsigned char byte, bool& pendingWrap);
  void followForeignMove(unsigned char byte);

  TerminalTraits traits_;
  CellGrid cells_;
  ScreenSize display_;
  RowGrid<Shown> shown_;
  // The terminal's rows something happened to since they were last drawn.
  std::vector<std::uint8_t> dirty_;
  std::vector<PendingScroll> scrolls_;
  // Beyond the cells, on a larger terminal: blank in the last clear's
  // colours.
  Cell margin_;
  // The program has written cells: there is something of its own to show.
  bool touched_ = false;

  // The program's cursor.
  ScreenPosition cursor_;
  bool cursorVisible_ = true;
  CursorShape cursorShape_ = CursorShape::AsFoundAtStart;
  int bells_ = 0;

  // What the terminal is known to be in; nullopt: not known.
  std::optional<ScreenPosition> shownCursor_;
  std::optional<bool> shownCursorVisible_;
  std::optional<CursorShape> shownCursorShape_ = CursorShape::AsFoundAtStart;
  std::optional<std::uint8_t> shownAttribute_;
  // Switched off, and not on again since: it is switched off only where a
  // draw writes a row's last column, where it would wrap or scroll.
  bool autowrapOff_ = false;
  // Whatever showed the display meanwhile may have set a scroll region, or
  // insert mode.
  bool regionUnknown_ = false;
  // The terminal's cursor is where something else left it (the shell at
  // start, foreign output) and stays there until the program writes cells.
  bool cursorElsewhere_ = true;
};
