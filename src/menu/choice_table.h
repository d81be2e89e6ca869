// The menu's eight choices: the key that picks each, its announcement and
// the command lines it runs, and what every other answer does.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "services/lifecycle.h"

struct Services;

// Every call site in this file of a step that can fail has its own place,
// shown in an error report. Offsets from 0x0100 on are the choices' and the
// cycle's; the screens use those below.
inline constexpr std::uint16_t kMenuCodeSegment = 0x1000;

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
     {kMenuCodeSegment, 0x0100}, {{{kMenuCodeSegment, 0x0104}}}},
    {"2", " Executing TG-Node....",
     {"C:\\TG\\TGNODE.EXE"}, 1,
     {kMenuCodeSegment, 0x0110}, {{{kMenuCodeSegment, 0x0114}}}},
    {"3", " Executing Night Audit....",
     {"C:\\TG\\NITEAUDT.COM"}, 1,
     {kMenuCodeSegment, 0x0120}, {{{kMenuCodeSegment, 0x0124}}}},
    {"4", " Executing TG-System....",
     {"C:\\TG\\TGSYSTEM.EXE"}, 1,
     {kMenuCodeSegment, 0x0130}, {{{kMenuCodeSegment, 0x0134}}}},
    {"5", " Executing TG-Door....",
     {"C:\\TG\\TGDOOR.COM"}, 1,
     {kMenuCodeSegment, 0x0140}, {{{kMenuCodeSegment, 0x0144}}}},
    // The editor of Windows 9x first, then that of MS-DOS: on a machine with
    // only one of them the interpreter reports the other as missing.
    {"6", " Executing EDIT To Load TG.BAT....",
     {"C:\\WINDOWS\\COMMAND\\EDIT.COM C:\\TG\\TG.BAT",
      "C:\\DOS\\EDIT.COM C:\\TG\\TG.BAT"}, 2,
     {kMenuCodeSegment, 0x0150},
     {{{kMenuCodeSegment, 0x0154}, {kMenuCodeSegment, 0x0158}}}},
    {"7", " Executing Make TideGate Menu's....",
     {"C:\\TG\\MKTGMENU.EXE"}, 1,
     {kMenuCodeSegment, 0x0160}, {{{kMenuCodeSegment, 0x0164}}}},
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
