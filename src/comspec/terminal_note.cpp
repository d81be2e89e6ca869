#include "comspec/terminal_note.h"

#include <unistd.h>

#include <iostream>

namespace comspec {

void Say(std::string_view text) {
  std::cerr << "tdwarden-comspec: " << text << std::flush;
}

void WaitForEnter() {
  if (!isatty(STDIN_FILENO)) return;
  std::cerr << "Press Enter to go back." << std::flush;
  char c = 0;
  while (read(STDIN_FILENO, &c, 1) == 1 && c != '\n' && c != '\r') {
  }
  std::cerr << "\n";
}

}  // namespace comspec
