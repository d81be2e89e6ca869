#include "platform/dos/text_screen.h"

#include "platform/dos/display_mode.h"
#include "platform/dos/real_mode.h"

using real_mode::Registers;

namespace {

// The start and end scan lines of the cursor, as INT 10h 01h takes them.
constexpr std::uint16_t kOverwriteShape = 0x0707;
constexpr std::uint16_t kInsertShape = 0x0407;
constexpr std::uint16_t kMonochromeOverwriteShape = 0x0C0C;
constexpr std::uint16_t kMonochromeInsertShape = 0x040C;
constexpr std::uint16_t kHiddenShape = 0x2000;

// The sixteen palette registers of an EGA or VGA as the BIOS loads them for
// a colour text mode, then the border (overscan) register: black.
constexpr std::uint8_t kDefaultPalette[17] = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38,
    0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x00};

bool hasPaletteRegisters() {
  // INT 10h 12h, 10h answers only on an EGA or later: BL changes.
  Registers r;
  r.ax = 0x1200;
  r.bx = 0xFF10;
  return (real_mode::video(r).bx & 0xFF) != 0x10;
}

}  // namespace

void TextScreen::setUp(bool monochromeDisplay) {
  Registers r;
  r.ax = 0x0F00;
  real_mode::video(r);
  DisplayFound found;
  found.mode = static_cast<std::uint8_t>(r.ax & 0x7F);
  found.columns = r.ax >> 8;
  found.rowsLessOne =
      real_mode::peekByte(bios_data::kSegment, bios_data::kRowsLessOne);
  found.monochromeDisplay = monochromeDisplay;
  page_ = static_cast<std::uint8_t>(r.bx >> 8);
  const DisplayTaken taken = TakeDisplay(found);
  modeFound_ = found.mode;
  modeTaken_ = taken.mode;
  size_ = taken.size;
  monochrome_ = taken.monochrome;
  mustSetMode_ = taken.mustSetMode;
  if (mustSetMode_) page_ = 0;
  segment_ = monochrome_ ? 0xB000 : 0xB800;

  r = {};
  r.ax = 0x0300;
  r.bx = static_cast<std::uint16_t>(page_ << 8);
  shapeFound_ = real_mode::video(r).cx;
  prepared_ = false;
}

void TextScreen::prepare() {
  if (prepared_) return;
  prepared_ = true;
  if (mustSetMode_) {
    Registers r;
    r.ax = modeTaken_;
    real_mode::video(r);
    modeWasSet_ = true;
  }
  pageOffset_ = mustSetMode_ ? 0
                             : real_mode::peekWord(bios_data::kSegment,
                                                   bios_data::kPageOffset);
  if (monochrome_) return;
  if (hasPaletteRegisters()) {
    Registers r;
    r.ax = 0x1002;
    r.dx = static_cast<std::uint16_t>(
        reinterpret_cast<std::uintptr_t>(kDefaultPalette));
    real_mode::video(r);  // ES:DX, and ES is the program's segment
  } else {
    Registers r;
    r.ax = 0x0B00;  // the CGA's border: black
    real_mode::video(r);
  }
}

std::uint16_t TextScreen::cellOffset(ScreenPosition at) const {
  return static_cast<std::uint16_t>(
      pageOffset_ + ((at.row - 1) * size_.width + (at.column - 1)) * 2);
}

void TextScreen::writeCells(ScreenPosition at, const std::uint8_t* characters,
                            std::size_t count, std::uint8_t attribute) {
  prepare();
  std::uint16_t offset = cellOffset(at);
  for (std::size_t i = 0; i < count; ++i, offset += 2)
    real_mode::pokeWord(
        segment_, offset,
        static_cast<std::uint16_t>(characters[i] | (attribute << 8)));
}

void TextScreen::blankCells(ScreenPosition topLeft, ScreenPosition bottomRight,
                            std::uint8_t attribute) {
  prepare();
  const auto blank = static_cast<std::uint16_t>(0x20 | (attribute << 8));
  for (int row = topLeft.row; row <= bottomRight.row; ++row) {
    std::uint16_t offset = cellOffset({row, topLeft.column});
    for (int column = topLeft.column; column <= bottomRight.column;
         ++column, offset += 2)
      real_mode::pokeWord(segment_, offset, blank);
  }
}

// The cells move in text memory, the way the rest is written: the BIOS
// scroll works only on the page on show, which is the one found anyway.
void TextScreen::scrollRowsUp(int top, int bottom, std::uint8_t attribute) {
  prepare();
  for (int row = top; row < bottom; ++row) {
    std::uint16_t to = cellOffset({row, 1});
    std::uint16_t from = cellOffset({row + 1, 1});
    for (int column = 0; column < size_.width; ++column, to += 2, from += 2)
      real_mode::pokeWord(segment_, to, real_mode::peekWord(segment_, from));
  }
  blankCells({bottom, 1}, {bottom, size_.width}, attribute);
}

void TextScreen::placeCursor(ScreenPosition at) {
  prepare();
  Registers r;
  r.ax = 0x0200;
  r.bx = static_cast<std::uint16_t>(page_ << 8);
  r.dx = static_cast<std::uint16_t>(((at.row - 1) << 8) | (at.column - 1));
  real_mode::video(r);
}

void TextScreen::showCursor(CursorShape shape) {
  prepare();
  Registers r;
  r.ax = 0x0100;
  switch (shape) {
    case CursorShape::Overwrite:
      r.cx = monochrome_ ? kMonochromeOverwriteShape : kOverwriteShape;
      break;
    case CursorShape::Insert:
      r.cx = monochrome_ ? kMonochromeInsertShape : kInsertShape;
      break;
    case CursorShape::AsFoundAtStart:
      r.cx = shapeFound_;
      break;
  }
  real_mode::video(r);
}

void TextScreen::hideCursor() {
  prepare();
  Registers r;
  r.ax = 0x0100;
  r.cx = kHiddenShape;
  real_mode::video(r);
}

ScreenPosition TextScreen::readCursorPosition() {
  prepare();
  Registers r;
  r.ax = 0x0300;
  r.bx = static_cast<std::uint16_t>(page_ << 8);
  real_mode::video(r);
  return {(r.dx >> 8) + 1, (r.dx & 0xFF) + 1};
}

// The BIOS's teletype output sounds the bell for 07h and moves nothing.
void TextScreen::soundBell() {
  Registers r;
  r.ax = 0x0E07;
  r.bx = static_cast<std::uint16_t>(page_ << 8);
  real_mode::video(r);
}

void TextScreen::restore(ScreenPosition cursor) {
  if (modeWasSet_) {
    Registers r;
    r.ax = modeFound_;
    real_mode::video(r);
    page_ = 0;
  }
  placeCursor(cursor);
  showCursor(CursorShape::AsFoundAtStart);
}
