// The menu's eight choices: the key that picks each, its announcement and
// the command lines it runs, and what every other answer does.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "menu/code_segment.h"
#include "services/error_code.h"

struct Services;

struct MenuChoice {
  std::string_view key;
  std::string_view announcement;  // empty for the choice that leaves
  std::array<std::string_view, 2> commandLines{};
  std::size_t commandLineCount = 0;
  CallSite colourSite{};
  std::array<CallSite, 2> runSites{};
};

// clang-format off
inline constexpr std::array<MenuChoice, 8> kChoiceTable{{
    {"1", " Executing TideGate 3.51....",
     {"C:\\TG\\TG.BAT"}, 1,
     {kMenuCodeSegment, 0x0200}, {{{kMenuCodeSegment, 0x0204}}}},
    {"2", " Executing TG-Node....",
     {"C:\\TG\\TGNODE.EXE"}, 1,
     {kMenuCodeSegment, 0x0210}, {{{kMenuCodeSegment, 0x0214}}}},
    {"3", " Executing Night Audit....",
     {"C:\\TG\\NITEAUDT.COM"}, 1,
     {kMenuCodeSegment, 0x0220}, {{{kMenuCodeSegment, 0x0224}}}},
    {"4", " Executing TG-System....",
     {"C:\\TG\\TGSYSTEM.EXE"}, 1,
     {kMenuCodeSegment, 0x0230}, {{{kMenuCodeSegment, 0x0234}}}},
    {"5", " Executing TG-Door....",
     {"C:\\TG\\TGDOOR.COM"}, 1,
     {kMenuCodeSegment, 0x0240}, {{{kMenuCodeSegment, 0x0244}}}},
    // The editor of Windows 9x first, then that of MS-DOS: on a machine with
    // only one of them the interpreter reports the other as missing.
    {"6", " Executing EDIT To Load TG.BAT....",
     {"C:\\WINDOWS\\COMMAND\\EDIT.COM C:\\TG\\TG.BAT",
      "C:\\DOS\\EDIT.COM C:\\TG\\TG.BAT"}, 2,
     {kMenuCodeSegment, 0x0250},
     {{{kMenuCodeSegment, 0x0254}, {kMenuCodeSegment, 0x0258}}}},
    {"7", " Executing Make TideGate Menu's....",
     {"C:\\TG\\MKTGMENU.EXE"}, 1,
     {kMenuCodeSegment, 0x0260}, {{{kMenuCodeSegment, 0x0264}}}},
    {"8", "", {}, 0, {}, {}},
}};
// clang-format on

enum class Dispatch : std::uint8_t { Run, Redraw, Leave };

struct ChoiceLookup {
  Dispatch dispatch = Dispatch::Redraw;
  const MenuChoice* choice = nullptr;  // the choice to run, for Run only
};

// Compares byte for byte with "1" to "8" and then the empty text; any other
// answer runs choice 1.
ChoiceLookup LookUpAnswer(std::string_view answer);

// The announcement in 4 on 0, then each command line in turn; returns when
// the last has ended.
void RunChoice(Services& services, const MenuChoice& choice);
