#include "comspec/terminal_note.h"

#include <unistd.h>

#include <iostream>

namespace comspec {

namespace {

// Standard error, unless only standard output is the terminal: a sysop who
// keeps the menu's errors in a file would otherwise wait on a note that is
// never shown.
std::ostream& NoteStream() {
  if (isatty(STDERR_FILENO) || !isatty(STDOUT_FILENO)) return std::cerr;
  return std::cout;
}

}  // namespace

void Say(std::string_view text) {
  NoteStream() << "tdwarden-comspec: " << text << std::flush;
}

void WaitForEnter() {
  if (!isatty(STDIN_FILENO)) return;
  NoteStream() << "Press Enter to go back." << std::flush;
  char c = 0;
  while (read(STDIN_FILENO, &c, 1) == 1 && c != '\n' && c != '\r') {
  }
  NoteStream() << "\n" << std::flush;
}

}  // namespace comspec
