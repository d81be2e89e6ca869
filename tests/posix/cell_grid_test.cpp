// The renderers' grid of cells: its resize copy, its scroll, its writes and
// fills, at the edges where a column could slip, and that it keeps a row
// one cell at a time only as far as the row differs from its blank end.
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
      grid.set(row, column,
               {static_cast<std::uint8_t>('a' + row - 1),
                static_cast<std::uint8_t>(column)});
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
    grid.resize(c.to, Cell{});
    EXPECT_EQ(grid.size(), c.to);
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

TEST(CellGrid, WritesAndFillsStayInsideTheRow) {
  struct Case {
    const char* name;
    void (*edit)(CellGrid&);
    std::string rows;
  };
  const std::uint8_t text[] = {'x', 'y', 'z'};
  static const std::uint8_t* chars = text;
  const Case cases[] = {
      {"a write cut at the row's end",
       [](CellGrid& g) { g.write(1, 3, chars, 3, 5); }, " _ _x5/ _ _ _/"},
      {"a write from the first column",
       [](CellGrid& g) { g.write(2, 1, chars, 2, 5); }, " _ _ _/x5y5 _/"},
      {"a write outside the row or the grid",
       [](CellGrid& g) {
         g.write(1, 4, chars, 3, 5);
         g.write(1, 0, chars, 3, 5);
         g.write(3, 1, chars, 3, 5);
         g.write(0, 1, chars, 3, 5);
       },
       " _ _ _/ _ _ _/"},
      {"a fill to the end and past it",
       [](CellGrid& g) {
         g.fill(1, 2, 9, {'-', 4});
       },
       " _-4-4/ _ _ _/"},
      {"a fill in the middle",
       [](CellGrid& g) {
         g.fill(2, 2, 2, {'-', 4});
       },
       " _ _ _/ _-4 _/"},
      {"a fill upside down, or off the grid",
       [](CellGrid& g) {
         g.fill(1, 3, 2, {'-', 4});
         g.fill(3, 1, 3, {'-', 4});
       },
       " _ _ _/ _ _ _/"},
      {"a fill over a write's end",
       [](CellGrid& g) {
         g.write(1, 1, chars, 3, 5);
         g.fill(1, 3, 3, {'-', 4});
       },
       "x5y5-4/ _ _ _/"},
  };
  for (const Case& c : cases) {
    CellGrid grid({3, 2});
    c.edit(grid);
    EXPECT_EQ(Rows(grid), c.rows) << c.name;
  }
}

// A clear screen blanks whole rows, a menu writes short lines into them: the
// rows keep their text and no more, however wide they are.
TEST(CellGrid, KeepsOnlyWhatARowHoldsBeforeItsBlankEnd) {
  constexpr int kWidth = 1024;
  CellGrid grid({kWidth, 3});
  const Cell blank{' ', 0x0E};
  for (int row = 1; row <= 3; ++row) grid.fill(row, 1, kWidth, blank);
  EXPECT_EQ(grid.headLength(1), 0);
  EXPECT_EQ(grid.at(2, kWidth), blank);
  const std::uint8_t text[] = {'<', '1', '>'};
  grid.write(2, 17, text, 3, 0x03);
  EXPECT_EQ(grid.headLength(2), 19);
  EXPECT_EQ(grid.at(2, 16), blank);
  EXPECT_EQ(grid.at(2, 19), (Cell{'>', 0x03}));
  EXPECT_EQ(grid.at(2, 20), blank);
  // Blanked again in the same colours, the row is its blank end alone.
  grid.fill(2, 17, 19, blank);
  EXPECT_EQ(grid.headLength(2), 0);
  // A blank end of another colour keeps the cells before it.
  grid.write(3, 1, text, 3, 0x03);
  grid.fill(3, 2, kWidth, {' ', 0x01});
  EXPECT_EQ(grid.headLength(3), 1);
  EXPECT_EQ(grid.at(3, kWidth), (Cell{' ', 0x01}));
  // The scroll moves whole rows, the resize keeps them compact.
  grid.scrollUp(1, 3, blank);
  EXPECT_EQ(grid.headLength(1), 0);
  EXPECT_EQ(grid.headLength(2), 1);
  EXPECT_EQ(grid.at(2, 1), (Cell{'<', 0x03}));
  grid.resize({2 * kWidth, 3}, blank);
  EXPECT_EQ(grid.headLength(1), 0);
  EXPECT_EQ(grid.at(1, 2 * kWidth), blank);
  EXPECT_EQ(grid.headLength(2), kWidth) << "a blank end of another colour";
  EXPECT_EQ(grid.at(2, kWidth), (Cell{' ', 0x01}));
  EXPECT_EQ(grid.at(2, kWidth + 1), blank);
}

}  // namespace
