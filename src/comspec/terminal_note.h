// What the bridge says on the terminal the menu lent it. The menu clears
// the screen as soon as the bridge ends, so a note a person must read is
// kept up until Enter when standard input is a terminal.
#pragma once

#include <string_view>

namespace comspec {

// On standard error, after the program's name, or on standard output when
// only that is the terminal; `text` ends its own lines.
void Say(std::string_view text);

// "Press Enter to go back." and the wait for it, when standard input is a
// terminal; nothing otherwise.
void WaitForEnter();

}  // namespace comspec
