// The Unix entry point: the services over the terminal, then the menu.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "menu/menu_cycle.h"
#include "platform/posix/command_line.h"
#include "platform/posix/posix_platform.h"
#include "services/services.h"

namespace {

// Written before the platform exists, so the terminal is never touched.
int Print(const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n =
        write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (n <= 0) return 1;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// A closed standard descriptor would be the number the next open file
// gets (the terminal, the wake pipe), so the menu would read keys from its
// own output or draw into its own pipe. As shells and daemons do, each one
// closed is /dev/null before anything else is opened: a closed input then
// reads as an empty file, a closed output is redirected output that goes
// nowhere.
void FillClosedStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = open("/dev/null", O_RDWR);
    if (opened < 0) return;
    if (opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  FillClosedStandardDescriptors();
  const std::string answer = CommandLineAnswer(argc, argv);
  if (!answer.empty()) return Print(answer);
  PosixPlatform platform;
  Services services(platform);
  services.lifecycle.StartUp(services, MenuCycle);
}
