/*
 * Compares an emulated terminal screen with the picture it is meant to show and returns the
 * mismatches as text, each ending in "; ". Cells are compared first, then the cursor position,
 * then the terminal modes. An empty result means that none of these checks found a difference.
 */
#include "screen_check.h"

#include <vterm.h>

namespace {

// The kinds must agree as well as the values: a palette index never equals an RGB colour, even if
// both would look alike on screen.
bool Same(const ShownColour& shown, const FloorColour& wanted) {
  switch (wanted.kind) {
    case FloorColour::Kind::Default:
      return shown.isDefault;
    case FloorColour::Kind::Indexed:
      return !shown.isDefault && shown.indexed && shown.index == wanted.value;
    // The three channels are packed with red highest, so 255, 128, 0 becomes 0xFF8000 and is
    // compared with the wanted value as one number.
    case FloorColour::Kind::Rgb:
      return !shown.isDefault && !shown.indexed &&
             (shown.red << 16 | shown.green << 8 | shown.blue) == wanted.value;
  }
  return false;
}

std::string Describe(const FloorColour& colour) {
  switch (colour.kind) {
    case FloorColour::Kind::Default:
      return "default";
    case FloorColour::Kind::Indexed:
      return std::to_string(colour.value);
    case FloorColour::Kind::Rgb:
      return "#" + std::to_string(colour.value);
  }
  return "?";
}

std::string Describe(const ShownColour& colour) {
  if (colour.isDefault) return "default";
  if (colour.indexed) return std::to_string(colour.index);
  return "#" +
         std::to_string(colour.red << 16 | colour.green << 8 | colour.blue);
}

std::string Describe(const ShownCell& cell) {
  std::string text =
      "'" + (cell.text.empty() ? std::string(" ") : Utf8(cell.text)) + "' on " +
      Describe(cell.background) + " in " + Describe(cell.foreground);
  if (cell.bold) text += " bold";
  if (cell.blink) text += " blinking";
  if (cell.reverse) text += " reversed";
  if (cell.underline) text += " underlined";
  return text;
}

std::string Describe(const PictureCell& cell) {
  std::string glyph;
  // Code points from 0x80 up appear as '?' here, though the shown cell's text goes through Utf8.
  glyph += cell.glyph < 0x80 ? static_cast<char>(cell.glyph) : '?';
  if (cell.blank()) return "a blank on " + Describe(cell.pen.background);
  std::string text = "'" + glyph + "' on " + Describe(cell.pen.background) +
                     " in " + Describe(cell.pen.foreground);
  if (cell.pen.bold) text += " bold";
  if (cell.pen.blink) text += " blinking";
  return text;
}

// Reverse and underline fail even a blank cell, since both can leave visible marks where there is
// no glyph.
bool Shows(const ShownCell& shown, const PictureCell& wanted) {
  if (shown.reverse || shown.underline) return false;
  const bool blank = shown.text.empty() || shown.text == U" ";
  // A blank draws no glyph, so its foreground, bold and blink are ignored; an empty cell and a
  // written space count as the same.
  if (wanted.blank())
    return blank && Same(shown.background, wanted.pen.background);
  return shown.text == std::u32string(1, wanted.glyph) &&
         Same(shown.foreground, wanted.pen.foreground) &&
         Same(shown.background, wanted.pen.background) &&
         shown.bold == wanted.pen.bold && shown.blink == wanted.pen.blink;
}

}  // namespace

std::string ScreenDifferences(const VtermScreen& screen, const Picture& picture,
                              const TerminalForms& forms) {
  std::string differences;
  int count = 0;
  for (int row = 1; row <= picture.rows; ++row) {
    for (int column = 1; column <= picture.columns; ++column) {
      const ShownCell shown = screen.cell(row, column);
      const PictureCell& wanted = picture.at(row, column);
      if (Shows(shown, wanted)) continue;
      // Every mismatch is counted but only the first three are described, which keeps the message
      // short: with five, the last two become "2 more cells differ".
      if (++count <= 3) {
        differences += "row " + std::to_string(row) + " column " +
                       std::to_string(column) + " shows " + Describe(shown) +
                       ", not " + Describe(wanted) + "; ";
      }
    }
  }
  if (count > 3) {
    differences += std::to_string(count - 3) + " more cells differ; ";
  }
  if (screen.cursorRow() != picture.cursorRow ||
      screen.cursorColumn() != picture.cursorColumn) {
    differences += "the cursor is at " + std::to_string(screen.cursorRow()) +
                   "," + std::to_string(screen.cursorColumn()) + ", not " +
                   std::to_string(picture.cursorRow) + "," +
                   std::to_string(picture.cursorColumn) + "; ";
  }
  // This and the next two checks apply only if the matching entry in forms is set.
  if (forms.cursorVisibility && !screen.cursorVisible()) {
    differences += "the cursor is hidden; ";
  }
  if (forms.bracketedPaste && !screen.bracketedPaste()) {
    differences += "bracketed paste is off; ";
  }
  if (forms.cursorShape &&
      screen.cursorShape() != VTERM_PROP_CURSORSHAPE_UNDERLINE) {
    differences += "the cursor is not in its overwrite shape; ";
  }
  return differences;
}
