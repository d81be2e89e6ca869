/*
 * Checks how CutStringItem splits an input line into string items, and when it rejects the line.
 * The cut helper walks a line item by item, feeding the offset returned with one item into the
 * call for the next, and a table pairs lines with the expected values.
 */
#include "services/item_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

std::span<const std::uint8_t> bytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The values of `count` items, or nothing when the line does not fit them.
std::optional<std::vector<std::string>> cut(std::string_view line,
                                            std::size_t count) {
  std::vector<std::string> values;
  std::size_t at = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // The last flag decides what a comma means: with one item "1,2" is refused, with two it cuts
    // into 1 and 2. A lone "1" is refused for two items, because the first needs a comma after it.
    const ItemCut item = CutStringItem(bytes(line), at, i + 1 == count);
    if (!item.fits) return std::nullopt;
    // begin counts from the start of the whole line, not from at.
    values.emplace_back(line.substr(item.begin, item.length));
    at = item.next;
  }
  return values;
}

using Values = std::vector<std::string>;
const std::nullopt_t Redo = std::nullopt;

struct ItemCase {
  std::string line;
  std::size_t count;
  std::optional<Values> values;
};

TEST(ItemRules, CutsStringItemsOrAsksAgain) {
  const ItemCase cases[] = {
      {"", 1, Values{""}},
      {"   ", 1, Values{""}},
      {"\t\n ", 1, Values{""}},
      {"  1  ", 1, Values{"1"}},
      {"1 2", 1, Values{"1 2"}},
      {"abc\t", 1, Values{"abc\t"}},  // only spaces go at the end
      {"\tabc", 1, Values{"abc"}},
      {"1,2", 1, Redo},
      {",", 1, Redo},
      {"abc,", 1, Redo},
      {"\"8\"", 1, Values{"8"}},
      {"\"1,2\"", 1, Values{"1,2"}},
      {"\"abc", 1, Values{"abc"}},
      {"\" a b \"", 1, Values{" a b "}},
      {"\"8\"   ", 1, Values{"8"}},
      {"  \"8\"\t", 1, Values{"8"}},
      {"\"8\"x", 1, Redo},
      {"\"8\" x", 1, Redo},
      {"\"8\",", 1, Redo},
      {"\"\"", 1, Values{""}},
      {"a\"b", 1, Values{"a\"b"}},
      {"a\"b,c\"", 1, Redo},
      {"1,2", 2, Values{"1", "2"}},
      {" a , b ", 2, Values{"a", "b"}},
      {",", 2, Values{"", ""}},
      {"\"x,y\" , z", 2, Values{"x,y", "z"}},
      {"\"x\"y,z", 2, Redo},
      {"1", 2, Redo},
      {"1,2,3", 2, Redo},
      {"1,,3", 3, Values{"1", "", "3"}},
  };
  for (const ItemCase& c : cases)
    EXPECT_EQ(cut(c.line, c.count), c.values)
        << "line [" << c.line << "] items " << c.count;
}

}  // namespace
