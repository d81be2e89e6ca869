// The Unix entry point: the services over the terminal, then the menu.
#include "menu/farewell_screen.h"
#include "menu/menu_screen.h"
#include "platform/posix/posix_platform.h"
#include "services/services.h"

namespace {

// Until answers are read, the menu is drawn once and the program says
// farewell right after.
void MenuThenFarewell(Services& services) {
  MenuScreen(services);
  FarewellScreen(services);
}

}  // namespace

int main() {
  PosixPlatform platform;
  Services services(platform);
  services.lifecycle.StartUp(services, MenuThenFarewell);
}
