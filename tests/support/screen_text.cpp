/*
 * Renders a FakePlatform's cell grid as text, once as characters and once as runs of attribute
 * bytes. Both functions walk rows and columns from 1 and read through cellAt, which turns these
 * into an index of the row-by-row cell array.
 */
#include "support/screen_text.h"

#include <cstdio>

namespace {

const Cell& cellAt(const FakePlatform& platform, int row, int column) {
  // At width 80, row 2, column 1 is index 80. Nothing checks the range, so callers must stay
  // within the platform's size.
  return platform.cells[static_cast<std::size_t>(
      (row - 1) * platform.size.width + column - 1)];
}

}  // namespace

std::string ScreenText(const FakePlatform& platform) {
  std::string text;
  for (int row = 1; row <= platform.size.height; ++row) {
    std::string line;
    for (int column = 1; column <= platform.size.width; ++column) {
      const std::uint8_t c = cellAt(platform, row, column).character;
      line += (c < 0x20 || c >= 0x7F) ? '~' : static_cast<char>(c);
    }
    // In a row of blanks the search gives npos, and npos + 1 wraps to 0, so the whole line is
    // erased.
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + '\n';
  }
  return text;
}

std::string AttributeMap(const FakePlatform& platform) {
  std::string map;
  for (int row = 1; row <= platform.size.height; ++row) {
    int column = 1;
    while (column <= platform.size.width) {
      const std::uint8_t attribute = cellAt(platform, row, column).attribute;
      int run = 0;
      // The width is tested first, so a run never reads on into the next row.
      while (column <= platform.size.width &&
             cellAt(platform, row, column).attribute == attribute) {
        ++run;
        ++column;
      }
      char piece[16];
      std::snprintf(piece, sizeof piece, "%s%02X*%d", map.empty() || map.back() == '\n' ? "" : " ",
                    attribute, run);
      map += piece;
    }
    map += '\n';
  }
  return map;
}
