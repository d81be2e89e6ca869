// The program's cells as video memory would hold them, row by row: what
// both renderers keep of the screen. Rows and columns count from 1.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/platform.h"

class CellGrid {
 public:
  explicit CellGrid(ScreenSize size);

  ScreenSize size() const { return size_; }
  std::size_t cellCount() const { return cells_.size(); }
  // The cell at (row, column) counted row by row from 0; the renderers keep
  // what they know of each cell by the same index.
  std::size_t index(int row, int column) const {
    return static_cast<std::size_t>((row - 1) * size_.width + (column - 1));
  }

  Cell operator[](std::size_t i) const { return cells_[i]; }
  Cell& operator[](std::size_t i) { return cells_[i]; }
  Cell at(int row, int column) const { return cells_[index(row, column)]; }
  Cell& at(int row, int column) { return cells_[index(row, column)]; }

  // Rows top+1 to bottom move up one; `blank` fills the bottom row. Rows
  // outside the grid, or top below bottom, change nothing.
  void scrollUp(int top, int bottom, Cell blank);
  // A new size: the cells that fit keep their places, the others are
  // dropped, new ones are blank.
  void resize(ScreenSize size);

 private:
  ScreenSize size_;
  std::vector<Cell> cells_;
};
