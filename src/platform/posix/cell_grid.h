// The program's cells as video memory would hold them, row by row: what
// both renderers keep of the screen, and (as a RowGrid of what it knows of
// each cell) what the terminal screen keeps of the terminal. Rows and
// columns count from 1.
//
// A row keeps its values one by one only up to the last that differs from
// the row's tail, the one value every column beyond holds: a screen of text
// costs little more than its text, however large the window, and blanking
// or scrolling whole rows costs a step a row, not a step a cell.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/platform.h"

template <typename T>
class RowGrid {
 public:
  RowGrid(ScreenSize size, T value)
      : size_(size),
        rows_(static_cast<std::size_t>(size.height), Row{{}, value}) {}

  ScreenSize size() const { return size_; }

  T at(int row, int column) const {
    const Row& r = rowAt(row);
    const auto i = static_cast<std::size_t>(column - 1);
    return i < r.head.size() ? r.head[i] : r.tail;
  }
  // The columns 1 to headLength(row) are kept one by one; every column
  // beyond holds tail(row).
  int headLength(int row) const {
    return static_cast<int>(rowAt(row).head.size());
  }
  T tail(int row) const { return rowAt(row).tail; }

  void set(int row, int column, T value) {
    change(row, column, column, [value](T& v) { v = value; });
  }
  // Columns `from` to `to` of `row` take `value`; `to` may be past the last.
  void fill(int row, int from, int to, T value) {
    change(row, from, to, [value](T& v) { v = value; });
  }
  // `apply` changes each value of columns `from` to `to` in place.
  template <typename Change>
  void change(int row, int from, int to, Change apply) {
    if (row < 1 || row > size_.height) return;
    from = std::max(from, 1);
    to = std::min(to, size_.width);
    if (from > to) return;
    Row& r = rows_[static_cast<std::size_t>(row - 1)];
    if (to == size_.width) {
      spread(r, from - 1);
      for (std::size_t i = static_cast<std::size_t>(from - 1);
           i < r.head.size(); ++i)
        apply(r.head[i]);
      apply(r.tail);
    } else {
      spread(r, to);
      for (int c = from; c <= to; ++c)
        apply(r.head[static_cast<std::size_t>(c - 1)]);
    }
    trim(r);
  }
  // Columns `from` to `to` of `row`, each its own value: valueAt(column).
  template <typename ValueAt>
  void assign(int row, int from, int to, ValueAt valueAt) {
    if (row < 1 || row > size_.height) return;
    from = std::max(from, 1);
    to = std::min(to, size_.width);
    if (from > to) return;
    Row& r = rows_[static_cast<std::size_t>(row - 1)];
    spread(r, to);
    for (int c = from; c <= to; ++c)
      r.head[static_cast<std::size_t>(c - 1)] = valueAt(c);
    trim(r);
  }
  void fillAll(T value) {
    for (Row& r : rows_) r = Row{{}, value};
  }

  // Rows top+1 to bottom move up one; `value` fills the bottom row. Rows
  // outside the grid, or top below bottom, change nothing.
  void scrollUp(int top, int bottom, T value) {
    if (top < 1 || top > bottom || bottom > size_.height) return;
    const auto first = rows_.begin() + (top - 1);
    const auto last = rows_.begin() + bottom;
    std::rotate(first, first + 1, last);
    *(last - 1) = Row{{}, value};
  }
  // A new size: the values that fit keep their places, the others are
  // dropped, new ones are `value`.
  void resize(ScreenSize size, T value) {
    for (Row& r : rows_) {
      if (size.width <= size_.width) {
        if (r.head.size() > static_cast<std::size_t>(size.width))
          r.head.resize(static_cast<std::size_t>(size.width));
      } else if (!(r.tail == value)) {
        spread(r, size_.width);
        r.tail = value;
      }
      trim(r);
    }
    rows_.resize(static_cast<std::size_t>(size.height), Row{{}, value});
    size_ = size;
  }

 private:
  struct Row {
    std::vector<T> head;
    T tail;
  };

  const Row& rowAt(int row) const {
    return rows_[static_cast<std::size_t>(row - 1)];
  }
  // The first `length` columns kept one by one.
  static void spread(Row& r, int length) {
    const auto n = static_cast<std::size_t>(std::max(length, 0));
    if (r.head.size() < n) r.head.resize(n, r.tail);
  }
  static void trim(Row& r) {
    while (!r.head.empty() && r.head.back() == r.tail) r.head.pop_back();
  }

  ScreenSize size_;
  std::vector<Row> rows_;
};

class CellGrid : public RowGrid<Cell> {
 public:
  explicit CellGrid(ScreenSize size, Cell blank = {})
      : RowGrid<Cell>(size, blank) {}

  // `count` characters in `attribute` from (row, column) on, as far as the
  // row goes.
  void write(int row, int column, const std::uint8_t* characters,
             std::size_t count, std::uint8_t attribute) {
    if (column < 1 || count == 0) return;
    const std::size_t room =
        static_cast<std::size_t>(std::max(size().width - column + 1, 0));
    const int last = column + static_cast<int>(std::min(count, room)) - 1;
    assign(row, column, last, [&](int c) {
      return Cell{characters[c - column], attribute};
    });
  }
};
