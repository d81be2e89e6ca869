#include "comspec/terminal_note.h"

#include <unistd.h>

#include <string>

#include "comspec/plain_write.h"

namespace comspec {

namespace {

// Standard error, unless only standard output is the terminal: a sysop who
// keeps the menu's errors in a file would otherwise wait on a note that is
// never shown.
int NoteDescriptor() {
  if (isatty(STDERR_FILENO) || !isatty(STDOUT_FILENO)) return STDERR_FILENO;
  return STDOUT_FILENO;
}

}  // namespace

void Say(std::string_view text) {
  WriteText(NoteDescriptor(), "tdwarden-comspec: " + std::string(text));
}

void WaitForEnter() {
  if (!isatty(STDIN_FILENO)) return;
  WriteText(NoteDescriptor(), "Press Enter to go back.");
  char c = 0;
  while (read(STDIN_FILENO, &c, 1) == 1 && c != '\n' && c != '\r') {
  }
  WriteText(NoteDescriptor(), "\n");
}

}  // namespace comspec
