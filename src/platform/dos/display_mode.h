// What the console takes of the display it finds at start: the size, the
// text mode, and whether that mode must be set before the first write.
// Plain rules on the numbers the BIOS gives, apart from the BIOS itself.
#pragma once

#include <cstdint>

#include "platform/platform.h"

struct DisplayFound {
  std::uint8_t mode = 3;           // INT 10h 0Fh, without bit 7
  int columns = 80;                // INT 10h 0Fh
  std::uint8_t rowsLessOne = 0;    // 0040:0084h; 0 on a CGA or MDA
  bool monochromeDisplay = false;  // the equipment word says so
};

struct DisplayTaken {
  ScreenSize size;
  std::uint8_t mode = 3;
  bool mustSetMode = false;
  bool monochrome = false;  // text memory at B000h, the monochrome shapes
};

DisplayTaken TakeDisplay(const DisplayFound& found);
