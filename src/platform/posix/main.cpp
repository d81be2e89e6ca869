// The Unix entry point: the services over the terminal, then the menu.
#include "menu/menu_cycle.h"
#include "platform/posix/posix_platform.h"
#include "services/services.h"

int main() {
  PosixPlatform platform;
  Services services(platform);
  services.lifecycle.StartUp(services, MenuCycle);
}
