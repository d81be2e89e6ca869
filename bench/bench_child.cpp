// The quick command every menu in the bench runs for a choice. It tells
// the bench that it runs (so the menu's memory can be read while it waits
// for it), waits for the bench's word, and ends: the moment it ends is
// where the redraw after a child is measured from.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

int main() {
  const char* started = std::getenv("BENCH_STARTED");
  const char* go = std::getenv("BENCH_GO");
  if (started == nullptr || go == nullptr) return 0;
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
