/*
 * Writes the closing screen from top to bottom, then ends the program. Each colour is set just
 * before the lines it is meant for, so the order of the calls is the layout. Control does not come
 * back to the menu cycle, whose loop has no exit of its own.
 */
#include "menu/farewell_screen.h"

#include <string_view>

#include "menu/code_segment.h"
#include "services/services.h"

namespace {

// One column further right than the menu's title and credit line.
constexpr std::string_view kTitle =
    "                            -=[ TIDEWARDEN 1.0 ]=-";
constexpr std::string_view kCredit =
    "                  -=[ The Launcher Menu For TideGate 3.51 ]=-";
constexpr std::string_view kAuthor =
    "                 -=[ Programmed & Desined By Tolvenmark ]=-";
constexpr std::string_view kDocumentation =
    "                  -=[ See TDWARDEN.DOC For More Info ]=-";

void blankLines(Console& console, int count) {
  for (int i = 0; i < count; ++i) console.writeLine({});
}

}  // namespace

// Offsets in the menu's code from 0110h on.
void FarewellScreen(Services& services) {
  Console& console = services.console;
  console.setColour({kMenuCodeSegment, 0x0110}, 14, 0);
  console.clearScreen();
  // The title becomes the fifth line and the credit the seventh, as in the menu.
  blankLines(console, 4);
  console.writeLine(kTitle);
  blankLines(console, 1);
  console.setColour({kMenuCodeSegment, 0x0120}, 31, 0);
  console.writeLine(kCredit);
  blankLines(console, 2);
  console.setColour({kMenuCodeSegment, 0x0130}, 1, 0);
  console.writeLine(kAuthor);
  blankLines(console, 1);
  console.setColour({kMenuCodeSegment, 0x0140}, 2, 0);
  console.writeLine(kDocumentation);
  blankLines(console, 1);
  console.setColour({kMenuCodeSegment, 0x0150}, 7, 0);
  // Must stay last: the function is declared noreturn.
  services.lifecycle.EndProgram();
}
