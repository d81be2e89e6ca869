/*
 * Turns a grid of cells into plain text for a print head that cannot go up. Changes to the cells
 * send nothing; update() then takes the head down to the cursor's row, and printLine() sends only
 * where a row differs from line_, the record of what the head's line shows. Whatever sends bytes
 * must keep headRow_, headColumn_ and line_ in step with them, since the next difference is worked
 * out from these.
 */
#include "platform/posix/teletype_screen.h"

#include <algorithm>

#include "platform/posix/cp437.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

TeletypeScreen::TeletypeScreen(ScreenSize size, TerminalTraits traits)
    : traits_(traits), cells_(size), display_(size) {}

Cell TeletypeScreen::cell(ScreenPosition at) const {
  return cells_.at(at.row, at.column);
}

// --- what the console does -------------------------------------------------

void TeletypeScreen::writeCells(ScreenPosition at,
                                const std::uint8_t* characters,
                                std::size_t count, std::uint8_t attribute) {
  changed();
  cells_.write(at.row, at.column, characters, count, attribute);
}

void TeletypeScreen::blankCells(ScreenPosition topLeft,
                                ScreenPosition bottomRight,
                                std::uint8_t attribute) {
  changed();
  for (int row = topLeft.row; row <= bottomRight.row; ++row)
    cells_.fill(row, topLeft.column, bottomRight.column, {' ', attribute});
  // The last row may be left out: with 25 rows, blanking 1 to 24 is enough. The page is only
  // marked here, so cells written before the next update are printed with it.
  const bool wholeTextArea = topLeft.row == 1 && topLeft.column == 1 &&
                             bottomRight.column == width() &&
                             bottomRight.row >= height() - 1;
  if (wholeTextArea) pagePending_ = true;
}

void TeletypeScreen::scrollRowsUp(int top, int bottom, std::uint8_t attribute) {
  changed();
  cells_.scrollUp(top, bottom, {' ', attribute});
  // With rows 1 to 24 scrolled, a head on 24 goes to 23, and a cursor on 24 then makes update()
  // begin a new line. A head on the top row stays, its old row being gone.
  if (headRow_ > top && headRow_ <= bottom) --headRow_;
}

void TeletypeScreen::resize(ScreenSize size) {
  cells_.resize(size, Cell{});
  display_ = size;
  headKnown_ = false;
}

// --- bytes for the terminal --------------------------------------------------

std::string TeletypeScreen::update() {
  std::string out;
  out.append(static_cast<std::size_t>(bells_), '\a');
  bells_ = 0;
  // The bells are sent even so; a pending page waits until changed() clears the flag.
  if (foreignOutput_) return out;
  const ScreenPosition to = {std::clamp(cursor_.row, 1, height()),
                             std::clamp(cursor_.column, 1, width())};
  if (pagePending_) {
    startPage(out);
  } else if (!headKnown_ || to.row < headRow_) {
    // The head cannot go up: the cursor's row is printed again below.
    newLine(out);
    // Replaces the step newLine() counted, so the loop below prints no rows in between.
    headRow_ = to.row;
  }
  // printLine() must come before newLine(), which clears line_. From row 3 to a cursor on row 5,
  // rows 3 and 4 are completed here and row 5 below.
  for (; headRow_ < to.row; newLine(out))
    printLine(out, rowCharacters(headRow_, lastShownColumn(headRow_)));
  printLine(out, rowCharacters(
                     to.row, std::max(lastShownColumn(to.row), to.column - 1)));
  moveHead(out, to.column);
  return out;
}

std::string TeletypeScreen::handOver(ScreenPosition cursor) {
  cursor_ = cursor;
  return update();
}

std::string TeletypeScreen::restore(ScreenPosition cursor) {
  cursor_ = cursor;
  return update();
}

void TeletypeScreen::noteForeignOutput(std::string_view bytes) {
  foreignOutput_ = true;
  for (const char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte == '\r') {
      headColumn_ = 1;
    } else if (byte == '\n') {
      headRow_ = std::min(headRow_ + 1, height());
      line_.clear();
    } else if (byte == '\b') {
      headColumn_ = std::max(headColumn_ - 1, 1);
    } else if (byte >= 0x20 && byte != 0x7F) {
      // Keeps the index below in range: with 2 characters held and the head on column 5, the line
      // grows to 5.
      if (line_.size() < std::size_t(headColumn_))
        line_.resize(std::size_t(headColumn_), ' ');
      line_[std::size_t(headColumn_ - 1)] = byte;
      headColumn_ = std::min(headColumn_ + 1, width());
    } else {
      headKnown_ = false;
    }
  }
}

// --- drawing -----------------------------------------------------------------

std::vector<std::uint8_t> TeletypeScreen::rowCharacters(int row,
                                                        int length) const {
  std::vector<std::uint8_t> characters;
  for (int column = 1; column <= length; ++column) {
    const std::uint8_t c = cells_.at(row, column).character;
    characters.push_back(ShowsBlank(c) ? ' ' : c);
  }
  return characters;
}

int TeletypeScreen::lastShownColumn(int row) const {
  for (int column = width(); column >= 1; --column)
    if (!ShowsBlank(cells_.at(row, column).character)) return column;
  return 0;
}

void TeletypeScreen::startPage(std::string& out) {
  // A head already at the start of an empty line needs no line end, so no blank line is left above
  // the page.
  if (!headKnown_ || headColumn_ != 1 || !line_.empty()) {
    out += kLineEnd;
    line_.clear();
  }
  headRow_ = 1;
  headColumn_ = 1;
  headKnown_ = true;
  pagePending_ = false;
}

void TeletypeScreen::newLine(std::string& out) {
  out += kLineEnd;
  ++headRow_;
  headColumn_ = 1;
  headKnown_ = true;
  line_.clear();
}

std::uint8_t TeletypeScreen::shownAt(int column) const {
  return std::size_t(column) <= line_.size() ? line_[std::size_t(column - 1)]
                                             : ' ';
}

// Only the columns from the first to the last that differ are printed; a
// column the line no longer has is printed blank.
void TeletypeScreen::printLine(std::string& out,
                               const std::vector<std::uint8_t>& wanted) {
  const int length = int(std::max(wanted.size(), line_.size()));
  auto wantedAt = [&](int column) -> std::uint8_t {
    return std::size_t(column) <= wanted.size()
               ? wanted[std::size_t(column - 1)]
               : ' ';
  };
  // With "ABC" shown and "A" wanted, first is 2 and last is 3: two blanks are printed and the head
  // ends on column 4.
  int first = 1;
  while (first <= length && wantedAt(first) == shownAt(first)) ++first;
  if (first > length) return;
  // Needs no lower bound, since column `first` is known to differ.
  int last = length;
  while (wantedAt(last) == shownAt(last)) --last;
  moveHead(out, first);
  for (int column = first; column <= last; ++column)
    AppendCp437Glyph(out, wantedAt(column), traits_.utf8);
  headColumn_ = last + 1;
  line_ = wanted;
  if (line_.size() < std::size_t(last)) line_.resize(std::size_t(last), ' ');
  while (!line_.empty() && line_.back() == ' ') line_.pop_back();
}

// Left by backspaces; right by printing again what the line shows.
void TeletypeScreen::moveHead(std::string& out, int column) {
  if (column < headColumn_)
    out.append(static_cast<std::size_t>(headColumn_ - column), '\b');
  // Relies on line_ being up to date: update() calls this after printLine(), or old text would be
  // printed back.
  for (; headColumn_ < column; ++headColumn_)
    AppendCp437Glyph(out, shownAt(headColumn_), traits_.utf8);
  headColumn_ = column;
}
