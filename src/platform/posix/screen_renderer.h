// What the Unix platform draws through: the program's cells, and the bytes
// that show them on the terminal. A terminal that can place its cursor gets
// a TerminalScreen; one that cannot (dumb) a TeletypeScreen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/posix/terminal_traits.h"

class ScreenRenderer {
 public:
  virtual ~ScreenRenderer() = default;

  virtual ScreenSize size() const = 0;
  virtual const TerminalTraits& traits() const = 0;
  virtual Cell cell(ScreenPosition at) const = 0;

  // What the console does (see platform.h).
  virtual void writeCells(ScreenPosition at, const std::uint8_t* characters,
                          std::size_t count, std::uint8_t attribute) = 0;
  virtual void blankCells(ScreenPosition topLeft, ScreenPosition bottomRight,
                          std::uint8_t attribute) = 0;
  virtual void scrollRowsUp(int top, int bottom, std::uint8_t attribute) = 0;
  virtual void placeCursor(ScreenPosition at) = 0;
  virtual void showCursor(CursorShape shape) = 0;
  virtual void hideCursor() = 0;
  virtual void soundBell() = 0;
  virtual void resize(ScreenSize size) = 0;

  // Bytes for the terminal: brought up to date; handed to a launched
  // program; given back at the end; after a launched program nothing shown
  // is known; after something else drew over the terminal (the shell during
  // a stop, a resize), the next update sends every cell the program holds
  // again, and the cursor where the program has it.
  virtual std::string update() = 0;
  virtual std::string handOver(ScreenPosition cursor) = 0;
  virtual std::string restore(ScreenPosition cursor) = 0;
  virtual void forgetDisplay() = 0;
  virtual void repaint() = 0;
  // The terminal's window has this size now. The cells keep the console's
  // size (resize() follows at its next clear screen); a terminal screen
  // repaints them at once, clipped to the window or with blanks beyond.
  virtual void displayResized(ScreenSize size) = 0;
  virtual ScreenSize displaySize() const = 0;

  // Around bytes the program writes to the terminal past the screen (the
  // error report on a standard output that is the terminal).
  virtual std::string prepareForeignOutput() = 0;
  virtual void noteForeignOutput(std::string_view bytes) = 0;
};
