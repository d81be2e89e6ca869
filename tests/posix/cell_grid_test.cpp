// The renderers' grid of cells: its resize copy and its scroll, at the
// edges where an index could slip.
#include "platform/posix/cell_grid.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each cell's character names its place: 'a' + row - 1, then the column's
// digit in the attribute.
CellGrid Numbered(ScreenSize size) {
  CellGrid grid(size);
  for (int row = 1; row <= size.height; ++row)
    for (int column = 1; column <= size.width; ++column)
      grid.at(row, column) = {static_cast<std::uint8_t>('a' + row - 1),
                              static_cast<std::uint8_t>(column)};
  return grid;
}

std::string Rows(const CellGrid& grid) {
  std::string text;
  for (int row = 1; row <= grid.size().height; ++row) {
    for (int column = 1; column <= grid.size().width; ++column) {
      const Cell cell = grid.at(row, column);
      text += static_cast<char>(cell.character);
      text += cell == Cell{} ? '_' : static_cast<char>('0' + cell.attribute);
    }
    text += '/';
  }
  return text;
}

TEST(CellGrid, ResizeKeepsEveryCellThatFitsInItsPlaceAndBlanksTheNewOnes) {
  struct Case {
    ScreenSize to;
    std::string rows;
  };
  const Case cases[] = {
      {{3, 2}, "a1a2a3/b1b2b3/"},
      {{2, 3}, "a1a2/b1b2/c1c2/"},
      {{4, 2}, "a1a2a3 _/b1b2b3 _/"},
      {{2, 4}, "a1a2/b1b2/c1c2/ _ _/"},
      {{1, 1}, "a1/"},
  };
  for (const Case& c : cases) {
    CellGrid grid = Numbered({3, 3});
    grid.resize(c.to);
    EXPECT_EQ(grid.size(), c.to);
    EXPECT_EQ(grid.cellCount(),
              static_cast<std::size_t>(c.to.width * c.to.height));
    EXPECT_EQ(Rows(grid), c.rows) << c.to.width << "x" << c.to.height;
  }
}

TEST(CellGrid, ScrollMovesTheRowsBelowTheTopUpAndFillsTheBottom) {
  struct Case {
    int top, bottom;
    std::string rows;
  };
  const Cell blank = {'-', 4};
  const Case cases[] = {
      {1, 4, "b1b2/c1c2/d1d2/-4-4/"},
      {2, 3, "a1a2/c1c2/-4-4/d1d2/"},
      {3, 3, "a1a2/b1b2/-4-4/d1d2/"},
      // Outside the grid or upside down: nothing moves.
      {0, 4, "a1a2/b1b2/c1c2/d1d2/"},
      {1, 5, "a1a2/b1b2/c1c2/d1d2/"},
      {3, 2, "a1a2/b1b2/c1c2/d1d2/"},
  };
  for (const Case& c : cases) {
    CellGrid grid = Numbered({2, 4});
    grid.scrollUp(c.top, c.bottom, blank);
    EXPECT_EQ(Rows(grid), c.rows) << c.top << " to " << c.bottom;
  }
}

}  // namespace
