// The fewest bytes a draw of a given picture can take on a given terminal,
// starting from a screen whose cells, colours, cursor and modes are all
// unknown: the floor every draw of the program is measured against.
//
// The picture is what must be shown (each cell's glyph and colours, and
// the cursor), never what some program happened to draw. The bytes are
// counted over the forms the terminal's entry declares: cursor moves,
// carriage return, line feed, backspace, blanks, the erase forms and SGR,
// each in its shortest ECMA-48 spelling (parameters that equal the default
// left out). The floor is the sum of three minima found apart, each over
// every drawing, so it can lie a few bytes under the cheapest real one but
// never over it:
//
// - the modes the screen must be left in (the cursor shown, its overwrite
//   shape, bracketed paste), each set once;
// - the colour changes: every pen a cell must be written in has to be set
//   at least once, so the cheapest order of setting them all (Held-Karp
//   over the pens, from a pen that is unknown, so the first change resets);
// - the glyphs, moves and erases with the colours left aside: what must be
//   written, and for the moves a cheapest matching of where each run of
//   written cells is reached from to where it leads, which no order of
//   drawing can beat, even one that writes a run in pieces. Beside it, an
//   exact search over the drawings that write in reading order gives the
//   cheapest of those, at most a byte a row over the bound on the menu's
//   screen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct FloorColour {
  enum class Kind : std::uint8_t { Default, Indexed, Rgb };
  Kind kind = Kind::Default;
  int value = 0;  // the palette index, or 0xRRGGBB
  friend bool operator==(const FloorColour&, const FloorColour&) = default;
  friend auto operator<=>(const FloorColour&, const FloorColour&) = default;
};

struct FloorPen {
  FloorColour foreground, background;
  bool bold = false;
  bool blink = false;
  friend bool operator==(const FloorPen&, const FloorPen&) = default;
  friend auto operator<=>(const FloorPen&, const FloorPen&) = default;
};

struct PictureCell {
  char32_t glyph = U' ';  // a blank shows only its background
  FloorPen pen;
  bool blank() const { return glyph == U' '; }
};

struct Picture {
  int rows = 0, columns = 0;
  std::vector<PictureCell> cells;  // row by row
  int cursorRow = 1, cursorColumn = 1;

  Picture() = default;
  Picture(int rowCount, int columnCount, FloorPen blankPen);
  PictureCell& at(int row, int column);
  const PictureCell& at(int row, int column) const;
  // Writes `text` (UTF-8) from (row, column) on, in `pen`.
  void write(int row, int column, const std::string& text, FloorPen pen);
};

// What the terminal's entry declares, as far as drawing cares.
struct TerminalForms {
  bool backgroundColourErase = false;  // bce
  bool cursorAddress = true;           // cup
  bool columnAddress = false;          // hpa
  bool rowAddress = false;             // vpa
  bool cursorForward = true;           // cuf, cuf1
  bool cursorBackward = true;          // cub, cub1 (backspace)
  bool cursorUp = true;                // cuu, cuu1
  bool cursorDown = true;              // cud, cud1 (line feed)
  bool reverseIndex = false;           // ri
  bool eraseDisplay = true;            // ed, clear
  bool eraseLine = true;               // el (and its other parameters)
  // ech: never needed by the search, since with one blank background an
  // erase to the end of the row does as much for no more bytes.
  bool eraseCharacters = false;
  int colours = 0;                 // colors; 0 when none
  bool directColour = false;       // RGB or Tc
  bool bold = true, blink = true;  // bold, blink
  // SGR 22 and 25 end bold and blinking; a VT100 knows only the reset.
  bool endsBoldAndBlink = true;
  bool cursorVisibility = true;  // civis and cnorm
  bool cursorShape = false;      // Ss: DECSCUSR
  bool bracketedPaste = false;   // asked for: BE, or an emulator with colours
};

// The forms of the terminfo entry `term`; ends the program when there is
// none.
TerminalForms FormsOf(const std::string& term);

struct FloorParts {
  int modes = 0;   // cursor shown, its shape, bracketed paste
  int colour = 0;  // SGR
  // Glyphs, moves, erases (and autowrap off, where needed): the bound under
  // every drawing, and the cheapest drawing in reading order, which is what
  // a drawing can reach.
  int draw = 0;
  int readingOrderDraw = 0;
  int total() const { return modes + colour + draw; }
  int readingOrderTotal() const { return modes + colour + readingOrderDraw; }
};

// The floor of `picture`; nullopt for a picture whose blanks are not all of
// one background (the search assumes one, as every screen of the program
// has).
std::optional<FloorParts> FloorOf(const Picture& picture,
                                  const TerminalForms& forms);

// --- the parts, for the tests -------------------------------------------

int DecimalDigits(int value);
// The bytes of the shortest SGR that takes `from` (nullopt: unknown) to
// `to`; 0 when they are the same.
int SgrBytes(const std::optional<FloorPen>& from, const FloorPen& to,
             const TerminalForms& forms);
// The bytes of the cheapest cursor move between two known positions, and
// to a position from an unknown one.
int MoveBytes(const TerminalForms& forms, int fromRow, int fromColumn,
              int toRow, int toColumn);
int PlacingBytes(const TerminalForms& forms, int toRow, int toColumn);
// The same where cells may be written over on the way, a byte each, none
// of them further than `longestGap` before the place.
int TravelBytes(const TerminalForms& forms, int fromRow, int fromColumn,
                int toRow, int toColumn, int longestGap);
int PlacingTravelBytes(const TerminalForms& forms, int toRow, int toColumn,
                       int longestGap);
int ModeBytes(const TerminalForms& forms);
int ColourFloor(const Picture& picture, const TerminalForms& forms);
std::optional<int> DrawFloor(const Picture& picture,
                             const TerminalForms& forms);
int Utf8Bytes(char32_t glyph);
// A bound under every drawing in any order, not only in reading order:
// what must be written, and for the moves a cheapest matching of where
// each run of written cells is reached from (the start, or a run's end,
// its own included) to where it leads.
std::optional<int> AnyOrderDrawBound(const Picture& picture,
                                     const TerminalForms& forms);
