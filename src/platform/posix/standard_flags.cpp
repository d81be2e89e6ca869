/*
 * Records the status flags of standard input and output, and later resets those that differ.
 */
#include "platform/posix/standard_flags.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

void giveBackTo(int handle, int flags) {
  if (flags < 0) return;  // closed at start: nothing to give back
  const int now = fcntl(handle, F_GETFL);
  // A handle closed since then gives -1 and is left alone.
  if (now >= 0 && now != flags) fcntl(handle, F_SETFL, flags);
}

}  // namespace

void StandardFlags::record() {
  input_ = fcntl(STDIN_FILENO, F_GETFL);
  output_ = fcntl(STDOUT_FILENO, F_GETFL);
}

void StandardFlags::giveBack() const {
  giveBackTo(STDIN_FILENO, input_);
  giveBackTo(STDOUT_FILENO, output_);
}
