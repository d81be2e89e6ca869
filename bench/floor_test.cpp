// The floor's searches against exhaustive ones on screens small enough to
// try every sequence of forms: each cell's content is tracked as right or
// not, and a shortest-path search runs over the whole terminal state
// (cells, cursor known or not, pen known or not, autowrap) with every
// form the entry declares, in any order.
#include "floor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <queue>
#include <random>

#include "menu_picture.h"

namespace {

const FloorColour kDefault{};
FloorColour Indexed(int n) { return {FloorColour::Kind::Indexed, n}; }
FloorPen PenOf(FloorColour fg, FloorColour bg, bool bold = false,
               bool blink = false) {
  return {fg, bg, bold, blink};
}

TerminalForms Xterm() {
  TerminalForms f;
  f.backgroundColourErase = true;
  f.columnAddress = f.rowAddress = f.reverseIndex = true;
  f.eraseCharacters = true;
  f.colours = 256;
  f.cursorShape = f.bracketedPaste = true;
  return f;
}

TerminalForms Tmux() {
  TerminalForms f = Xterm();
  f.backgroundColourErase = false;
  f.eraseCharacters = false;
  return f;
}

TerminalForms Vt100() {
  TerminalForms f;
  f.colours = 0;
  f.endsBoldAndBlink = false;
  f.cursorVisibility = false;
  return f;
}

// --- the exhaustive search ------------------------------------------------

class Exhaustive {
 public:
  // With `pens` false, colours are left aside as the draw's search leaves
  // them: any write of the right glyph is right, and an erase gives the
  // blanks' background wherever the terminal erases in colour.
  // With `forward` true, each write must be at a cell after the one
  // before it in reading order (rows top to bottom, each left to right).
  Exhaustive(const Picture& picture, const TerminalForms& forms, bool pens,
             bool forward)
      : p_(picture), f_(forms), pens_(pens), forward_(forward) {
    cells_ = picture.rows * picture.columns;
    for (const PictureCell& c : picture.cells) {
      if (c.blank()) blank_ = c.pen.background;
    }
    if (pens_) {
      std::vector<FloorColour> colours = {kDefault};
      for (const PictureCell& c : picture.cells) {
        for (const FloorColour& colour : {c.pen.foreground, c.pen.background}) {
          if (std::find(colours.begin(), colours.end(), colour) ==
              colours.end()) {
            colours.push_back(colour);
          }
        }
      }
      for (const FloorColour& fg : colours) {
        for (const FloorColour& bg : colours) {
          for (bool bold : {false, true}) {
            for (bool blink : {false, true}) {
              universe_.push_back(PenOf(fg, bg, bold, blink));
            }
          }
        }
      }
    }
  }

  // The cheapest drawing's forms, after solve(), for failure messages.
  std::string path;

  int solve() {
    const int all = (1 << cells_) - 1;
    std::vector<int> dist(states(), kFar);
    std::vector<std::pair<int, std::string>> from(states(), {-1, ""});
    using Item = std::pair<int, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
    const State start{0, 0, 0, 0, 0, 0};
    dist[code(start)] = 0;
    queue.push({0, code(start)});
    while (!queue.empty()) {
      const auto [d, c] = queue.top();
      queue.pop();
      if (d > dist[c]) continue;
      const State s = decode(c);
      if (s.mask == all && s.row == p_.cursorRow &&
          s.column == p_.cursorColumn) {
        for (int at = c; from[static_cast<std::size_t>(at)].first >= 0;
             at = from[static_cast<std::size_t>(at)].first) {
          path = from[static_cast<std::size_t>(at)].second + " " + path;
        }
        return d;
      }
      for (const Step& step : successors(s)) {
        const int n = code(step.next);
        if (d + step.bytes < dist[n]) {
          dist[n] = d + step.bytes;
          from[n] = {c, step.form};
          queue.push({dist[n], n});
        }
      }
    }
    return kFar;
  }

 private:
  static constexpr int kFar = 1 << 28;
  struct State {
    int mask, row, column, pen, wrapOff;  // row, column, pen: 0 unknown
    int written;  // with `forward_`: the cells up to the last write, else 0
  };
  int rowsK() const { return p_.rows + 1; }
  int columnsK() const { return p_.columns + 1; }
  int pensK() const { return static_cast<int>(universe_.size()) + 1; }
  int writtenK() const { return forward_ ? cells_ + 1 : 1; }
  std::size_t states() const {
    return static_cast<std::size_t>(1 << cells_) * rowsK() * columnsK() *
           pensK() * 2 * writtenK();
  }
  int code(const State& s) const {
    return ((((s.mask * rowsK() + s.row) * columnsK() + s.column) * pensK() +
             s.pen) *
                2 +
            s.wrapOff) *
               writtenK() +
           s.written;
  }
  State decode(int c) const {
    State s;
    s.written = c % writtenK(), c /= writtenK();
    s.wrapOff = c % 2, c /= 2;
    s.pen = c % pensK(), c /= pensK();
    s.column = c % columnsK(), c /= columnsK();
    s.row = c % rowsK(), c /= rowsK();
    s.mask = c;
    return s;
  }
  int bit(int row, int column) const {
    return 1 << ((row - 1) * p_.columns + column - 1);
  }
  const PictureCell& want(int row, int column) const {
    return p_.at(row, column);
  }
  const FloorPen* pen(const State& s) const {
    return s.pen == 0 ? nullptr
                      : &universe_[static_cast<std::size_t>(s.pen - 1)];
  }

  // Whether a glyph written at the cell in the state's pen is right.
  bool writtenRight(const State& s, int row, int column, char32_t glyph) const {
    const PictureCell& w = want(row, column);
    if (glyph != w.glyph) return false;
    if (!pens_) return true;
    const FloorPen* now = pen(s);
    if (now == nullptr) return false;
    return w.blank() ? now->background == w.pen.background : *now == w.pen;
  }
  // Whether an erase leaves the cell right.
  bool erasedRight(const State& s, int row, int column) const {
    const PictureCell& w = want(row, column);
    if (!w.blank()) return false;
    if (!f_.backgroundColourErase) return w.pen.background == kDefault;
    if (!pens_) return true;
    const FloorPen* now = pen(s);
    return now != nullptr && now->background == w.pen.background;
  }
  State erase(State s, int fromRow, int fromColumn, int toRow,
              int toColumn) const {
    for (int r = fromRow; r <= toRow; ++r) {
      for (int c = 1; c <= p_.columns; ++c) {
        if ((r == fromRow && c < fromColumn) || (r == toRow && c > toColumn)) {
          continue;
        }
        if (erasedRight(s, r, c)) {
          s.mask |= bit(r, c);
        } else {
          s.mask &= ~bit(r, c);
        }
      }
    }
    return s;
  }

  static int Counted(int n) { return 3 + (n > 1 ? DecimalDigits(n) : 0); }

  struct Step {
    State next;
    int bytes;
    std::string form;
  };
  std::vector<Step> successors(const State& s) const {
    std::vector<Step> out;
    const int R = p_.rows, C = p_.columns;
    std::string form;
    const auto go = [&](State n, int bytes) {
      out.push_back({n, bytes, form});
    };
    const auto named = [&](std::string name, int a = -1, int b = -1) {
      form = std::move(name);
      if (a >= 0) form += std::to_string(a);
      if (b >= 0) form += "," + std::to_string(b);
    };
    const auto moved = [&](int row, int column) {
      State n = s;
      n.row = row, n.column = column;
      return n;
    };
    // Moves.
    if (f_.cursorAddress) {
      for (int r = 1; r <= R; ++r) {
        for (int c = 1; c <= C; ++c) {
          named("CUP", r, c);
          go(moved(r, c), 3 + (r > 1 ? DecimalDigits(r) : 0) +
                              (c > 1 ? 1 + DecimalDigits(c) : 0));
        }
      }
    }
    if (f_.rowAddress) {
      for (int r = 1; r <= R; ++r)
        named("VPA", r), go(moved(r, s.column), Counted(r));
    }
    if (f_.columnAddress) {
      for (int c = 1; c <= C; ++c)
        named("HPA", c), go(moved(s.row, c), Counted(c));
    }
    named("CR"), go(moved(s.row, 1), 1);
    named("LF");
    if (s.row > 0 && s.row < R && f_.cursorDown)
      go(moved(s.row + 1, s.column), 1);
    named("RI");
    if (s.row > 1 && f_.reverseIndex) go(moved(s.row - 1, s.column), 2);
    named("BS");
    if (s.column > 1 && f_.cursorBackward) go(moved(s.row, s.column - 1), 1);
    for (int n = 1; n < std::max(R, C); ++n) {
      named("CUF", n);
      if (s.column > 0 && f_.cursorForward) {
        go(moved(s.row, std::min(C, s.column + n)), Counted(n));
      }
      named("CUB", n);
      if (s.column > 0 && f_.cursorBackward) {
        go(moved(s.row, std::max(1, s.column - n)), Counted(n));
      }
      named("CUD", n);
      if (s.row > 0 && f_.cursorDown) {
        go(moved(std::min(R, s.row + n), s.column), Counted(n));
      }
      named("CUU", n);
      if (s.row > 0 && f_.cursorUp)
        go(moved(std::max(1, s.row - n), s.column), Counted(n));
    }
    // Autowrap off.
    if (!s.wrapOff) {
      State n = s;
      n.wrapOff = 1;
      named("?7l"), go(n, 5);
    }
    // Colours.
    for (int q = 1; pens_ && q <= static_cast<int>(universe_.size()); ++q) {
      if (q == s.pen) continue;
      State n = s;
      n.pen = q;
      named("SGR", q);
      const FloorPen* now = pen(s);
      go(n, SgrBytes(now ? std::optional<FloorPen>(*now) : std::nullopt,
                     universe_[static_cast<std::size_t>(q - 1)], f_));
    }
    const bool known = s.row > 0 && s.column > 0;
    // Writing: the cell's glyph, or a blank.
    const int here = (s.row - 1) * C + s.column;  // cells up to this one
    if (known && (s.column < C || s.wrapOff) &&
        (!forward_ || here > s.written)) {
      for (char32_t glyph : {want(s.row, s.column).glyph, U' '}) {
        State n = s;
        if (forward_) n.written = here;
        if (writtenRight(s, s.row, s.column, glyph)) {
          n.mask |= bit(s.row, s.column);
        } else {
          n.mask &= ~bit(s.row, s.column);
        }
        n.column = std::min(C, s.column + 1);
        named(glyph == U' ' ? "' '" : "glyph");
        go(n, Utf8Bytes(glyph));
      }
    }
    // Erases.
    if (f_.eraseDisplay) {
      named("ED2"), go(erase(s, 1, 1, R, C), 4);
      if (known) {
        named("ED0"), go(erase(s, s.row, s.column, R, C), 3);
        named("ED1"), go(erase(s, 1, 1, s.row, s.column), 4);
      }
    }
    if (f_.eraseLine && s.row > 0) {
      named("EL2"), go(erase(s, s.row, 1, s.row, C), 4);
      if (known) {
        named("EL0"), go(erase(s, s.row, s.column, s.row, C), 3);
        named("EL1"), go(erase(s, s.row, 1, s.row, s.column), 4);
      }
    }
    if (f_.eraseCharacters && known) {
      for (int n = 1; s.column + n - 1 <= C; ++n) {
        named("ECH", n);
        go(erase(s, s.row, s.column, s.row, s.column + n - 1), Counted(n));
      }
    }
    return out;
  }

  const Picture& p_;
  const TerminalForms& f_;
  bool pens_;
  bool forward_;
  int cells_ = 0;
  FloorColour blank_;
  std::vector<FloorPen> universe_;
};

// Random pictures of the program's kind: glyphs of one to three bytes in a
// few pens, on blanks of one background.
Picture RandomPicture(std::mt19937& random, int rows, int columns,
                      const FloorColour& blank, bool colours) {
  const std::vector<FloorPen> pens =
      colours ? std::vector<FloorPen>{PenOf(Indexed(3), blank),
                                      PenOf(Indexed(227), blank, false, true),
                                      PenOf(kDefault, Indexed(1))}
              : std::vector<FloorPen>{PenOf(kDefault, kDefault, true),
                                      PenOf(kDefault, kDefault),
                                      PenOf(kDefault, kDefault, true, true)};
  const std::u32string glyphs = U"ab\u00e9\u2500";
  Picture picture(rows, columns, PenOf(kDefault, blank));
  std::uniform_int_distribution<int> pick(0, 9);
  for (PictureCell& cell : picture.cells) {
    const int roll = pick(random);
    if (roll < 5) continue;  // blank
    cell.glyph = glyphs[static_cast<std::size_t>(roll) % glyphs.size()];
    cell.pen = pens[static_cast<std::size_t>(pick(random)) % pens.size()];
  }
  picture.cursorRow = 1 + pick(random) % rows;
  picture.cursorColumn = 1 + pick(random) % columns;
  return picture;
}

std::string Shown(const Picture& picture) {
  std::string text;
  for (int r = 1; r <= picture.rows; ++r) {
    text += "|";
    for (int c = 1; c <= picture.columns; ++c) {
      const char32_t g = picture.at(r, c).glyph;
      text += g < 0x80 ? static_cast<char>(g) : '*';
    }
    text += "|";
  }
  return text + " cursor " + std::to_string(picture.cursorRow) + "," +
         std::to_string(picture.cursorColumn);
}

struct Case {
  const char* name;
  TerminalForms forms;
  FloorColour blank;
  bool colours;
};

std::vector<Case> Cases() {
  return {{"xterm, black blanks", Xterm(), Indexed(16), true},
          {"xterm, default blanks", Xterm(), kDefault, true},
          {"tmux (no bce), black blanks", Tmux(), Indexed(16), true},
          {"tmux (no bce), default blanks", Tmux(), kDefault, true},
          {"vt100", Vt100(), kDefault, false}};
}

// --- the tests
// ----------------------------------------------------------------

TEST(FloorSearch, DrawSearchFindsTheCheapestForwardDrawing) {
  std::mt19937 random(20261226);
  for (const Case& c : Cases()) {
    for (const auto& [rows, columns] :
         {std::pair{1, 5}, {2, 3}, {3, 3}, {2, 5}}) {
      for (int trial = 0; trial < 8; ++trial) {
        const Picture picture =
            RandomPicture(random, rows, columns, c.blank, c.colours);
        Exhaustive search(picture, c.forms, false, true);
        const int exhaustive = search.solve();
        EXPECT_EQ(DrawFloor(picture, c.forms), exhaustive)
            << c.name << ": " << Shown(picture) << ": " << search.path;
      }
    }
  }
}

// The bound over every order against the exhaustive search over every
// order: never above it, and never above the cheapest forward drawing.
// Rows as wide as 11 let a drawing gain by writing a row in two pieces.
TEST(FloorSearch, TheBoundOverEveryOrderNeverExceedsAnyDrawing) {
  std::mt19937 random(515);
  for (const Case& c : Cases()) {
    for (const auto& [rows, columns] :
         {std::pair{1, 5}, {2, 3}, {3, 3}, {2, 5}, {1, 11}}) {
      for (int trial = 0; trial < 6; ++trial) {
        const Picture picture =
            RandomPicture(random, rows, columns, c.blank, c.colours);
        Exhaustive search(picture, c.forms, false, false);
        const int exhaustive = search.solve();
        const int bound = *AnyOrderDrawBound(picture, c.forms);
        EXPECT_LE(bound, exhaustive)
            << c.name << ": " << Shown(picture) << ": " << search.path;
        EXPECT_LE(bound, *DrawFloor(picture, c.forms))
            << c.name << ": " << Shown(picture);
      }
    }
  }
}

// Drawings that beat taking each run whole, in one piece: a row written
// from the cursor's place to its end, then from its start up to the
// cursor, which is left where it must be; and a screen cleared by an
// erase whose cursor is reached by writing a blank after the placement.
TEST(FloorSearch,
     TheBoundHoldsForARunWrittenInPiecesAndACursorReachedByWriting) {
  const FloorPen black = PenOf(kDefault, Indexed(16));
  const struct {
    const char* name;
    int rows, columns;
    FloorPen blank;
    const char* glyphs;
    int cursorColumn;
    TerminalForms forms;
  } cases[] = {
      {"a row of black blanks, no bce", 1, 11, black, "", 6, Tmux()},
      {"a row of glyphs", 1, 11, black, "abcdefghijk", 6, Xterm()},
      {"an erased screen", 2, 5, PenOf(kDefault, kDefault), "", 2, Xterm()},
  };
  for (const auto& c : cases) {
    Picture picture(c.rows, c.columns, c.blank);
    picture.write(1, 1, c.glyphs, c.blank);
    picture.cursorRow = 1;
    picture.cursorColumn = c.cursorColumn;
    Exhaustive search(picture, c.forms, false, false);
    const int exhaustive = search.solve();
    EXPECT_LE(*AnyOrderDrawBound(picture, c.forms), exhaustive)
        << c.name << ": " << search.path;
  }
}

// The bound is not far under what a drawing can do on the menu's screen:
// each row may close on itself for a carriage return where a drawing
// moves on to the next row, which costs it a line feed too.
TEST(FloorSearch, OnTheMenuTheBoundLiesAtMostAByteARowUnderTheForwardDrawing) {
  for (const auto& [rows, columns] : {std::pair{25, 80}, {60, 200}}) {
    for (const TerminalForms& forms : {Tmux(), Xterm()}) {
      const Picture menu = MenuPicture(rows, columns, forms);
      const int bound = *AnyOrderDrawBound(menu, forms);
      const int forward = *DrawFloor(menu, forms);
      EXPECT_LE(bound, forward);
      EXPECT_LE(forward - bound, rows + 1) << rows << "x" << columns;
    }
  }
}

TEST(FloorSearch, FloorNeverExceedsTheCheapestDrawingWithColours) {
  std::mt19937 random(7);
  for (const Case& c : Cases()) {
    for (const auto& [rows, columns] : {std::pair{1, 4}, {2, 2}, {2, 3}}) {
      for (int trial = 0; trial < 3; ++trial) {
        const Picture picture =
            RandomPicture(random, rows, columns, c.blank, c.colours);
        Exhaustive search(picture, c.forms, true, false);
        const int exhaustive = search.solve();
        const FloorParts parts = *FloorOf(picture, c.forms);
        const int floor = parts.colour + parts.draw;
        EXPECT_LE(floor, exhaustive)
            << c.name << ": " << Shown(picture) << ": " << search.path;
      }
    }
  }
}

// With one pen the colour part is one change from the unknown pen, which
// every drawing pays: the floor is then the cheapest drawing itself.
TEST(FloorSearch, FloorIsTheCheapestDrawingWhenOnePenWillDo) {
  std::mt19937 random(99);
  for (const Case& c : Cases()) {
    for (int trial = 0; trial < 4; ++trial) {
      Picture picture = RandomPicture(random, 2, 3, c.blank, c.colours);
      for (PictureCell& cell : picture.cells)
        cell.pen = PenOf(kDefault, c.blank);
      Exhaustive search(picture, c.forms, true, true);
      EXPECT_EQ(ColourFloor(picture, c.forms) + *DrawFloor(picture, c.forms),
                search.solve())
          << c.name << ": " << Shown(picture) << ": " << search.path;
    }
  }
}

// The cheapest move between two places, by a shortest-path search over the
// moves the entry declares, against the closed form the search uses; and
// with cells written over on the way, a byte each, against the travel the
// bound matches runs by (a shortest path, which the bound relies on).
TEST(FloorParts, MovesAreTheShortestOverEveryFormDeclared) {
  for (const TerminalForms& forms : {Xterm(), Vt100()}) {
    for (const auto& size : {std::pair{12, 12}, {3, 120}}) {
      // Plain names, not a structured binding: the lambdas below use them.
      const int rows = size.first;
      const int columns = size.second;
      const auto counted = [](int n) {
        return 3 + (n > 1 ? DecimalDigits(n) : 0);
      };
      // Places are 1-based; 0 is unknown.
      const auto index = [&](int r, int c) { return r * (columns + 1) + c; };
      const auto shortest = [&](int fromRow, int fromColumn,
                                bool writing = false) {
        std::vector<int> dist(
            static_cast<std::size_t>((rows + 1) * (columns + 1)), 1 << 20);
        using Item = std::pair<int, std::pair<int, int>>;
        std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
        dist[static_cast<std::size_t>(index(fromRow, fromColumn))] = 0;
        queue.push({0, {fromRow, fromColumn}});
        while (!queue.empty()) {
          const int d = queue.top().first;
          const auto [r, c] = queue.top().second;
          queue.pop();
          const auto go = [&](int nr, int nc, int bytes) {
            int& slot = dist[static_cast<std::size_t>(index(nr, nc))];
            if (d + bytes < slot)
              slot = d + bytes, queue.push({slot, {nr, nc}});
          };
          for (int tr = 1; tr <= rows; ++tr) {
            for (int tc = 1; tc <= columns; ++tc) {
              go(tr, tc,
                 3 + (tr > 1 ? DecimalDigits(tr) : 0) +
                     (tc > 1 ? 1 + DecimalDigits(tc) : 0));
            }
          }
          for (int n = 1; n <= std::max(rows, columns); ++n) {
            if (forms.rowAddress && n <= rows) go(n, c, counted(n));
            if (forms.columnAddress && n <= columns) go(r, n, counted(n));
            if (c > 0) go(r, std::min(columns, c + n), counted(n));
            if (c > 0) go(r, std::max(1, c - n), counted(n));
            if (r > 0) go(std::min(rows, r + n), c, counted(n));
            if (r > 0) go(std::max(1, r - n), c, counted(n));
          }
          go(r, 1, 1);  // CR
          if (writing && r > 0 && c > 0 && c < columns) go(r, c + 1, 1);
          if (r > 0 && r < rows) go(r + 1, c, 1);            // LF
          if (c > 1) go(r, c - 1, 1);                        // BS
          if (r > 1 && forms.reverseIndex) go(r - 1, c, 2);  // RI
        }
        return dist;
      };
      const int longestGap =
          3 + DecimalDigits(rows) + 1 + DecimalDigits(columns) + 1;
      const std::vector<int> fromUnknown = shortest(0, 0);
      const std::vector<int> writingFromUnknown = shortest(0, 0, true);
      for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c) {
          const auto at = static_cast<std::size_t>(index(r, c));
          ASSERT_EQ(PlacingBytes(forms, r, c), fromUnknown[at])
              << "to " << r << "," << c;
          ASSERT_EQ(PlacingTravelBytes(forms, r, c, longestGap),
                    writingFromUnknown[at])
              << "writing, to " << r << "," << c;
        }
      }
      for (const auto& [fr, fc] : {std::pair{1, 1},
                                   {rows, columns},
                                   {2, columns / 2 + 1},
                                   {rows / 2 + 1, 3},
                                   {rows, 1}}) {
        const std::vector<int> dist = shortest(fr, fc);
        const std::vector<int> writing = shortest(fr, fc, true);
        for (int r = 1; r <= rows; ++r) {
          for (int c = 1; c <= columns; ++c) {
            const auto at = static_cast<std::size_t>(index(r, c));
            ASSERT_EQ(MoveBytes(forms, fr, fc, r, c), dist[at])
                << fr << "," << fc << " to " << r << "," << c;
            ASSERT_EQ(TravelBytes(forms, fr, fc, r, c, longestGap), writing[at])
                << "writing, " << fr << "," << fc << " to " << r << "," << c;
          }
        }
      }
    }
  }
}

TEST(FloorParts, ColourChangesAreSpeltShortest) {
  const FloorPen yellowOnBlack = PenOf(Indexed(227), Indexed(16));
  const FloorPen blinkingWhite = PenOf(Indexed(231), Indexed(16), false, true);
  const FloorPen cyan = PenOf(Indexed(6), kDefault);
  const struct {
    std::optional<FloorPen> from;
    FloorPen to;
    TerminalForms forms;
    std::string sequence;
  } cases[] = {
      {std::nullopt, yellowOnBlack, Xterm(), "\x1b[;38;5;227;48;5;16m"},
      {std::nullopt, PenOf(kDefault, kDefault), Xterm(), "\x1b[m"},
      {yellowOnBlack, blinkingWhite, Xterm(), "\x1b[5;38;5;231m"},
      {blinkingWhite, yellowOnBlack, Xterm(), "\x1b[25;38;5;227m"},
      {yellowOnBlack, cyan, Xterm(), "\x1b[;36m"},
      {PenOf(kDefault, kDefault, true), PenOf(kDefault, kDefault), Xterm(),
       "\x1b[m"},
      {PenOf(Indexed(3), kDefault, true), PenOf(Indexed(3), kDefault), Xterm(),
       "\x1b[22m"},
      // A VT100 ends bold only by the reset.
      {PenOf(kDefault, kDefault, true, true),
       PenOf(kDefault, kDefault, false, true), Vt100(), "\x1b[;5m"},
      {PenOf(Indexed(9), kDefault), PenOf(Indexed(12), kDefault), Xterm(),
       "\x1b[94m"},
      {yellowOnBlack, yellowOnBlack, Xterm(), ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SgrBytes(c.from, c.to, c.forms),
              static_cast<int>(c.sequence.size()))
        << c.sequence.substr(1);
  }
}

// The colour part against every order of setting the pens, through every
// pen of the colours in play: no order, and no detour through another pen,
// is cheaper than the search's.
TEST(FloorParts, PensAreSetInTheCheapestOrder) {
  std::mt19937 random(3);
  const std::vector<FloorColour> colours = {kDefault, Indexed(3), Indexed(16),
                                            Indexed(231)};
  std::vector<FloorPen> universe;
  for (const FloorColour& fg : colours) {
    for (const FloorColour& bg : colours) {
      for (int attributes = 0; attributes < 4; ++attributes) {
        universe.push_back(PenOf(fg, bg, attributes & 1, attributes & 2));
      }
    }
  }
  const TerminalForms forms = Xterm();
  // Detours: the cheapest change between two pens, by way of any others.
  const std::size_t n = universe.size();
  std::vector<std::vector<int>> via(n, std::vector<int>(n));
  for (std::size_t a = 0; a < n; ++a) {
    for (std::size_t b = 0; b < n; ++b)
      via[a][b] = SgrBytes(universe[a], universe[b], forms);
  }
  for (std::size_t k = 0; k < n; ++k) {
    for (std::size_t a = 0; a < n; ++a) {
      for (std::size_t b = 0; b < n; ++b) {
        ASSERT_LE(via[a][b], via[a][k] + via[k][b]);
      }
    }
  }
  for (int trial = 0; trial < 30; ++trial) {
    std::vector<FloorPen> pens;
    std::uniform_int_distribution<std::size_t> pick(0, n - 1);
    while (pens.size() < 4) {
      const FloorPen pen = universe[pick(random)];
      if (pen.background == Indexed(16) &&
          std::find(pens.begin(), pens.end(), pen) == pens.end()) {
        pens.push_back(pen);
      }
    }
    Picture picture(1, 4, PenOf(kDefault, Indexed(16)));
    for (int c = 1; c <= 4; ++c)
      picture.at(1, c) = {U'x', pens[static_cast<std::size_t>(c - 1)]};
    std::sort(pens.begin(), pens.end());
    int cheapest = 1 << 20;
    do {
      int bytes = SgrBytes(std::nullopt, pens[0], forms);
      for (std::size_t i = 1; i < pens.size(); ++i)
        bytes += SgrBytes(pens[i - 1], pens[i], forms);
      cheapest = std::min(cheapest, bytes);
    } while (std::next_permutation(pens.begin(), pens.end()));
    EXPECT_EQ(ColourFloor(picture, forms), cheapest);
  }
}

}  // namespace
