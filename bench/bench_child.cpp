// The quick command every menu in the bench runs for a choice. It leaves
// the terminal as a program that went wrong would: every cell written in
// other colours, the pen left reversed and underlined, the cursor hidden,
// in another shape and elsewhere. A menu's redraw after it is then a draw
// on an unknown screen. Then it tells the bench that it runs (so that the
// memory of what waits for it can be read), waits for the bench's word,
// and ends: the moment it ends is where the redraw is measured from.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

int main() {
  const char* started = std::getenv("BENCH_STARTED");
  const char* go = std::getenv("BENCH_GO");
  if (started == nullptr || go == nullptr) return 0;
  winsize size{};
  if (ioctl(1, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    std::string mess = "\x1b[?25l\x1b[1 q\x1b[H\x1b[0;33;41;4;7m";
    for (int row = 0; row < size.ws_row; ++row) {
      for (int column = 0; column < size.ws_col; ++column) {
        mess += static_cast<char>('#' + (row + column) % 3);
      }
    }
    mess += "\x1b[5;7H";
    for (std::size_t at = 0; at < mess.size();) {
      const ssize_t n = write(1, mess.data() + at, mess.size() - at);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
  }
  const int out = open(started, O_WRONLY);
  if (out >= 0) {
    (void)!write(out, "s", 1);
    close(out);
  }
  const int in = open(go, O_RDONLY);
  if (in >= 0) {
    char byte;
    (void)!read(in, &byte, 1);
    close(in);
  }
  return 0;
}
