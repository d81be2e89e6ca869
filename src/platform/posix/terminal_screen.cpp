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
// IRM off: a glyph replaces the one under the cursor.
constexpr std::string_view kReplaceMode = "\x1b[4l";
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

// A draw this short reaches the terminal in one read (a pty passes a write
// of up to 2 KiB on whole), so the cursor cannot be seen on its way; only
// longer ones hide it while they draw.
constexpr std::size_t kLongestDrawWithCursorShown = 2048;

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

// CUP, in its shortest form.
std::string CursorPosition(int row, int column) {
  if (row == 1 && column == 1) return std::string(kCsi) + "H";
  if (column == 1) return std::string(kCsi) + Number(row) + "H";
  return std::string(kCsi) + Number(row) + ";" + Number(column) + "H";
}

// CSI n and its final byte, n left out where it is 1.
std::string Repeated(int count, char final) {
  return std::string(kCsi) + (count == 1 ? "" : Number(count)) + final;
}

}  // namespace

TerminalScreen::TerminalScreen(ScreenSize size, TerminalTraits traits)
    : traits_(traits),
      cells_(size),
      display_(size),
      shown_(size, Shown{}),
      dirty_(static_cast<std::size_t>(size.height), 0) {}

Cell TerminalScreen::cell(ScreenPosition at) const {
  return cells_.at(at.row, at.column);
}

Cell TerminalScreen::wanted(int row, int column) const {
  if (row <= height() && column <= width()) return cells_.at(row, column);
  return margin_;
}

ScreenPosition TerminalScreen::clampToCells(ScreenPosition at) const {
  return {std::clamp(at.row, 1, height()), std::clamp(at.column, 1, width())};
}

ScreenPosition TerminalScreen::clampToDisplay(ScreenPosition at) const {
  return {std::clamp(at.row, 1, rows()), std::clamp(at.column, 1, columns())};
}

// --- what the console does -------------------------------------------------

void TerminalScreen::markWritten(int row, int from, int to) {
  if (row > rows()) return;  // beyond what the terminal shows
  shown_.change(row, from, std::min(to, columns()), [](Shown& shown) {
    if (shown.knowledge == Knowledge::Unknown)
      shown.knowledge = Knowledge::Owed;
  });
  dirty_[static_cast<std::size_t>(row - 1)] = 1;
}

void TerminalScreen::markAllDirty() {
  std::fill(dirty_.begin(), dirty_.end(), 1);
}

void TerminalScreen::writeCells(ScreenPosition at,
                                const std::uint8_t* characters,
                                std::size_t count, std::uint8_t attribute) {
  if (at.row < 1 || at.row > height()) return;
  if (at.column < 1 || at.column > width() || count == 0) return;
  const std::size_t room = static_cast<std::size_t>(width() - at.column + 1);
  cells_.write(at.row, at.column, characters, count, attribute);
  markWritten(at.row, at.column,
              at.column + static_cast<int>(std::min(count, room)) - 1);
  touched_ = true;
  cursorElsewhere_ = false;
}

void TerminalScreen::blankCells(ScreenPosition topLeft,
                                ScreenPosition bottomRight,
                                std::uint8_t attribute) {
  const ScreenPosition from = clampToCells(topLeft);
  const ScreenPosition to = clampToCells(bottomRight);
  const Cell blank{0x20, attribute};
  for (int row = from.row; row <= to.row; ++row) {
    cells_.fill(row, from.column, to.column, blank);
    markWritten(row, from.column, to.column);
  }
  // The console's clear screen: its text area, then its last row.
  if (from == ScreenPosition{1, 1} && to.column == width() &&
      to.row >= std::max(1, height() - 1) && !(margin_ == blank)) {
    margin_ = blank;
    if (columns() > width() || rows() > height()) markAllDirty();
  }
  touched_ = true;
  cursorElsewhere_ = false;
}

void TerminalScreen::scrollRowsUp(int top, int bottom, std::uint8_t attribute) {
  top = std::max(top, 1);
  bottom = std::min(bottom, height());
  if (top > bottom) return;
  if (top == bottom) return blankCells({top, 1}, {top, width()}, attribute);
  const Cell blank{0x20, attribute};
  cells_.scrollUp(top, bottom, blank);
  touched_ = true;
  cursorElsewhere_ = false;
  if (display_ != cells_.size()) {
    // The terminal's rows are not the cells' rows: whatever moved is drawn
    // where it stands now.
    for (int row = top; row <= bottom; ++row) markWritten(row, 1, width());
    return;
  }
  // The terminal's scroll brings in a row erased in the colours set then,
  // where it erases in colour.
  shown_.scrollUp(
      top, bottom,
      traits_.backgroundColourErase ? Shown{Knowledge::Known, blank} : Shown{});
  for (int row = top; row < bottom; ++row)
    dirty_[static_cast<std::size_t>(row - 1)] = 1;
  markWritten(bottom, 1, width());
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
  shown_.fillAll(Shown{});
  markAllDirty();
}

void TerminalScreen::resize(ScreenSize size) {
  cells_.resize(size, margin_);
  scrolls_.clear();
  markAllDirty();
  if (size == display_) return;  // the terminal has it already
  display_ = size;
  shown_ = RowGrid<Shown>(size, Shown{});
  dirty_.assign(static_cast<std::size_t>(size.height), 1);
  shownCursor_.reset();
}

void TerminalScreen::forgetDisplay() {
  forgetAll();
  scrolls_.clear();
  shownCursor_.reset();
  shownCursorVisible_.reset();
  shownCursorShape_.reset();
  shownAttribute_.reset();
  autowrapOff_ = false;
  regionUnknown_ = true;
  cursorElsewhere_ = true;
}

void TerminalScreen::repaint() {
  forgetDisplay();
  shown_.fillAll(Shown{Knowledge::Owed, {}});
  cursorElsewhere_ = false;
}

// The shell's screen stays as it is until the program first draws.
void TerminalScreen::displayResized(ScreenSize size) {
  display_ = size;
  shown_ = RowGrid<Shown>(size, Shown{});
  dirty_.assign(static_cast<std::size_t>(size.height), 1);
  scrolls_.clear();
  shownCursor_.reset();
  shownAttribute_.reset();  // whatever redrew the window may have changed it
  if (!touched_) return;
  shown_.fillAll(Shown{Knowledge::Owed, {}});
  cursorElsewhere_ = false;
}

// --- drawing ---------------------------------------------------------------

// Erased cells show as the blanks wanted: where the terminal erases in the
// current background, or has no colours at all.
bool TerminalScreen::erasesToBlank() const {
  return traits_.backgroundColourErase || traits_.colours == ColourDepth::None;
}

// A blank shows only its background, and without colours not even that;
// without colours text shows only its character, bold and blinking (but
// for the cursor's cell, which the caller keeps apart).
bool TerminalScreen::looksAlike(Cell shown, Cell wanted) const {
  if (shown == wanted) return true;
  const bool colourless = traits_.colours == ColourDepth::None;
  if (ShowsBlank(shown.character) && ShowsBlank(wanted.character)) {
    return colourless ||
           Background(shown.attribute) == Background(wanted.attribute);
  }
  if (!colourless || shown.character != wanted.character) return false;
  const auto visible = [this](std::uint8_t attribute) {
    return ((traits_.bold && (attribute & 0x08)) ? 1 : 0) |
           ((traits_.blink && (attribute & 0x80)) ? 2 : 0);
  };
  return visible(shown.attribute) == visible(wanted.attribute);
}

// The cell under the shown cursor must be exact, since some terminals draw
// the cursor in the cell's text colour; none while the terminal's cursor is
// where something else left it.
bool TerminalScreen::isCursorCell(int row, int column) const {
  if (!cursorVisible_ || cursorElsewhere_) return false;
  const ScreenPosition at = clampToDisplay(cursor_);
  return at.row == row && at.column == column;
}

bool TerminalScreen::showsAsWanted(int row, int column, Cell shown) const {
  const Cell want = wanted(row, column);
  return isCursorCell(row, column) ? shown == want : looksAlike(shown, want);
}

bool TerminalScreen::needsSending(int row, int column) const {
  const Shown shown = shown_.at(row, column);
  return shown.knowledge == Knowledge::Owed ||
         (shown.knowledge == Knowledge::Known &&
          !showsAsWanted(row, column, shown.cell));
}

int TerminalScreen::perCellEnd(int row) const {
  int end = shown_.headLength(row);
  if (row <= height()) end = std::max(end, cells_.headLength(row));
  if (!cursorElsewhere_ && clampToDisplay(cursor_).row == row)
    end = std::max(end, clampToDisplay(cursor_).column);
  return std::min(end, columns());
}

int TerminalScreen::stretchEnd(int row, int column) const {
  if (column <= perCellEnd(row)) return column;
  if (row <= height() && column <= width()) return std::min(width(), columns());
  return columns();
}

bool TerminalScreen::rowNeedsSending(int row) const {
  for (int column = 1; column <= columns();
       column = stretchEnd(row, column) + 1) {
    if (needsSending(row, column)) return true;
  }
  return false;
}

bool TerminalScreen::drawingNeeded() const {
  if (!scrolls_.empty()) return true;
  const int cursorRow = clampToDisplay(cursor_).row;
  for (int row = 1; row <= rows(); ++row) {
    if ((dirty_[static_cast<std::size_t>(row - 1)] || row == cursorRow) &&
        rowNeedsSending(row))
      return true;
  }
  return false;
}

void TerminalScreen::recordShown(int row, int from, int to,
                                 std::optional<std::uint8_t> attribute) {
  for (int column = from; column <= to;) {
    const int end = std::min(stretchEnd(row, column), to);
    Cell shown = wanted(row, column);
    if (attribute) shown.attribute = *attribute;
    shown_.fill(row, column, end, Shown{Knowledge::Known, shown});
    column = end + 1;
  }
}

std::string TerminalScreen::update() {
  std::string out;
  resetRegionIfUnknown(out);
  drawAll(out);
  drawCursor(out);
  sendBells(out);
  return out;
}

// A launched program may have left a scroll region (one that crashed in
// the middle of scrolling, say), where every line end of the next draw
// would scroll, or insert mode on (an editor killed while inserting),
// where every glyph written over another would push the rest of its row
// along. The cursor stays where it was left, unless the program places it
// anyway.
void TerminalScreen::resetRegionIfUnknown(std::string& out) {
  if (!regionUnknown_) return;
  if (cursorElsewhere_) out += kSaveCursor;
  out += kResetRegion;
  out += kReplaceMode;
  if (cursorElsewhere_) {
    out += kRestoreCursor;
  } else {
    shownCursor_ = ScreenPosition{1, 1};
  }
  regionUnknown_ = false;
}

void TerminalScreen::drawAll(std::string& out) {
  if (!drawingNeeded()) {
    std::fill(dirty_.begin(), dirty_.end(), 0);
    return;
  }
  // Room for a glyph in every cell of the rows to draw, at once: a draw of
  // the whole of a large window is not copied again and again as it grows
  // (the pages not written to cost nothing).
  const std::size_t start = out.size();
  const auto toDraw = static_cast<std::size_t>(
      std::count(dirty_.begin(), dirty_.end(), std::uint8_t{1}) + 1);
  out.reserve(start + toDraw * static_cast<std::size_t>(columns() + 8));
  if (!eraseDisplay(out)) drawScrolls(out);
  const int cursorRow = clampToDisplay(cursor_).row;
  for (int row = 1; row <= rows(); ++row) {
    std::uint8_t& dirty = dirty_[static_cast<std::size_t>(row - 1)];
    if (dirty || row == cursorRow) drawRow(out, row);
    dirty = 0;
  }
  // No cursor jumping about while drawing; whether it could be seen at all
  // is known once the draw's length is.
  if (out.size() - start > kLongestDrawWithCursorShown) {
    std::string hide;
    setCursorVisible(hide, false);
    out.insert(start, hide);
  }
}

// When every cell is to be sent and erased cells show as wanted, one erase
// of the display in the commonest blank colour leaves only the text to
// send. Pending scrolls are moot then.
bool TerminalScreen::eraseDisplay(std::string& out) {
  if (!erasesToBlank()) return false;
  // A screen at the largest size the program uses may be the corner of a
  // larger terminal, whose rest is not the program's to erase.
  if (columns() >= kLargestScreen.width || rows() >= kLargestScreen.height) {
    return false;
  }
  const int cursorRow = clampToDisplay(cursor_).row;
  std::array<long, 256> blanks{};
  for (int row = 1; row <= rows(); ++row) {
    if (!dirty_[static_cast<std::size_t>(row - 1)] && row != cursorRow)
      return false;
    for (int column = 1; column <= columns();) {
      const int end = stretchEnd(row, column);
      if (!needsSending(row, column)) return false;
      const Cell want = wanted(row, column);
      if (ShowsBlank(want.character))
        blanks[want.attribute] += end - column + 1;
      column = end + 1;
    }
  }
  const auto commonest = static_cast<std::uint8_t>(
      std::max_element(blanks.begin(), blanks.end()) - blanks.begin());
  setAttribute(out, commonest);
  out += kEraseDisplay;
  shown_.fillAll(Shown{Knowledge::Known, {0x20, commonest}});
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
  for (int column = 1; column <= columns();) {
    const int end = stretchEnd(row, column);
    if (!needsSending(row, column)) {
      column = end + 1;
      continue;
    }
    const int erased = drawBlankRun(out, row, column);
    if (erased > 0) {
      column += erased;
      continue;
    }
    sendRun(out, row, column, end);
    column = end + 1;
  }
}

// The cells from `column` on that are owed blanks in the same attribute.
int TerminalScreen::blankRunLength(int row, int column) const {
  const Cell first = wanted(row, column);
  int end = column;
  while (end <= columns()) {
    const Cell want = wanted(row, end);
    if (!needsSending(row, end) || !ShowsBlank(want.character) ||
        want.attribute != first.attribute)
      break;
    end = stretchEnd(row, end) + 1;
  }
  return end - column;
}

// Erases a run of blanks owed from `column` on where erased cells show as
// wanted; gives the number of cells erased, 0 for none.
int TerminalScreen::drawBlankRun(std::string& out, int row, int column) {
  if (!erasesToBlank()) return 0;
  const int length = blankRunLength(row, column);
  const bool toRowEnd = column + length > columns();
  if (!toRowEnd && !traits_.eraseCharacters) return 0;
  const int shortest = toRowEnd ? kShortestErasedRowEnd
                       : lastChangeOnRow(row, column + length)
                           ? kShortestErasedLastRun
                           : kShortestErasedRun;
  if (length < shortest) return 0;
  moveTo(out, row, column);
  setAttribute(out, wanted(row, column).attribute);
  if (toRowEnd) {
    out += kEraseToEndOfRow;
  } else {
    AppendCsi(out, Number(length), 'X');
  }
  recordShown(row, column, column + length - 1, std::nullopt);
  return length;
}

// Whether nothing from `column` to the end of the row needs sending.
bool TerminalScreen::lastChangeOnRow(int row, int column) const {
  for (int c = column; c <= columns(); c = stretchEnd(row, c) + 1) {
    if (needsSending(row, c)) return false;
  }
  return true;
}

// Cells alike from `from` to `to`, in one colour.
void TerminalScreen::sendRun(std::string& out, int row, int from, int to) {
  moveTo(out, row, from);
  const Cell first = wanted(row, from);
  if (!shownAttribute_ ||
      !showsAsWanted(row, from, {first.character, *shownAttribute_})) {
    setAttribute(out, first.attribute);
  }
  // Written into the last column, a glyph would wrap or even scroll.
  if (to == columns()) switchAutowrapOff(out);
  for (int column = from; column <= to; ++column)
    appendGlyph(out, wanted(row, column).character);
  recordShown(row, from, to, *shownAttribute_);
  // Without autowrap the cursor stays in the last column.
  shownCursor_ = ScreenPosition{row, std::min(to + 1, columns())};
}

void TerminalScreen::drawCursor(std::string& out) {
  if (!cursorVisible_) return setCursorVisible(out, false);
  if (!cursorElsewhere_) {
    const ScreenPosition at = clampToDisplay(cursor_);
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
    cursor_ = clampToDisplay(cursor);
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
    cursor_ = clampToDisplay(cursor);
    moveTo(out, cursor_.row, cursor_.column);
  }
  out += kResetAttributes;
  shownAttribute_.reset();
  out += kAutowrapOn;
  autowrapOff_ = false;
  regionUnknown_ = false;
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
  if (drawingNeeded()) {
    out = update();
  } else {
    resetRegionIfUnknown(out);
    sendBells(out);
  }
  const ScreenPosition at = clampToDisplay(cursor_);
  if (!cursorElsewhere_) moveTo(out, at.row, at.column);
  // The text takes the colours of the cell it starts in, as on the PC.
  setAttribute(out, wanted(at.row, at.column).attribute);
  if (autowrapOff_) out += kAutowrapOn;
  autowrapOff_ = false;
  return out;
}

void TerminalScreen::noteForeignOutput(std::string_view bytes) {
  cursorElsewhere_ = true;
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
  if (!shownCursor_) return;
  ScreenPosition& at = *shownCursor_;
  shown_.set(at.row, at.column, Shown{});
  if (at.column < columns()) {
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
    at.column = std::min(columns(), (at.column + 7) / 8 * 8 + 1);
  }
  if (byte == '\n' && at.row < rows()) {
    ++at.row;
  } else if (byte == '\n') {
    forgetAll();  // the terminal scrolled: nothing is where it was
  }
}

// --- sequences ---------------------------------------------------------------

// The shortest of CUP, a move within the row, the next row's start and
// then a move within it, and a move up or down the column followed by one
// within the row. Short moves come from the terminal's own single steps
// (CR, BS, CR LF) where those are shorter than a CSI sequence.
void TerminalScreen::moveTo(std::string& out, int row, int column) {
  const ScreenPosition target{row, column};
  if (shownCursor_ == target) return;
  Move best{CursorPosition(row, column), 0};
  const auto consider = [&best](std::string_view prefix, Move move) {
    move.bytes.insert(0, prefix);
    if (move.bytes.size() < best.bytes.size()) best = std::move(move);
  };
  if (shownCursor_ && shownCursor_->row == row) {
    consider("", moveWithinRow(row, shownCursor_->column, column));
  } else if (shownCursor_) {
    const int down = row - shownCursor_->row;
    // Never from the last row, so it cannot scroll.
    if (down == 1) consider("\r\n", moveWithinRow(row, 1, column));
    consider(down > 0 ? Repeated(down, 'B') : Repeated(-down, 'A'),
             moveWithinRow(row, shownCursor_->column, column));
  }
  out += best.bytes;
  if (best.rewritten > 0)
    recordShown(row, column - best.rewritten, column - 1, *shownAttribute_);
  shownCursor_ = target;
}

TerminalScreen::Move TerminalScreen::moveWithinRow(int row, int from,
                                                   int to) const {
  if (to == from) return {};
  if (to == 1) return {"\r", 0};
  Move best;
  if (to < from) {
    best = {from - to <= kLongestBackspaceRun
                ? std::string(static_cast<std::size_t>(from - to), '\b')
                : Repeated(from - to, 'D'),
            0};
  } else {
    best = {Repeated(to - from, 'C'), 0};
    std::string gap;
    if (rewriteGap(gap, row, from, to) && gap.size() <= best.bytes.size())
      best = {std::move(gap), to - from};
  }
  if (traits_.columnAddressing) {
    std::string absolute = Repeated(to, 'G');
    if (absolute.size() < best.bytes.size()) best = {std::move(absolute), 0};
  }
  return best;
}

// The cells between `from` and `toColumn` written again in the colour the
// terminal is set to, where that leaves them as the program wants them.
bool TerminalScreen::rewriteGap(std::string& out, int row, int from,
                                int toColumn) const {
  if (!shownAttribute_) return false;
  for (int c = from; c < toColumn; ++c) {
    const Cell want = wanted(row, c);
    if (shown_.at(row, c).knowledge == Knowledge::Unknown ||
        !showsAsWanted(row, c, {want.character, *shownAttribute_})) {
      return false;
    }
    appendGlyph(out, want.character);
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

void TerminalScreen::switchAutowrapOff(std::string& out) {
  if (autowrapOff_) return;
  out += kAutowrapOff;
  autowrapOff_ = true;
}

void TerminalScreen::appendGlyph(std::string& out,
                                 std::uint8_t character) const {
  AppendCp437Glyph(out, character, traits_.utf8);
}
