// The bridge keeps its own copy of the menu's command lines; this holds it
// to the menu's choice table, line for line and choice for choice.
#include "comspec/menu_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/choice_table.h"

namespace comspec {
namespace {

TEST(MenuLines, AreTheCommandLinesOfTheMenusChoicesInOrder) {
  std::vector<std::pair<std::string, char>> menu, bridge;
  for (const MenuChoice& choice : kChoiceTable)
    for (std::size_t i = 0; i < choice.commandLineCount; ++i)
      menu.emplace_back(std::string(choice.commandLines[i]), choice.key[0]);
  for (const MenuLine& line : kMenuLines)
    bridge.emplace_back(std::string(line.line), line.choice);
  EXPECT_EQ(bridge, menu);
}

}  // namespace
}  // namespace comspec
