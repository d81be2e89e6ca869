#include "platform/posix/terminal_screen.h"

#include <algorithm>
#include <array>

#include "platform/posix/cp437.h"
#include "platform/posix/terminal_colours.h"

namespace {

constexpr std::string_view kCsi = "\x1b[";
constexpr std::string_view kAutowrapOff = "\x1b[?7l";
constexpr std::string_view kAutowrapOn = "\x1b[?7h";
constexpr std::string_view kCursorShown = "\x1b[?25h";
constexpr std::string_view kCursorHidden = "\x1b[?25l";
// Resetting the scroll region also homes the cursor.
constexpr std::string_view kResetRegion = "\x1b[r";
constexpr std::string_view kResetAttributes = "\x1b[0m";
constexpr std::string_view kEraseToEndOfRow = "\x1b[K";
constexpr std::string_view kEraseDisplay = "\x1b[2J";
// DECSC/DECRC: keep the cursor where foreign output left it across a reset
// of the scroll region.
constexpr std::string_view kSaveCursor =
    "\x1b"
    "7";
constexpr std::string_view kRestoreCursor =
    "\x1b"
    "8";

// Erasing pays only for runs at least this long (where the terminal erases
// in the current background).
constexpr int kShortestErasedRowEnd = 4;
constexpr int kShortestErasedRun = 12;
// A run that is the last change on its row (a cleared answer line) leaves
// the cursor at its start when erased, where it is wanted next.
constexpr int kShortestErasedLastRun = 3;

// A draw this short reaches the terminal in one read, so the cursor cannot
// be seen on its way; only longer ones hide it while they draw.
constexpr std::size_t kLongestDrawWithCursorShown = 32;

// Backspace moves one column left on every terminal in use; a few of them
// are shorter than CUB.
constexpr int kLongestBackspaceRun = 3;

// DECSCUSR parameter for each shape: the PC's cursor blinks, so the
// blinking forms; Overwrite the thin line, Insert the half cell, for which a
// block is the nearest a terminal has.
int DecscusrParameter(CursorShape shape) {
  switch (shape) {
    case CursorShape::Overwrite:
      return 3;  // blinking underline
    case CursorShape::Insert:
      return 1;  // blinking block
    case CursorShape::AsFoundAtStart:
      break;
  }
  return 0;  // the terminal's default
}

void AppendCsi(std::string& out, std::string_view parameters, char final) {
  out += kCsi;
  out += parameters;
  out += final;
}

std::string Number(int value) { return std::to_string(value); }

std::uint8_t Background(std::uint8_t attribute) { return attribute & 0x70; }

// A blank shows only its background: its text colour and blinking cannot be
// seen (but by the cursor, which the caller keeps apart).
bool LooksAlike(Cell shown, Cell wanted) {
  return shown == wanted ||
         (ShowsBlank(shown.character) && ShowsBlank(wanted.character) &&
          Background(shown.attribute) == Background(wanted.attribute));
}

}  // namespace

TerminalScreen::TerminalScreen(ScreenSize size, TerminalTraits traits)
    : traits_(traits), cells_(size), shown_(cells_.cellCount()) {}

std::size_t TerminalScreen::index(int row, int column) const {
  return cells_.index(row, column);
}

Cell TerminalScreen::cell(ScreenPosition at) const {
  return cells_.at(at.row, at.column);
}

ScreenPosition TerminalScreen::clamp(ScreenPosition at) const {
  return {std::clamp(at.row, 1, height()), std::clamp(at.column, 1, width())};
}

// --- what the console does -------------------------------------------------

void TerminalScreen::store(int row, int column, Cell value) {
  const std::size_t i = index(row, column);
  cells_[i] = value;
  if (shown_[i].knowledge == Knowledge::Unknown) {
    shown_[i].knowledge = Knowledge::Owed;
  }
}

void TerminalScreen::writeCells(ScreenPosition at,
                                const std::uint8_t* characters,
                                std::size_t count, std::uint8_t attribute) {
  if (at.row < 1 || at.row > height()) return;
  if (at.column < 1 || at.column > width()) return;
  const std::size_t room = static_cast<std::size_t>(width() - at.column + 1);
  for (std::size_t k = 0; k < std::min(count, room); ++k) {
    store(at.row, at.column + static_cast<int>(k), {characters[k], attribute});
  }
  cursorElsewhere_ = false;
}

void TerminalScreen::blankCells(ScreenPosition topLeft,
                                ScreenPosition bottomRight,
                                std::uint8_t attribute) {
  const ScreenPosition from = clamp(topLeft);
  const ScreenPosition to = clamp(bottomRight);
  for (int row = from.row; row <= to.row; ++row) {
    for (int column = from.column; column <= to.column; ++column) {
      store(row, column, {0x20, attribute});
    }
  }
  cursorElsewhere_ = false;
}

void TerminalScreen::shiftRowsUp(int top, int bottom, std::uint8_t attribute) {
  cells_.scrollUp(top, bottom, {0x20, attribute});
  const auto row = static_cast<std::ptrdiff_t>(width());
  const auto first = static_cast<std::ptrdiff_t>(index(top, 1));
  const auto end = static_cast<std::ptrdiff_t>(index(bottom, 1)) + row;
  std::rotate(shown_.begin() + first, shown_.begin() + first + row,
              shown_.begin() + end);
  std::fill(shown_.begin() + end - row, shown_.begin() + end, Shown{});
}

void TerminalScreen::scrollRowsUp(int top, int bottom, std::uint8_t attribute) {
  top = std::max(top, 1);
  bottom = std::min(bottom, height());
  if (top > bottom) return;
  if (top == bottom) return blankCells({top, 1}, {top, width()}, attribute);
  shiftRowsUp(top, bottom, attribute);
  if (traits_.backgroundColourErase) {
    // The terminal's scroll brings in a row erased in the colours set then.
    std::fill(shown_.begin() + static_cast<std::ptrdiff_t>(index(bottom, 1)),
              shown_.begin() + static_cast<std::ptrdiff_t>(index(bottom, 1)) +
                  width(),
              Shown{Knowledge::Known, {0x20, attribute}});
  }
  blankCells({bottom, 1}, {bottom, width()}, attribute);
  if (!scrolls_.empty() && scrolls_.back().top == top &&
      scrolls_.back().bottom == bottom &&
      scrolls_.back().attribute == attribute) {
    ++scrolls_.back().count;
  } else {
    scrolls_.push_back({top, bottom, 1, attribute});
  }
}

void TerminalScreen::placeCursor(ScreenPosition at) { cursor_ = at; }

void TerminalScreen::showCursor(CursorShape shape) {
  cursorVisible_ = true;
  cursorShape_ = shape;
}

void TerminalScreen::hideCursor() { cursorVisible_ = false; }

void TerminalScreen::soundBell() { ++bells_; }

void TerminalScreen::forgetAll() {
  std::fill(shown_.begin(), shown_.end(), Shown{});
}

void TerminalScreen::resize(ScreenSize size) {
  cells_.resize(size);
  shown_.assign(cells_.cellCount(), Shown{});
  scrolls_.clear();
  shownCursor_.reset();
}

void TerminalScreen::forgetDisplay() {
  forgetAll();
  scrolls_.clear();
  shownCursor_.reset();
  shownCursorVisible_.reset();
  shownCursorShape_.reset();
  shownAttribute_.reset();
  modesTaken_ = false;
  regionUnknown_ = true;
  cursorElsewhere_ = true;
}

void TerminalScreen::repaint() {
  forgetDisplay();
  for (Shown& shown : shown_) shown.knowledge = Knowledge::Owed;
  cursorElsewhere_ = false;
}

// --- drawing ---------------------------------------------------------------

// The cell under the shown cursor must be exact, since some terminals draw
// the cursor in the cell's text colour; none while the terminal's cursor is
// where something else left it.
std::optional<std::size_t> TerminalScreen::cursorCell() const {
  if (!cursorVisible_ || cursorElsewhere_) return std::nullopt;
  const ScreenPosition at = clamp(cursor_);
  return index(at.row, at.column);
}

bool TerminalScreen::showsAsWanted(std::size_t i, Cell shown) const {
  return i == cursorCell() ? shown == cells_[i] : LooksAlike(shown, cells_[i]);
}

bool TerminalScreen::needsSending(std::size_t i) const {
  const Shown& shown = shown_[i];
  return shown.knowledge == Knowledge::Owed ||
         (shown.knowledge == Knowledge::Known && !showsAsWanted(i, shown.cell));
}

bool TerminalScreen::drawingNeeded() const {
  if (!scrolls_.empty()) return true;
  for (std::size_t i = 0; i < cells_.cellCount(); ++i) {
    if (needsSending(i)) return true;
  }
  return false;
}

std::string TerminalScreen::update() {
  std::string out;
  takeModes(out);
  drawAll(out);
  drawCursor(out);
  sendBells(out);
  return out;
}

void TerminalScreen::takeModes(std::string& out) {
  if (modesTaken_) return;
  // Without autowrap the bottom-right cell can be written without a scroll.
  out += kAutowrapOff;
  modesTaken_ = true;
  // A launched program may have left a scroll region (one that crashed in
  // the middle of scrolling, say); every line end of the next draw would
  // scroll inside it. The cursor stays where it was left, unless the
  // program places it anyway.
  if (regionUnknown_) {
    if (cursorElsewhere_) out += kSaveCursor;
    out += kResetRegion;
    if (cursorElsewhere_) {
      out += kRestoreCursor;
    } else {
      shownCursor_ = ScreenPosition{1, 1};
    }
    regionUnknown_ = false;
  }
}

void TerminalScreen::drawAll(std::string& out) {
  if (!drawingNeeded()) return;
  // No cursor jumping about while drawing; whether it could be seen at all
  // is known once the draw's length is.
  std::string draw;
  if (!eraseDisplay(draw)) drawScrolls(draw);
  for (int row = 1; row <= height(); ++row) drawRow(draw, row);
  if (draw.size() > kLongestDrawWithCursorShown) setCursorVisible(out, false);
  out += draw;
}

// When every cell is to be sent and the terminal erases in colour, one
// erase of the display in the commonest blank colour leaves only the text
// to send. Pending scrolls are moot then.
bool TerminalScreen::eraseDisplay(std::string& out) {
  if (!traits_.backgroundColourErase) return false;
  // A screen at the largest size the program uses may be the corner of a
  // larger terminal, whose rest is not the program's to erase.
  if (width() >= kLargestScreen.width || height() >= kLargestScreen.height) {
    return false;
  }
  std::array<int, 256> blanks{};
  for (std::size_t i = 0; i < cells_.cellCount(); ++i) {
    if (!needsSending(i)) return false;
    if (ShowsBlank(cells_[i].character)) ++blanks[cells_[i].attribute];
  }
  const auto commonest = static_cast<std::uint8_t>(
      std::max_element(blanks.begin(), blanks.end()) - blanks.begin());
  setAttribute(out, commonest);
  out += kEraseDisplay;
  std::fill(shown_.begin(), shown_.end(),
            Shown{Knowledge::Known, {0x20, commonest}});
  scrolls_.clear();
  return true;
}

void TerminalScreen::drawScrolls(std::string& out) {
  for (const PendingScroll& scroll : scrolls_) {
    if (traits_.backgroundColourErase) setAttribute(out, scroll.attribute);
    AppendCsi(out, Number(scroll.top) + ";" + Number(scroll.bottom), 'r');
    shownCursor_ = ScreenPosition{1, 1};
    moveTo(out, scroll.bottom, 1);
    out.append(static_cast<std::size_t>(scroll.count), '\n');
    out += kResetRegion;
    shownCursor_ = ScreenPosition{1, 1};
  }
  scrolls_.clear();
}

void TerminalScreen::drawRow(std::string& out, int row) {
  int column = 1;
  while (column <= width()) {
    if (!needsSending(index(row, column))) {
      ++column;
      continue;
    }
    const int erased = drawBlankRun(out, row, column);
    if (erased > 0) {
      column += erased;
      continue;
    }
    sendCell(out, row, column);
    ++column;
  }
}

// The cells from `column` on that are owed blanks in the same attribute.
int TerminalScreen::blankRunLength(int row, int column) const {
  const Cell first = cells_[index(row, column)];
  int end = column;
  while (end <= width() && needsSending(index(row, end)) &&
         ShowsBlank(cells_[index(row, end)].character) &&
         cells_[index(row, end)].attribute == first.attribute) {
    ++end;
  }
  return end - column;
}

// Erases a run of blanks owed from `column` on where the terminal erases in
// the current background; gives the number of cells erased, 0 for none.
int TerminalScreen::drawBlankRun(std::string& out, int row, int column) {
  if (!traits_.backgroundColourErase) return 0;
  const int length = blankRunLength(row, column);
  const bool toRowEnd = column + length > width();
  const int shortest = toRowEnd ? kShortestErasedRowEnd
                       : lastChangeOnRow(row, column + length)
                           ? kShortestErasedLastRun
                           : kShortestErasedRun;
  if (length < shortest) return 0;
  moveTo(out, row, column);
  setAttribute(out, cells_[index(row, column)].attribute);
  if (toRowEnd) {
    out += kEraseToEndOfRow;
  } else {
    AppendCsi(out, Number(length), 'X');
  }
  for (int c = column; c < column + length; ++c) {
    shown_[index(row, c)] = {Knowledge::Known, cells_[index(row, c)]};
  }
  return length;
}

// Whether nothing from `column` to the end of the row needs sending.
bool TerminalScreen::lastChangeOnRow(int row, int column) const {
  for (int c = column; c <= width(); ++c) {
    if (needsSending(index(row, c))) return false;
  }
  return true;
}

void TerminalScreen::sendCell(std::string& out, int row, int column) {
  const std::size_t i = index(row, column);
  moveTo(out, row, column);
  Cell sent = cells_[i];
  if (!shownAttribute_ ||
      !showsAsWanted(i, {sent.character, *shownAttribute_})) {
    setAttribute(out, sent.attribute);
  }
  sent.attribute = *shownAttribute_;
  appendGlyph(out, sent.character);
  shown_[i] = {Knowledge::Known, sent};
  // Past the last column terminals disagree about where the cursor is.
  if (column < width()) {
    shownCursor_ = ScreenPosition{row, column + 1};
  } else {
    shownCursor_.reset();
  }
}

void TerminalScreen::drawCursor(std::string& out) {
  if (!cursorVisible_) return setCursorVisible(out, false);
  if (!cursorElsewhere_) {
    const ScreenPosition at = clamp(cursor_);
    moveTo(out, at.row, at.column);
  }
  setCursorShape(out, cursorShape_);
  setCursorVisible(out, true);
}

void TerminalScreen::sendBells(std::string& out) {
  out.append(static_cast<std::size_t>(bells_), '\a');
  bells_ = 0;
}

// --- handing the terminal over ---------------------------------------------

// A Unix program expects the terminal's own cursor shape, not the PC's
// thin line: it is put back for the child as at the end, and the menu's
// shape is sent again when the menu next shows its cursor.
std::string TerminalScreen::handOver(ScreenPosition cursor) {
  return giveBack(cursor, CursorShape::AsFoundAtStart);
}

std::string TerminalScreen::restore(ScreenPosition cursor) {
  return giveBack(cursor, CursorShape::AsFoundAtStart);
}

std::string TerminalScreen::giveBack(ScreenPosition cursor, CursorShape shape) {
  std::string out;
  if (!cursorElsewhere_) {
    cursor_ = clamp(cursor);
    cursorVisible_ = true;  // so the cell it shows on is drawn exactly
  }
  drawAll(out);
  if (cursorElsewhere_) {
    out += kSaveCursor;
    out += kResetRegion;
    out += kRestoreCursor;
  } else {
    out += kResetRegion;
    shownCursor_ = ScreenPosition{1, 1};
    cursor_ = clamp(cursor);
    moveTo(out, cursor_.row, cursor_.column);
  }
  out += kResetAttributes;
  shownAttribute_.reset();
  out += kAutowrapOn;
  modesTaken_ = false;
  showCursor(shape);
  setCursorShape(out, shape);
  setCursorVisible(out, true);
  sendBells(out);
  return out;
}

// --- foreign output ----------------------------------------------------------

std::string TerminalScreen::prepareForeignOutput() {
  // The report comes a byte at a time: once the display is up to date and
  // autowrap is on for the byte before, the next one needs nothing first.
  std::string out;
  if (modesTaken_ || drawingNeeded()) {
    out = update();
  } else {
    sendBells(out);
  }
  const ScreenPosition at = clamp(cursor_);
  if (!cursorElsewhere_) moveTo(out, at.row, at.column);
  // The text takes the colours of the cell it starts in, as on the PC.
  setAttribute(out, cells_[index(at.row, at.column)].attribute);
  if (modesTaken_) out += kAutowrapOn;
  modesTaken_ = false;
  return out;
}

void TerminalScreen::noteForeignOutput(std::string_view bytes) {
  cursorElsewhere_ = true;
  modesTaken_ = false;
  bool pendingWrap = false;
  for (const char byte : bytes) {
    if (!shownCursor_) break;
    followForeignByte(static_cast<unsigned char>(byte), pendingWrap);
  }
  if (!shownCursor_) {
    forgetAll();
  } else if (pendingWrap) {
    shownCursor_.reset();
  }
}

// Moves the known cursor as a terminal with autowrap on does for `byte`;
// forgets the cursor for a byte it does not follow.
void TerminalScreen::followForeignByte(unsigned char byte, bool& pendingWrap) {
  if (byte == '\r' || byte == '\b' || byte == '\t' || byte == '\n') {
    followForeignMove(byte);
    pendingWrap = false;
    return;
  }
  if (byte == '\a') return;
  if (byte < 0x20 || byte == 0x7F) return shownCursor_.reset();
  if (traits_.utf8 && byte >= 0x80 && byte < 0xC0) return;  // continuation
  if (pendingWrap) {
    followForeignMove('\r');
    followForeignMove('\n');
    pendingWrap = false;
  }
  ScreenPosition& at = *shownCursor_;
  shown_[index(at.row, at.column)] = Shown{};
  if (at.column < width()) {
    ++at.column;
  } else {
    pendingWrap = true;
  }
}

void TerminalScreen::followForeignMove(unsigned char byte) {
  ScreenPosition& at = *shownCursor_;
  if (byte == '\r') at.column = 1;
  if (byte == '\b') at.column = std::max(1, at.column - 1);
  if (byte == '\t') {
    at.column = std::min(width(), (at.column + 7) / 8 * 8 + 1);
  }
  if (byte == '\n' && at.row < height()) {
    ++at.row;
  } else if (byte == '\n') {
    forgetAll();  // the terminal scrolled: nothing is where it was
  }
}

// --- sequences ---------------------------------------------------------------

void TerminalScreen::moveTo(std::string& out, int row, int column) {
  const ScreenPosition target{row, column};
  if (shownCursor_ == target) return;
  Move best{row == 1 && column == 1
                ? std::string(kCsi) + "H"
                : std::string(kCsi) +
                      (column == 1 ? Number(row)
                                   : Number(row) + ";" + Number(column)) +
                      "H",
            0};
  const auto consider = [&best](std::string_view prefix, Move move) {
    move.bytes.insert(0, prefix);
    if (move.bytes.size() < best.bytes.size()) best = std::move(move);
  };
  if (shownCursor_ && shownCursor_->row == row) {
    consider("", moveWithinRow(row, shownCursor_->column, column));
  } else if (shownCursor_ && shownCursor_->row + 1 == row) {
    // Never from the last row, so it cannot scroll.
    consider("\r\n", moveWithinRow(row, 1, column));
  }
  out += best.bytes;
  for (int c = column - best.rewritten; c < column; ++c) {
    const std::size_t i = index(row, c);
    shown_[i] = {Knowledge::Known, {cells_[i].character, *shownAttribute_}};
  }
  shownCursor_ = target;
}

TerminalScreen::Move TerminalScreen::moveWithinRow(int row, int from,
                                                   int to) const {
  if (to == from) return {};
  if (to == 1) return {"\r", 0};
  if (to < from) {
    if (from - to <= kLongestBackspaceRun) {
      return {std::string(static_cast<std::size_t>(from - to), '\b'), 0};
    }
    return {std::string(kCsi) + Number(from - to) + "D", 0};
  }
  Move forward{std::string(kCsi) + (to - from == 1 ? "" : Number(to - from)) +
                   "C",
               0};
  std::string gap;
  if (rewriteGap(gap, row, from, to) && gap.size() <= forward.bytes.size()) {
    return {std::move(gap), to - from};
  }
  return forward;
}

// The cells between `from` and `toColumn` written again in the colour the
// terminal is set to, where that leaves them as the program wants them.
bool TerminalScreen::rewriteGap(std::string& out, int row, int from,
                                int toColumn) const {
  if (!shownAttribute_) return false;
  for (int c = from; c < toColumn; ++c) {
    const std::size_t i = index(row, c);
    if (shown_[i].knowledge == Knowledge::Unknown ||
        !showsAsWanted(i, {cells_[i].character, *shownAttribute_})) {
      return false;
    }
    appendGlyph(out, cells_[i].character);
  }
  return true;
}

void TerminalScreen::setAttribute(std::string& out, std::uint8_t attribute) {
  if (shownAttribute_ == attribute) return;
  const std::string parameters = SgrParameters(
      shownAttribute_, attribute, traits_.colours, traits_.bold, traits_.blink);
  if (!parameters.empty()) AppendCsi(out, parameters, 'm');
  shownAttribute_ = attribute;
}

void TerminalScreen::setCursorShape(std::string& out, CursorShape shape) {
  if (!traits_.cursorShapes || shownCursorShape_ == shape) return;
  if (shape == CursorShape::AsFoundAtStart) {
    out += traits_.cursorShapeReset.view();
  } else {
    AppendCsi(out, Number(DecscusrParameter(shape)) + " ", 'q');
  }
  shownCursorShape_ = shape;
}

void TerminalScreen::setCursorVisible(std::string& out, bool visible) {
  if (!traits_.cursorVisibility || shownCursorVisible_ == visible) return;
  out += visible ? kCursorShown : kCursorHidden;
  shownCursorVisible_ = visible;
}

void TerminalScreen::appendGlyph(std::string& out,
                                 std::uint8_t character) const {
  AppendCp437Glyph(out, character, traits_.utf8);
}
