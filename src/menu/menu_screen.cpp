/*
 * Draws the menu afresh on each turn of the menu cycle and returns without reading anything. The
 * text goes out strictly downwards, with blank lines as the only vertical spacing and a colour set
 * ahead of each group. The answer is read and looked up by the caller, so the choice lines here
 * are text only and select nothing.
 */
#include "menu/menu_screen.h"

#include <array>
#include <string_view>

#include "menu/code_segment.h"
#include "services/services.h"

namespace {

constexpr std::string_view kTitle =
    "                           -=[ TIDEWARDEN 1.0 ]=-";
constexpr std::string_view kCredit =
    "                 -=[ The Launcher Menu For TideGate 3.51 ]=-";
constexpr std::string_view kPrompt = "  Make A Selection [1 2 3 4 5 6 7 8]";

// One line for each choice, in the order of their keys.
constexpr std::array<std::string_view, 8> kChoiceLines{
    "                <1>...................Execute TideGate 3.51",
    "                <2>.................................TG Node",
    "                <3>.............................Night Audit",
    "                <4>...............................TG System",
    "                <5>.................................TG Door",
    "                <6>...........................Modify TG.BAT",
    "                <7>......Compile Menu's (Need MKTGMENU.EXE)",
    "                <8>....................................Quit",
};

void blankLines(Console& console, int count) {
  for (int i = 0; i < count; ++i) console.writeLine({});
}

}  // namespace

// Each set colour has its own offset in the menu's code.
void MenuScreen(Services& services) {
  Console& console = services.console;
  console.setColour({kMenuCodeSegment, 0x0010}, 14, 0);
  console.clearScreen();
  blankLines(console, 3);
  console.writeLine(kTitle);
  blankLines(console, 2);
  console.setColour({kMenuCodeSegment, 0x0020}, 31, 0);
  console.writeLine(kCredit);
  blankLines(console, 1);
  console.setColour({kMenuCodeSegment, 0x0030}, 3, 0);
  // With the blank lines counted, the choices are the ninth to sixteenth lines and the prompt the
  // eighteenth.
  for (std::string_view line : kChoiceLines) console.writeLine(line);
  blankLines(console, 1);
  console.setColour({kMenuCodeSegment, 0x0040}, 1, 0);
  // Not writeLine: the answer request carries no prompt text, so the typed answer has to follow on
  // this line.
  console.writeText(kPrompt);
}
