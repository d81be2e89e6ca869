#include "floor.h"

#include <algorithm>
#include <array>
#include <limits>
#include <map>

namespace {

constexpr int kNever = std::numeric_limits<int>::max() / 4;

// --- SGR -----------------------------------------------------------------

int ColourParameterBytes(const FloorColour& colour, bool foreground,
                         const TerminalForms& forms) {
  switch (colour.kind) {
    case FloorColour::Kind::Default:
      return 2;  // 39, 49
    case FloorColour::Kind::Indexed:
      if (colour.value < 8) return 2;  // 3n, 4n
      if (colour.value < 16 && forms.colours >= 16) {
        return foreground ? 2 : 3;  // 9n, 10n
      }
      return 5 + DecimalDigits(colour.value);  // 38;5;n
    case FloorColour::Kind::Rgb:
      return 5 + DecimalDigits(colour.value >> 16) +
             DecimalDigits((colour.value >> 8) & 0xFF) +
             DecimalDigits(colour.value & 0xFF) + 2;  // 38;2;r;g;b
  }
  return kNever;
}

// A CSI ... m of parameters with these lengths.
int SgrOf(const std::vector<int>& parameters) {
  if (parameters.empty()) return 0;
  int bytes = 3 + static_cast<int>(parameters.size()) - 1;
  for (const int p : parameters) bytes += p;
  return bytes;
}

// --- moves ----------------------------------------------------------------

// "CSI n X" with n left out where it is 1.
int CountedBytes(int n) { return 3 + (n > 1 ? DecimalDigits(n) : 0); }

int CupBytes(int row, int column) {
  return 3 + (row > 1 ? DecimalDigits(row) : 0) +
         (column > 1 ? 1 + DecimalDigits(column) : 0);
}

int VerticalBytes(const TerminalForms& forms, int from, int to) {
  if (from == to) return 0;
  int best = kNever;
  if (forms.rowAddress) best = CountedBytes(to);  // VPA
  if (to > from) {
    if (forms.cursorDown) {
      best = std::min({best, to - from, CountedBytes(to - from)});
    }
  } else {
    if (forms.reverseIndex) best = std::min(best, 2 * (from - to));
    if (forms.cursorUp) best = std::min(best, CountedBytes(from - to));
  }
  return best;
}

int ForwardBytes(const TerminalForms& forms, int from, int to) {
  int best = kNever;
  if (forms.columnAddress) best = CountedBytes(to);  // HPA
  if (forms.cursorForward) best = std::min(best, CountedBytes(to - from));
  return best;
}

int HorizontalBytes(const TerminalForms& forms, int from, int to) {
  if (from == to) return 0;
  if (to == 1) return 1;  // CR
  if (to > from) return ForwardBytes(forms, from, to);
  int best = 1 + ForwardBytes(forms, 1, to);  // CR, then forward
  if (forms.columnAddress) best = std::min(best, CountedBytes(to));
  if (forms.cursorBackward) {
    best = std::min({best, from - to, CountedBytes(from - to)});
  }
  return best;
}

// The column from an unknown one.
int ColumnBytes(const TerminalForms& forms, int to) {
  if (to == 1) return 1;
  int best = 1 + ForwardBytes(forms, 1, to);
  if (forms.columnAddress) best = std::min(best, CountedBytes(to));
  return best;
}

// --- the pen-free search --------------------------------------------------

// Where the cursor is in a state of the search: at the cell the scan has
// reached, or on the last cell of the row before it (after writing that
// cell: with autowrap off the cursor stays there).
enum Cursor : int { kAtScan = 0, kAtRowEnd = 1 };
// What an erase since the last absolute placement covers from the scan on.
enum Erased : int { kNone = 0, kRowRest = 1, kScreenRest = 2 };

class DrawSearch {
 public:
  DrawSearch(const Picture& picture, const TerminalForms& forms)
      : p_(picture), forms_(forms), cells_(picture.rows * picture.columns) {
    for (const PictureCell& cell : picture.cells) {
      if (cell.blank()) {
        blank_ = cell.pen.background;
        anyBlank_ = true;
      }
    }
    // An erase leaves blanks in the pen's background where the terminal
    // erases in colour, else in the default one.
    blanksErase_ = anyBlank_ && (forms.backgroundColourErase ||
                                 blank_.kind == FloorColour::Kind::Default);
    // Writing through more cells than the dearest move is never cheaper
    // than moving.
    longestGap_ = CupBytes(picture.rows, picture.columns) + 1;
  }

  bool oneBackground() const {
    for (const PictureCell& cell : p_.cells) {
      if (cell.blank() && cell.pen.background != blank_) return false;
    }
    return true;
  }

  int run() {
    int best = search(false);
    if (blanksErase_ && forms_.eraseDisplay) {
      best = std::min(best, 4 + search(true));  // CSI 2 J
    }
    return best;
  }

 private:
  int row(int t) const { return t / p_.columns + 1; }
  int column(int t) const { return t % p_.columns + 1; }
  int rowStart(int r) const { return (r - 1) * p_.columns; }
  const PictureCell& cell(int t) const {
    return p_.cells[static_cast<std::size_t>(t)];
  }

  // Whether cell t is right without being written, with the scan at p.
  bool readyAt(int t, int p, int erased, bool cleared) const {
    if (!cell(t).blank() || !blanksErase_) return false;
    return cleared || erased == kScreenRest ||
           (erased == kRowRest && row(t) == row(p));
  }

  // The first cell from p on that must still be written.
  int nextToWrite(int p, int erased, bool cleared) const {
    int t = p;
    while (t < cells_ && readyAt(t, p, erased, cleared)) ++t;
    return t;
  }

  struct Index {
    int p, cursor, erased, wrapOff;
  };
  std::size_t slot(const Index& i) const {
    return ((static_cast<std::size_t>(i.p) * 2 + i.cursor) * 3 + i.erased) * 2 +
           i.wrapOff;
  }
  // Where the cursor stands in a state.
  std::pair<int, int> at(const Index& i) const {
    if (i.cursor == kAtRowEnd) return {row(i.p) - 1, p_.columns};
    return {row(i.p), column(i.p)};
  }
  int move(const Index& from, int to) const {
    const auto [r, c] = at(from);
    return MoveBytes(forms_, r, c, row(to), column(to));
  }

  int search(bool cleared) {
    cost_.assign(static_cast<std::size_t>(cells_ + 1) * 12, kNever);
    int done = kNever;
    // From the unknown cursor: a placement on a cell at or shortly before
    // the first one to write, or a row erase there.
    const int first = nextToWrite(0, kNone, cleared);
    if (first == cells_) {
      return PlacingBytes(forms_, p_.cursorRow, p_.cursorColumn);
    }
    for (int s = std::max(0, first - longestGap_); s <= first; ++s) {
      relax({s, kAtScan, kNone, 0}, PlacingBytes(forms_, row(s), column(s)));
    }
    rowErases(std::nullopt, 0, first, 0, cleared);
    for (int p = 0; p <= cells_; ++p) {
      // A state at the row's end moves to the same cell's: that one first.
      for (int cursor : {kAtRowEnd, kAtScan}) {
        for (int erased : {kNone, kRowRest, kScreenRest}) {
          for (int wrapOff : {0, 1}) {
            const Index i{p, cursor, erased, wrapOff};
            const int c = cost_[slot(i)];
            if (c >= kNever) continue;
            done = std::min(done, step(i, c, cleared));
          }
        }
      }
    }
    return done;
  }

  void relax(const Index& i, int c) {
    int& slotCost = cost_[slot(i)];
    slotCost = std::min(slotCost, c);
  }

  // Every way on from state i at cost c; gives the cost of ending there
  // when nothing is left to write.
  int step(const Index& i, int c, bool cleared) {
    const int next = nextToWrite(i.p, i.erased, cleared);
    int finished = kNever;
    if (next == cells_) {
      // Done, but for the cursor: moved there, or written on to it below.
      const auto [r, col] = at(i);
      finished = c + MoveBytes(forms_, r, col, p_.cursorRow, p_.cursorColumn);
      if (i.p == cells_) return finished;
    }
    if (i.cursor == kAtScan) {
      // Erase from the cursor on: the rest of the row, or of the screen.
      if (blanksErase_ && i.erased == kNone && forms_.eraseLine) {
        relax({i.p, kAtScan, kRowRest, i.wrapOff}, c + 3);  // CSI K
      }
      if (blanksErase_ && i.erased != kScreenRest && forms_.eraseDisplay) {
        relax({i.p, kAtScan, kScreenRest, i.wrapOff}, c + 3);  // CSI J
      }
      // Write the cell.
      const int bytes = Utf8Bytes(cell(i.p).glyph);
      if (column(i.p) == p_.columns) {
        const int wrap = i.wrapOff ? 0 : 5;  // CSI ? 7 l
        relax({i.p + 1, kAtRowEnd,
               i.erased == kScreenRest ? kScreenRest : kNone, 1},
              c + bytes + wrap);
      } else {
        relax({i.p + 1, kAtScan, i.erased, i.wrapOff}, c + bytes);
      }
    }
    // Move over cells that are right already to one at or shortly before
    // the next to write.
    const int from = i.cursor == kAtScan ? i.p + 1 : i.p;
    for (int s = std::max(from, next - longestGap_);
         s <= std::min(next, cells_ - 1); ++s) {
      const int erased = i.erased == kScreenRest ? kScreenRest
                         : (i.erased == kRowRest && row(s) == row(i.p))
                             ? kRowRest
                             : kNone;
      relax({s, kAtScan, erased, i.wrapOff}, c + move(i, s));
    }
    rowErases(i, i.p, next, c, cleared);
    return finished;
  }

  // Erasing a whole row on reaching it: every blank of the row is right,
  // and writing goes on from any cell up to its first glyph. Only for rows
  // the scan reaches without writing, and that still need their blanks.
  void rowErases(const std::optional<Index>& from, int p, int next, int c,
                 bool cleared) {
    if (!blanksErase_ || !forms_.eraseLine || cleared) return;
    if (from && from->erased == kScreenRest) return;
    const int lastRow = row(std::min(next, cells_ - 1));
    for (int r = row(p); r <= lastRow; ++r) {
      const int start = rowStart(r);
      if (start < p) continue;  // the scan has been on this row
      for (int t = start; t < start + p_.columns; ++t) {
        const int reach =
            from ? c + move(*from, t) : PlacingBytes(forms_, row(t), column(t));
        relax({t, kAtScan, kRowRest, from ? from->wrapOff : 0},
              reach + 4);  // CSI 2 K
        if (!cell(t).blank()) break;
      }
    }
  }

  const Picture& p_;
  const TerminalForms& forms_;
  int cells_;
  FloorColour blank_;
  bool anyBlank_ = false;
  bool blanksErase_ = false;
  int longestGap_ = 0;
  std::vector<int> cost_;
};

}  // namespace

// --- the picture ------------------------------------------------------------

Picture::Picture(int rowCount, int columnCount, FloorPen blankPen)
    : rows(rowCount),
      columns(columnCount),
      cells(static_cast<std::size_t>(rowCount * columnCount),
            PictureCell{U' ', blankPen}) {}

PictureCell& Picture::at(int row, int column) {
  return cells[static_cast<std::size_t>((row - 1) * columns + column - 1)];
}

const PictureCell& Picture::at(int row, int column) const {
  return cells[static_cast<std::size_t>((row - 1) * columns + column - 1)];
}

void Picture::write(int row, int column, const std::string& text,
                    FloorPen pen) {
  for (std::size_t i = 0; i < text.size(); ++column) {
    const auto byte = static_cast<unsigned char>(text[i]);
    char32_t glyph = byte;
    int length = 1;
    if (byte >= 0xF0) {
      glyph = byte & 0x07, length = 4;
    } else if (byte >= 0xE0) {
      glyph = byte & 0x0F, length = 3;
    } else if (byte >= 0xC0) {
      glyph = byte & 0x1F, length = 2;
    }
    for (int k = 1; k < length; ++k) {
      glyph =
          (glyph << 6) |
          (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) &
           0x3F);
    }
    i += static_cast<std::size_t>(length);
    at(row, column) = {glyph, pen};
  }
}

// --- the parts
// ----------------------------------------------------------------

int DecimalDigits(int value) {
  int digits = 1;
  while (value >= 10) {
    value /= 10;
    ++digits;
  }
  return digits;
}

int Utf8Bytes(char32_t glyph) {
  return glyph < 0x80 ? 1 : glyph < 0x800 ? 2 : glyph < 0x10000 ? 3 : 4;
}

int SgrBytes(const std::optional<FloorPen>& from, const FloorPen& to,
             const TerminalForms& forms) {
  // From a reset (an empty first parameter): what differs from the
  // defaults.
  std::vector<int> reset = {0};
  if (to.foreground.kind != FloorColour::Kind::Default) {
    reset.push_back(ColourParameterBytes(to.foreground, true, forms));
  }
  if (to.background.kind != FloorColour::Kind::Default) {
    reset.push_back(ColourParameterBytes(to.background, false, forms));
  }
  if (to.bold) reset.push_back(1);
  if (to.blink) reset.push_back(1);
  int best = reset.size() == 1 ? 3 : SgrOf(reset);
  if (!from) return best;
  if (*from == to) return 0;
  const bool needsReset =
      !forms.endsBoldAndBlink &&
      ((from->bold && !to.bold) || (from->blink && !to.blink));
  if (needsReset) return best;
  std::vector<int> change;
  if (from->foreground != to.foreground) {
    change.push_back(ColourParameterBytes(to.foreground, true, forms));
  }
  if (from->background != to.background) {
    change.push_back(ColourParameterBytes(to.background, false, forms));
  }
  if (from->bold != to.bold) change.push_back(to.bold ? 1 : 2);
  if (from->blink != to.blink) change.push_back(to.blink ? 1 : 2);
  return std::min(best, SgrOf(change));
}

int MoveBytes(const TerminalForms& forms, int fromRow, int fromColumn,
              int toRow, int toColumn) {
  int best = VerticalBytes(forms, fromRow, toRow) +
             HorizontalBytes(forms, fromColumn, toColumn);
  if (forms.cursorAddress) best = std::min(best, CupBytes(toRow, toColumn));
  return best;
}

int PlacingBytes(const TerminalForms& forms, int toRow, int toColumn) {
  int best = kNever;
  if (forms.cursorAddress) {
    best = std::min(CupBytes(toRow, toColumn),
                    3 + MoveBytes(forms, 1, 1, toRow, toColumn));
  }
  if (forms.rowAddress) {
    best = std::min(best, CountedBytes(toRow) + ColumnBytes(forms, toColumn));
  }
  return best;
}

int ModeBytes(const TerminalForms& forms) {
  // Set together: CSI ? 25 ; 2004 h.
  std::vector<int> set;
  if (forms.cursorVisibility) set.push_back(2);
  if (forms.bracketedPaste) set.push_back(4);
  int bytes = set.empty() ? 0 : SgrOf(set) + 1;
  if (forms.cursorShape) bytes += 5;  // CSI 3 SP q
  return bytes;
}

int ColourFloor(const Picture& picture, const TerminalForms& forms) {
  // The pens glyphs are written in, and the blanks' background where no
  // glyph's pen has it and the blanks cannot do without it.
  std::vector<FloorPen> pens;
  std::optional<FloorColour> blank;
  for (const PictureCell& cell : picture.cells) {
    if (cell.blank()) {
      blank = cell.pen.background;
    } else if (std::find(pens.begin(), pens.end(), cell.pen) == pens.end()) {
      pens.push_back(cell.pen);
    }
  }
  bool blankNode = false;
  if (blank) {
    const bool given = std::any_of(
        pens.begin(), pens.end(),
        [&](const FloorPen& pen) { return pen.background == *blank; });
    const bool erasedWithout = !forms.backgroundColourErase &&
                               blank->kind == FloorColour::Kind::Default;
    blankNode = !given && !erasedWithout;
  }
  const int n = static_cast<int>(pens.size()) + (blankNode ? 1 : 0);
  if (n == 0) return 0;
  const int blankIndex = blankNode ? n - 1 : -1;
  const auto pen = [&](int i) { return pens[static_cast<std::size_t>(i)]; };
  // The blanks' node is a pen of that background whose other attributes
  // are free: a change to it or from it counts only what it must.
  const auto withBlank = [&](FloorPen p) {
    p.background = *blank;
    return p;
  };
  FloorPen bare;
  if (blankNode) bare.background = *blank;
  const auto cost = [&](std::optional<int> from, int to) {
    if (to != blankIndex) {
      if (!from) return SgrBytes(std::nullopt, pen(to), forms);
      if (*from == blankIndex)
        return SgrBytes(withBlank(pen(to)), pen(to), forms);
      return SgrBytes(pen(*from), pen(to), forms);
    }
    // The background alone, even from an unknown pen.
    int bytes = blank->kind == FloorColour::Kind::Default
                    ? 3
                    : 3 + ColourParameterBytes(*blank, false, forms);
    if (from)
      bytes =
          std::min(bytes, SgrBytes(pen(*from), withBlank(pen(*from)), forms));
    return bytes;
  };
  const auto un = static_cast<std::size_t>(n);
  std::vector<std::vector<int>> edge(un, std::vector<int>(un, 0));
  for (int a = 0; a < n; ++a) {
    for (int b = 0; b < n; ++b) {
      if (a != b)
        edge[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] =
            cost(a, b);
    }
  }
  // Passing through one pen on the way to another never costs less than
  // the direct change; the closure makes the search safe either way.
  for (std::size_t k = 0; k < un; ++k) {
    for (std::size_t a = 0; a < un; ++a) {
      for (std::size_t b = 0; b < un; ++b) {
        edge[a][b] = std::min(edge[a][b], edge[a][k] + edge[k][b]);
      }
    }
  }
  // Held-Karp: the cheapest order that sets every pen at least once.
  const std::size_t subsets = std::size_t{1} << un;
  std::vector<std::vector<int>> best(subsets, std::vector<int>(un, kNever));
  for (std::size_t a = 0; a < un; ++a) {
    best[std::size_t{1} << a][a] = cost(std::nullopt, static_cast<int>(a));
  }
  for (std::size_t set = 1; set < subsets; ++set) {
    for (std::size_t last = 0; last < un; ++last) {
      const int c = best[set][last];
      if (c >= kNever) continue;
      for (std::size_t next = 0; next < un; ++next) {
        if (set >> next & 1) continue;
        const std::size_t grown = set | (std::size_t{1} << next);
        best[grown][next] = std::min(best[grown][next], c + edge[last][next]);
      }
    }
  }
  return *std::min_element(best[subsets - 1].begin(), best[subsets - 1].end());
}

std::optional<int> DrawFloor(const Picture& picture,
                             const TerminalForms& forms) {
  DrawSearch search(picture, forms);
  if (!search.oneBackground()) return std::nullopt;
  return search.run();
}

// The cheapest way for the cursor to get from one place to another while
// writing nothing that must stay: moves, then cells written over (a byte
// each at least) on the way to the target.
int TravelBytes(const TerminalForms& forms, int fromRow, int fromColumn,
                int toRow, int toColumn, int longestGap) {
  int best = MoveBytes(forms, fromRow, fromColumn, toRow, toColumn);
  for (int k = 1; k <= std::min(longestGap, toColumn - 1); ++k) {
    best = std::min(
        best, MoveBytes(forms, fromRow, fromColumn, toRow, toColumn - k) + k);
  }
  return best;
}

int PlacingTravelBytes(const TerminalForms& forms, int toRow, int toColumn,
                       int longestGap) {
  int best = PlacingBytes(forms, toRow, toColumn);
  for (int k = 1; k <= std::min(longestGap, toColumn - 1); ++k) {
    best = std::min(best, PlacingBytes(forms, toRow, toColumn - k) + k);
  }
  return best;
}

namespace {

// The least total cost of a perfect matching of rows to columns
// (Hungarian method, with potentials).
long long CheapestMatching(const std::vector<std::vector<long long>>& cost) {
  const std::size_t n = cost.size();
  constexpr long long kFar = std::numeric_limits<long long>::max() / 4;
  std::vector<long long> u(n + 1), v(n + 1);
  std::vector<std::size_t> match(n + 1), way(n + 1);
  for (std::size_t row = 1; row <= n; ++row) {
    match[0] = row;
    std::size_t column = 0;
    std::vector<long long> least(n + 1, kFar);
    std::vector<bool> used(n + 1, false);
    do {
      used[column] = true;
      const std::size_t r = match[column];
      long long delta = kFar;
      std::size_t next = 0;
      for (std::size_t c = 1; c <= n; ++c) {
        if (used[c]) continue;
        const long long reduced = cost[r - 1][c - 1] - u[r] - v[c];
        if (reduced < least[c]) least[c] = reduced, way[c] = column;
        if (least[c] < delta) delta = least[c], next = c;
      }
      for (std::size_t c = 0; c <= n; ++c) {
        if (used[c]) {
          u[match[c]] += delta;
          v[c] -= delta;
        } else {
          least[c] -= delta;
        }
      }
      column = next;
    } while (match[column] != 0);
    do {
      const std::size_t previous = way[column];
      match[column] = match[previous];
      column = previous;
    } while (column != 0);
  }
  long long total = 0;
  for (std::size_t c = 1; c <= n; ++c) total += cost[match[c] - 1][c - 1];
  return total;
}

}  // namespace

std::optional<int> AnyOrderDrawBound(const Picture& picture,
                                     const TerminalForms& forms) {
  DrawSearch search(picture, forms);
  if (!search.oneBackground()) return std::nullopt;
  bool anyBlank = false;
  FloorColour blank;
  for (const PictureCell& cell : picture.cells) {
    if (cell.blank()) anyBlank = true, blank = cell.pen.background;
  }
  const bool blanksErase =
      anyBlank &&
      (forms.backgroundColourErase ||
       blank.kind == FloorColour::Kind::Default) &&
      (forms.eraseDisplay || forms.eraseLine || forms.eraseCharacters);
  const int longestGap = CupBytes(picture.rows, picture.columns) + 1;
  int best = kNever;
  // Without any erase every cell must be written; with one (three bytes at
  // least), every blank is taken as right for nothing.
  for (const bool erasing : {false, true}) {
    if (erasing && !blanksErase) continue;
    struct Run {
      int row, first, last, bytes;
    };
    std::vector<Run> runs;
    for (int r = 1; r <= picture.rows; ++r) {
      for (int c = 1; c <= picture.columns; ++c) {
        const PictureCell& cell = picture.at(r, c);
        if (erasing && cell.blank()) continue;
        if (!runs.empty() && runs.back().row == r &&
            runs.back().last == c - 1) {
          runs.back().last = c;
          runs.back().bytes += Utf8Bytes(cell.glyph);
        } else {
          runs.push_back({r, c, c, Utf8Bytes(cell.glyph)});
        }
      }
    }
    int bytes = erasing ? 3 : 0;
    bool lastColumn = false;
    for (const Run& run : runs) {
      bytes += run.bytes;
      lastColumn = lastColumn || run.last == picture.columns;
    }
    if (lastColumn) bytes += 5;  // CSI ? 7 l
    const int toCursor = PlacingTravelBytes(forms, picture.cursorRow,
                                            picture.cursorColumn, longestGap);
    if (runs.empty()) {
      best = std::min(best, bytes + toCursor);
      continue;
    }
    // Take the last write of each cell that must be written, in the order
    // they come: each is reached from the start or from where the write
    // before it left the cursor, and each leaves the cursor for the next
    // or for the cursor's place. That is a matching of where writes leave
    // the cursor to where they begin, at the cheapest travel between them.
    // A drawing may write a run in pieces, leaving it at some cell and
    // coming back to that cell later; since travel is a shortest path,
    // sending what came to the cell straight to where the piece left for
    // costs no more, so runs may be taken whole, but then a run's end may
    // lead back to its own start, and the start straight to the cursor's
    // place (a row written from the cursor on, then up to it).
    const std::size_t n = runs.size();
    std::vector<std::vector<long long>> cost(n + 1,
                                             std::vector<long long>(n + 1));
    const auto after = [&](const Run& run) {
      return std::pair{run.row, std::min(run.last + 1, picture.columns)};
    };
    for (std::size_t j = 0; j < n; ++j) {
      cost[0][j] =
          PlacingTravelBytes(forms, runs[j].row, runs[j].first, longestGap);
    }
    cost[0][n] = toCursor;
    for (std::size_t i = 0; i < n; ++i) {
      const auto [r, c] = after(runs[i]);
      for (std::size_t j = 0; j < n; ++j) {
        cost[i + 1][j] =
            TravelBytes(forms, r, c, runs[j].row, runs[j].first, longestGap);
      }
      cost[i + 1][n] = TravelBytes(forms, r, c, picture.cursorRow,
                                   picture.cursorColumn, longestGap);
    }
    best = std::min(best, bytes + static_cast<int>(CheapestMatching(cost)));
  }
  return best;
}

std::optional<FloorParts> FloorOf(const Picture& picture,
                                  const TerminalForms& forms) {
  const std::optional<int> forward = DrawFloor(picture, forms);
  const std::optional<int> bound = AnyOrderDrawBound(picture, forms);
  if (!forward || !bound) return std::nullopt;
  return FloorParts{ModeBytes(forms), ColourFloor(picture, forms), *bound,
                    *forward};
}
