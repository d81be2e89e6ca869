#include "comspec/terminal_note.h"

#include <unistd.h>

#include <string>

#include "comspec/plain_write.h"

namespace comspec {

void Say(std::string_view text) {
  WriteText(STDERR_FILENO, "tdwarden-comspec: " + std::string(text));
}

void WaitForEnter() {
  if (!isatty(STDIN_FILENO)) return;
  WriteText(STDERR_FILENO, "Press Enter to go back.");
  char c = 0;
  while (read(STDIN_FILENO, &c, 1) == 1 && c != '\n' && c != '\r') {
  }
  WriteText(STDERR_FILENO, "\n");
}

}  // namespace comspec
