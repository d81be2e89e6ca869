// Whether what a terminal emulator shows is the picture that must be
// shown: every cell's glyph and colours (a blank by its background alone),
// the cursor's place, and where the entry can set them, its visibility, its
// overwrite shape and bracketed paste.
#pragma once

#include <string>

#include "floor.h"
#include "support/vterm_screen.h"

// Empty when the screen shows `picture`; else the first differences.
std::string ScreenDifferences(const VtermScreen& screen, const Picture& picture,
                              const TerminalForms& forms);
