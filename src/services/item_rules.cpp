/*
 * Cuts one string item at a time out of a line. The first character behind any leading blanks
 * decides the form: a quote takes everything up to the next quote, commas included, and anything
 * else runs to the next comma.
 */
#include "services/item_rules.h"

namespace {

constexpr std::uint8_t kQuote = '"';
constexpr std::uint8_t kComma = ',';

constexpr bool isBlank(std::uint8_t c) {
  return c == ' ' || c == '\t' || c == '\n';
}

std::size_t skipBlanks(std::span<const std::uint8_t> line, std::size_t at) {
  while (at < line.size() && isBlank(line[at])) ++at;
  return at;
}

std::size_t find(std::span<const std::uint8_t> line, std::size_t at,
                 std::uint8_t c) {
  while (at < line.size() && line[at] != c) ++at;
  return at;
}

// Without a closing quote the item takes the rest of the line. In `"a,b" ,c` begin is 1, length 3
// and next 6, the comma.
ItemCut quoted(std::span<const std::uint8_t> line, std::size_t open) {
  const std::size_t close = find(line, open + 1, kQuote);
  ItemCut cut{true, open + 1, close - (open + 1), line.size()};
  if (close < line.size()) cut.next = skipBlanks(line, close + 1);
  return cut;
}

ItemCut unquoted(std::span<const std::uint8_t> line, std::size_t begin) {
  const std::size_t end = find(line, begin, kComma);
  std::size_t length = end - begin;
  // Only plain spaces are dropped behind the text; a tab there stays.
  while (length > 0 && line[begin + length - 1] == ' ') --length;
  return {true, begin, length, end};
}

}  // namespace

ItemCut CutStringItem(std::span<const std::uint8_t> line, std::size_t from,
                      bool last) {
  const std::size_t start = skipBlanks(line, from);
  ItemCut cut = start < line.size() && line[start] == kQuote
                    ? quoted(line, start)
                    : unquoted(line, start);
  const std::size_t end = cut.next;
  if (last) {
    cut.fits = end == line.size();
  } else {
    cut.fits = end < line.size() && line[end] == kComma;
    // When no comma was found this can point past the end of the line, so next counts only if fits
    // is true.
    cut.next = end + 1;
  }
  return cut;
}
