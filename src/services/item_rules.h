// Cutting string items out of a finished answer line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

struct ItemCut {
  bool fits = false;      // false: the line does not fit the items
  std::size_t begin = 0;  // the item's text in the line
  std::size_t length = 0;
  std::size_t next = 0;  // where the following item starts
};

// Cuts the string item that starts at `from`. Behind the last item the line
// must end; behind any other there must be a comma.
ItemCut CutStringItem(std::span<const std::uint8_t> line, std::size_t from,
                      bool last);
