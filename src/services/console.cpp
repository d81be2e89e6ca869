#include "services/console.h"

#include <algorithm>
#include <array>

#include "services/lifecycle.h"

namespace {

constexpr std::uint8_t kStartAttribute = 0x07;
constexpr std::uint8_t kBlank = 0x20;
constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::uint8_t kLineFeed = 0x0A;

bool inRange(std::int32_t value, std::int32_t low, std::int32_t high) {
  return value == kLeftOut || (value >= low && value <= high);
}

bool holdsControlByte(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    return static_cast<std::uint8_t>(c) < 0x20;
  });
}

}  // namespace

Console::Console(Platform& platform, Lifecycle& lifecycle)
    : platform_(platform), lifecycle_(lifecycle) {}

// A terminal has no modes to find or set: set up only learns the size. The
// cursor position is not asked here, since the menu's first draw clears the
// screen and never needs it; asking would cost a round trip to the terminal.
void Console::setUp() {
  size_ = platform_.takeScreenSize();
  attribute_ = TextAttribute{};
  position_ = Position::FoundAtSetUp;
  touched_ = false;
  cursorShown_ = true;
}

void Console::restore() {
  if (!touched_) return;
  // After a child or the error report the cursor stands wherever they left
  // it; at the end it is shown there as it is, with no rule applied.
  if (position_ != Position::Known) {
    const ScreenPosition found = platform_.readCursorPosition();
    cursorRow_ = std::clamp(found.row, 1, size_.height);
    cursorColumn_ = std::clamp(found.column, 1, size_.width);
    position_ = Position::Known;
  }
  platform_.restoreScreen(shownPosition());
  cursorShown_ = true;
}

void Console::setColour(CallSite site, std::int32_t foreground,
                        std::int32_t background, std::int32_t border) {
  const bool noneGiven =
      foreground == kLeftOut && background == kLeftOut && border == kLeftOut;
  if (noneGiven || !inRange(foreground, 0, 31) || !inRange(background, 0, 15) ||
      !inRange(border, 0, 15)) {
    lifecycle_.RaiseError(error::IllegalFunctionCall, site);
    return;  // the error trap took it: nothing changes
  }
  touch();
  if (foreground != kLeftOut) attribute_.foreground = foreground;
  if (background != kLeftOut) attribute_.background = background;
  // A border colour is checked, but no cell carries it: it is not shown.
}

void Console::clearScreen() {
  touch();
  size_ = platform_.takeScreenSize();
  hideWhileWriting();
  const std::uint8_t attribute = attribute_.byte();
  platform_.blankCells({1, 1}, {textBottom(), size_.width}, attribute);
  if (size_.height > 1) {
    platform_.blankCells({size_.height, 1}, {size_.height, size_.width},
                         attribute);
    if (functionKeyLine_) drawFunctionKeyLine();
  }
  cursorRow_ = 1;
  cursorColumn_ = 1;
  position_ = Position::Known;
}

// Fields of 8 columns on the last row: the key's number, its label (always
// empty here) padded to 6, or to 5 behind "10", and a blank. The row is
// already blank, so only the numbers are written; the cursor does not move.
void Console::drawFunctionKeyLine() {
  const int keys = size_.width == 40 ? 5 : 10;
  static constexpr std::array<std::string_view, 10> kNumbers{
      "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
  for (int key = 0; key < keys; ++key) {
    const int column = key * 8 + 1;
    const std::string_view number = kNumbers[static_cast<std::size_t>(key)];
    const int room = size_.width - column + 1;
    if (room <= 0) break;
    const auto count = std::min(number.size(), static_cast<std::size_t>(room));
    platform_.writeCells({size_.height, column},
                         reinterpret_cast<const std::uint8_t*>(number.data()),
                         count, attribute_.byte());
  }
}

void Console::writeText(std::string_view text) {
  if (text.empty()) return;
  if (outputRedirected_) return writeRedirected(text);
  touch();
  learnPosition();
  const int room = size_.width - (cursorColumn_ - 1);
  if (static_cast<int>(text.size()) > room && cursorColumn_ != 1)
    screenLineEnd();
  const bool fitsRow =
      cursorColumn_ - 1 + static_cast<int>(text.size()) <= size_.width;
  if (fitsRow && !holdsControlByte(text)) return showBlock(text);
  for (char c : text) putCharacter(static_cast<std::uint8_t>(c));
}

void Console::writeLine(std::string_view text) {
  writeText(text);
  lineEnd();
}

void Console::putCharacter(std::uint8_t c) {
  if (outputRedirected_) return putRedirected(c);
  touch();
  if (c == 0x07) return platform_.soundBell();
  struct Control {
    std::uint8_t byte;
    void (Console::*act)();
  };
  static constexpr std::array<Control, 9> kControls{{
      {0x09, &Console::tab},
      {0x0A, &Console::screenLineEnd},
      {0x0B, &Console::home},
      {0x0C, &Console::clearScreen},
      {0x0D, &Console::screenLineEnd},
      {0x1C, &Console::right},
      {0x1D, &Console::left},
      {0x1E, &Console::up},
      {0x1F, &Console::down},
  }};
  for (const Control& control : kControls) {
    if (control.byte != c) continue;
    if (c != 0x0B && c != 0x0C) learnPosition();
    return (this->*control.act)();
  }
  learnPosition();
  show(c);
}

void Console::lineEnd() {
  if (outputRedirected_) return sendLineEnd();
  touch();
  learnPosition();
  screenLineEnd();
}

void Console::screenLineEnd() {
  hideWhileWriting();
  if (cursorRow_ >= textBottom()) {
    platform_.scrollRowsUp(1, textBottom(), attribute_.byte());
    cursorRow_ = textBottom();
  } else {
    ++cursorRow_;
  }
  cursorColumn_ = 1;
}

// A column past the last one is shown in the last column: the cell the next
// character would go to lies on the next row, which may not exist yet.
void Console::handOverScreen() {
  touch();
  learnPosition();
  platform_.handOverScreen(shownPosition());
  cursorShown_ = true;
}

void Console::takeBackScreen() {
  platform_.takeBackScreen();
  platform_.hideCursor();
  cursorShown_ = false;
  position_ = Position::LeftByOthers;
}

void Console::cursorMovedElsewhere() {
  if (!outputRedirected_) position_ = Position::LeftByOthers;
}

ScreenPosition Console::cursor() {
  learnPosition();
  return {cursorRow_, cursorColumn_};
}

void Console::moveCursor(ScreenPosition to) {
  touch();
  cursorRow_ = to.row;
  cursorColumn_ = to.column;
  position_ = Position::Known;
  cursorMoved();
}

void Console::showCursor(CursorShape shape) {
  touch();
  learnPosition();
  platform_.placeCursor(shownPosition());
  platform_.showCursor(shape);
  cursorShown_ = true;
}

void Console::hideCursor() {
  platform_.hideCursor();
  cursorShown_ = false;
}

void Console::soundBell() { platform_.soundBell(); }

// Asks the display where the cursor stands, once, and only when an operation
// needs it. A cursor found on the last row is brought into the text area.
void Console::learnPosition() {
  if (position_ == Position::Known) return;
  const Position rule = position_;
  const ScreenPosition found = platform_.readCursorPosition();
  cursorRow_ = std::clamp(found.row, 1, size_.height);
  // A terminal in its pending-wrap state may report one column too many;
  // the Console's own column past the last comes only from its writes.
  cursorColumn_ = std::clamp(found.column, 1, size_.width);
  position_ = Position::Known;
  if (cursorRow_ <= textBottom()) return;
  if (rule == Position::FoundAtSetUp) {
    // The colours of the first set colour are not in force yet.
    platform_.scrollRowsUp(1, textBottom(), kStartAttribute);
    cursorRow_ = textBottom();
  } else {
    screenLineEnd();
  }
}

ScreenPosition Console::shownPosition() const {
  return {std::clamp(cursorRow_, 1, size_.height),
          std::clamp(cursorColumn_, 1, size_.width)};
}

int Console::textBottom() const {
  return size_.height > 1 ? size_.height - 1 : 1;
}

void Console::hideWhileWriting() {
  if (!cursorShown_) return;
  platform_.hideCursor();
  cursorShown_ = false;
}

void Console::cursorMoved() {
  if (cursorShown_) platform_.placeCursor(shownPosition());
}

void Console::show(std::uint8_t c) {
  if (cursorColumn_ > size_.width) screenLineEnd();
  hideWhileWriting();
  platform_.writeCells({cursorRow_, cursorColumn_}, &c, 1, attribute_.byte());
  ++cursorColumn_;
}

void Console::showBlock(std::string_view text) {
  hideWhileWriting();
  platform_.writeCells({cursorRow_, cursorColumn_},
                       reinterpret_cast<const std::uint8_t*>(text.data()),
                       text.size(), attribute_.byte());
  cursorColumn_ += static_cast<int>(text.size());
}

void Console::tab() {
  do {
    show(kBlank);
  } while ((cursorColumn_ - 1) % 8 != 0 && cursorColumn_ <= size_.width);
}

void Console::home() {
  cursorRow_ = 1;
  cursorColumn_ = 1;
  position_ = Position::Known;
  cursorMoved();
}

void Console::right() {
  if (cursorColumn_ < size_.width) {
    ++cursorColumn_;
  } else if (cursorRow_ < textBottom()) {
    ++cursorRow_;
    cursorColumn_ = 1;
  } else {
    cursorColumn_ = size_.width;
  }
  cursorMoved();
}

void Console::left() {
  if (cursorColumn_ > 1) {
    --cursorColumn_;
  } else if (cursorRow_ > 1) {
    --cursorRow_;
    cursorColumn_ = size_.width;
  }
  cursorMoved();
}

void Console::up() {
  if (cursorRow_ > 1) --cursorRow_;
  cursorMoved();
}

void Console::down() {
  if (cursorRow_ < textBottom()) ++cursorRow_;
  cursorMoved();
}

// Redirected output: the bytes as they are, line ends as CR LF, no wrapping.
// The runs between line ends go out in one write each.
void Console::writeRedirected(std::string_view text) {
  const int room = size_.width - (outputColumn_ - 1);
  if (static_cast<int>(text.size()) > room && outputColumn_ != 1) sendLineEnd();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const bool ends = i == text.size() || bytes[i] == kLineFeed ||
                      bytes[i] == kCarriageReturn;
    if (!ends) continue;
    if (i > start) platform_.writeStandardOutput(bytes + start, i - start);
    for (std::size_t j = start; j < i; ++j) advanceOutputColumn(bytes[j]);
    if (i < text.size()) sendLineEnd();
    start = i + 1;
  }
}

void Console::putRedirected(std::uint8_t c) {
  if (c == kLineFeed || c == kCarriageReturn) return sendLineEnd();
  platform_.writeStandardOutput(&c, 1);
  advanceOutputColumn(c);
}

void Console::advanceOutputColumn(std::uint8_t c) {
  if (c == 0x0B || c == 0x0C) {
    outputColumn_ = 1;
  } else if (c == 0x09) {
    // Where a terminal showing the output would stand: the next tab stop.
    outputColumn_ = ((outputColumn_ - 1) / 8 + 1) * 8 + 1;
  } else {
    ++outputColumn_;
  }
}

void Console::sendLineEnd() {
  static constexpr std::uint8_t kPair[] = {kCarriageReturn, kLineFeed};
  platform_.writeStandardOutput(kPair, sizeof kPair);
  outputColumn_ = 1;
}
