/*
 * Holds a screen's cells in one flat run, row after row, so scrolling is a single block move,
 * while a new size means copying the shared top left part into a fresh grid.
 */
#include "platform/posix/cell_grid.h"

#include <algorithm>

CellGrid::CellGrid(ScreenSize size)
    : size_(size), cells_(static_cast<std::size_t>(size.width * size.height)) {}

void CellGrid::scrollUp(int top, int bottom, Cell blank) {
  if (top < 1 || top > bottom || bottom > size_.height) return;
  const auto width = static_cast<std::ptrdiff_t>(size_.width);
  const auto first =
      cells_.begin() + static_cast<std::ptrdiff_t>(index(top, 1));
  const auto end =
      cells_.begin() + static_cast<std::ptrdiff_t>(index(bottom, 1)) + width;
  // The ranges overlap, but a forward copy is sound because the destination starts first. With top
  // equal to bottom it copies nothing.
  std::copy(first + width, end, first);
  std::fill(end - width, end, blank);
}

void CellGrid::resize(ScreenSize size) {
  CellGrid resized(size);
  for (int row = 1; row <= std::min(size.height, size_.height); ++row)
    for (int column = 1; column <= std::min(size.width, size_.width); ++column)
      resized.at(row, column) = at(row, column);
  *this = std::move(resized);
}
