// The terminfo entry read apart from the floor's search: <term.h> defines
// macros (columns, lines) that would clash with its names, so it comes
// after them.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "floor.h"
// clang-format off
#include <curses.h>
#include <term.h>
// clang-format on

TerminalForms FormsOf(const std::string& term) {
  TerminalForms forms;
  int error = 0;
  use_extended_names(TRUE);
  if (setupterm(term.c_str(), -1, &error) != OK) {
    // A floor from made-up forms would be no floor.
    std::fprintf(stderr, "no terminfo entry for %s\n", term.c_str());
    std::exit(2);
  }
  const auto has = [](const char* name) {
    char* value = tigetstr(name);
    return value != nullptr && value != reinterpret_cast<char*>(-1);
  };
  forms.backgroundColourErase = tigetflag("bce") > 0;
  forms.cursorAddress = has("cup");
  forms.columnAddress = has("hpa");
  forms.rowAddress = has("vpa");
  forms.cursorForward = has("cuf") || has("cuf1");
  forms.cursorBackward = has("cub") || has("cub1");
  forms.cursorUp = has("cuu") || has("cuu1");
  forms.cursorDown = has("cud") || has("cud1");
  forms.reverseIndex = has("ri");
  forms.eraseDisplay = has("ed") || has("clear");
  forms.eraseLine = has("el") || has("el1");
  forms.eraseCharacters = has("ech");
  forms.colours = std::max(0, tigetnum("colors"));
  forms.directColour = tigetflag("RGB") > 0 || tigetflag("Tc") > 0;
  forms.bold = has("bold");
  forms.blink = has("blink");
  forms.endsBoldAndBlink = forms.colours > 0;
  forms.cursorVisibility = has("civis") && has("cnorm");
  forms.cursorShape = has("Ss");
  // Emulators whose entries predate "BE" take the mode too; terminals
  // without colours never had it.
  forms.bracketedPaste = has("BE") || forms.colours >= 8;
  del_curterm(cur_term);
  return forms;
}
