// The PC's text screen: the cells in text memory, the mode, size, cursor
// position and shape from INT 10h and the BIOS data area, and the mode the
// program sets when the screen it finds is no text mode it can keep.
#pragma once

#include <cstdint>

#include "platform/platform.h"

class TextScreen {
 public:
  // `monochromeDisplay` comes from the equipment word: the mode to set on
  // such a display is the monochrome text mode.
  void setUp(bool monochromeDisplay);
  ScreenSize size() const { return size_; }

  void writeCells(ScreenPosition at, const std::uint8_t* characters,
                  std::size_t count, std::uint8_t attribute);
  void blankCells(ScreenPosition topLeft, ScreenPosition bottomRight,
                  std::uint8_t attribute);
  void scrollRowsUp(int top, int bottom, std::uint8_t attribute);

  void placeCursor(ScreenPosition at);
  void showCursor(CursorShape shape);
  void hideCursor();
  ScreenPosition readCursorPosition();
  void soundBell();
  // At the end: the mode found at start again if the program set another,
  // and the cursor in the shape found at start.
  void restore(ScreenPosition cursor);

 private:
  // The mode set, the default palette and the black border, before the
  // first operation of the run that touches the display.
  void prepare();
  std::uint16_t cellOffset(ScreenPosition at) const;

  ScreenSize size_;
  std::uint8_t modeFound_ = 3;
  std::uint8_t modeTaken_ = 3;
  std::uint8_t page_ = 0;
  std::uint16_t segment_ = 0xB800;
  std::uint16_t pageOffset_ = 0;
  std::uint16_t shapeFound_ = 0x0607;
  bool monochrome_ = false;
  bool mustSetMode_ = false;
  bool modeWasSet_ = false;
  bool prepared_ = false;
};
