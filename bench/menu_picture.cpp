/*
 * Turns a text screen and a map of PC attribute bytes into the Picture that the floor's searches
 * take as their target. MenuPicture has DepthOf choose how colour can be shown, passes that depth
 * to PictureOf for the whole screen, then writes the prompt over it. Each attribute byte goes
 * through PenForAttribute, which gets both of its colours from ColourFor. Nothing is kept between
 * calls, so the result depends on the arguments and the constant tables alone.
 */
#include "menu_picture.h"

#include <array>
#include <sstream>

#include "support/golden_screens.h"

namespace {

// The PC palette as a VGA shows it.
constexpr std::array<int, 16> kPcRgb = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA,
                                        0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                        0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                        0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// PC colour order (blue first) to ANSI order (red first).
constexpr std::array<int, 8> kAnsiOf = {0, 4, 2, 6, 1, 5, 3, 7};

int Channel(int rgb, int shift) { return (rgb >> shift) & 0xFF; }

// No square root is taken because only the order of distances matters; the largest sum, 3 * 255 *
// 255, fits easily in an int.
int DistanceSquared(int a, int b) {
  int sum = 0;
  for (int shift : {16, 8, 0}) {
    const int d = Channel(a, shift) - Channel(b, shift);
    sum += d * d;
  }
  return sum;
}

// xterm's colours 16 to 255: a 6x6x6 cube, then 24 greys. 0 to 15 are the
// terminal's own choice, so never the nearest.
int Rgb256(int index) {
  if (index >= 232) {
    const int grey = 8 + 10 * (index - 232);
    return grey << 16 | grey << 8 | grey;
  }
  constexpr std::array<int, 6> kLevels = {0, 95, 135, 175, 215, 255};
  // The cube index is 36 * red + 6 * green + blue, each a level from 0 to 5: 130 gives 114, so
  // levels 3, 1, 0 and the colour 175, 95, 0.
  const int cube = index - 16;
  return kLevels[static_cast<std::size_t>(cube / 36)] << 16 |
         kLevels[static_cast<std::size_t>(cube / 6 % 6)] << 8 |
         kLevels[static_cast<std::size_t>(cube % 6)];
}

int Nearest256(int rgb) {
  int best = 16;
  for (int index = 17; index < 256; ++index) {
    // The strict comparison keeps the lowest index on a tie. 0xAA5500 ends at 130, only 5 and 10
    // away in red and green.
    if (DistanceSquared(Rgb256(index), rgb) <
        DistanceSquared(Rgb256(best), rgb)) {
      best = index;
    }
  }
  return best;
}

FloorColour ColourFor(int pc, ColourDepth depth) {
  switch (depth) {
    case ColourDepth::Direct:
      return {FloorColour::Kind::Rgb, kPcRgb[static_cast<std::size_t>(pc)]};
    case ColourDepth::Palette256:
      return {FloorColour::Kind::Indexed,
              Nearest256(kPcRgb[static_cast<std::size_t>(pc)])};
    case ColourDepth::Sixteen:
      // Only the low three bits are reordered; the bright bit is added back. PC 14 becomes 3 + 8 =
      // 11.
      return {FloorColour::Kind::Indexed,
              kAnsiOf[static_cast<std::size_t>(pc & 7)] + (pc & 8)};
    case ColourDepth::Eight:
      return {FloorColour::Kind::Indexed,
              kAnsiOf[static_cast<std::size_t>(pc & 7)]};
    case ColourDepth::None:
      break;
  }
  return {};
}

}  // namespace

ColourDepth DepthOf(const TerminalForms& forms) {
  // The richest depth is tested first, since a terminal with 256 colours also passes the smaller
  // limits.
  if (forms.directColour && forms.colours >= 8) return ColourDepth::Direct;
  if (forms.colours >= 256) return ColourDepth::Palette256;
  if (forms.colours >= 16) return ColourDepth::Sixteen;
  if (forms.colours >= 8) return ColourDepth::Eight;
  return ColourDepth::None;
}

FloorPen PenForAttribute(int attribute, ColourDepth depth,
                         const TerminalForms& forms) {
  const int foreground = attribute & 0x0F;
  FloorPen pen;
  pen.foreground = ColourFor(foreground, depth);
  pen.background = ColourFor((attribute >> 4) & 0x07, depth);
  const bool brightAsBold =
      depth == ColourDepth::Eight || depth == ColourDepth::None;
  // At these depths ColourFor drops the bright bit, so bold stands in for it: 0x0E sets bold, 0x06
  // does not.
  pen.bold = brightAsBold && forms.bold && foreground >= 8;
  pen.blink = forms.blink && (attribute & 0x80) != 0;
  return pen;
}

Picture PictureOf(const std::string& text, const std::string& attributes,
                  int rows, int columns, int fillAttribute, ColourDepth depth,
                  const TerminalForms& forms) {
  Picture picture(rows, columns, PenForAttribute(fillAttribute, depth, forms));
  std::istringstream textRows(text);
  std::istringstream attributeRows(attributes);
  std::string line, runs;
  // Rows beyond the attribute map keep the fill pen and stay blank.
  for (int row = 1; row <= rows && std::getline(attributeRows, runs); ++row) {
    std::getline(textRows, line);
    // The attributes of the row's cells, then its glyphs in them.
    std::istringstream in(runs);
    std::vector<int> cellAttributes;
    for (std::string run; in >> run;) {
      const std::size_t star = run.find('*');
      const int attribute = std::stoi(run.substr(0, star), nullptr, 16);
      const int count = std::stoi(run.substr(star + 1));
      cellAttributes.insert(cellAttributes.end(),
                            static_cast<std::size_t>(count), attribute);
    }
    for (int column = 1;
         column <= std::min(columns, static_cast<int>(cellAttributes.size()));
         ++column) {
      picture.at(row, column).pen = PenForAttribute(
          cellAttributes[static_cast<std::size_t>(column - 1)], depth, forms);
    }
    // A UTF-8 character takes at least one byte, so a column per byte is enough; the extra one
    // keeps the width above zero for an empty line. Only glyphs are copied from here, leaving the
    // pens set above.
    Picture glyphs(1, static_cast<int>(line.size()) + 1, FloorPen{});
    glyphs.write(1, 1, line, FloorPen{});
    for (int column = 1; column <= std::min(columns, glyphs.columns);
         ++column) {
      picture.at(row, column).glyph = glyphs.at(1, column).glyph;
    }
  }
  return picture;
}

Picture MenuPicture(int rows, int columns, const TerminalForms& forms) {
  const ColourDepth depth = DepthOf(forms);
  Picture picture =
      PictureOf(kMenuText, kMenuAttributes, rows, columns, 0x0E, depth, forms);
  const FloorPen prompt = PenForAttribute(0x01, depth, forms);
  // The place is fixed, so the screen needs at least 18 rows and 39 columns. The two characters
  // fill columns 37 and 38.
  picture.write(18, 37, "? ", prompt);
  picture.cursorRow = 18;
  picture.cursorColumn = 39;
  return picture;
}
