// The Unix entry point: the services over the terminal, then the menu.
#include <unistd.h>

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

}  // namespace

int main(int argc, char** argv) {
  const std::string answer = CommandLineAnswer(argc, argv);
  if (!answer.empty()) return Print(answer);
  PosixPlatform platform;
  Services services(platform);
  services.lifecycle.StartUp(services, MenuCycle);
}
