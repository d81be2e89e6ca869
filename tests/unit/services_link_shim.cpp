// Until the command launcher is built, a Services object still needs its
// constructor to link. It is weak: the real one in the core library takes
// its place as soon as it exists, and this file can then go.
#include "services/command_launcher.h"

__attribute__((weak))
CommandLauncher::CommandLauncher(Platform& platform, Console& console,
                                 Lifecycle& lifecycle)
    : platform_(platform), console_(console), lifecycle_(lifecycle) {}
