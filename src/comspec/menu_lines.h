// The command lines the menu hands its interpreter, in the order of its
// choices (choice 6 runs two). The bridge keeps its own copy: it shares no
// header with the menu, and a test holds the two to each other.
#pragma once

#include <array>
#include <string_view>

namespace comspec {

struct MenuLine {
  std::string_view line;
  char choice;  // the menu key that runs it
};

inline constexpr std::array<MenuLine, 8> kMenuLines{{
    {"C:\\TG\\TG.BAT", '1'},
    {"C:\\TG\\TGNODE.EXE", '2'},
    {"C:\\TG\\NITEAUDT.COM", '3'},
    {"C:\\TG\\TGSYSTEM.EXE", '4'},
    {"C:\\TG\\TGDOOR.COM", '5'},
    {"C:\\WINDOWS\\COMMAND\\EDIT.COM C:\\TG\\TG.BAT", '6'},
    {"C:\\DOS\\EDIT.COM C:\\TG\\TG.BAT", '6'},
    {"C:\\TG\\MKTGMENU.EXE", '7'},
}};

}  // namespace comspec
