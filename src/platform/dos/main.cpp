// The MS-DOS entry point, called by start.S once the processor is known to
// be a 386 and the stack is set: the constructors, then the services over
// the PC, then the menu.
#include "menu/menu_cycle.h"
#include "platform/dos/dos_platform.h"
#include "platform/dos/traps.h"
#include "services/services.h"

namespace {

// Static, not on the stack: the services alone take about 1.5 KB.
DosPlatform platform;
Services services(platform);

}  // namespace

extern "C" void dosMain() {
  for (Constructor* c = __init_array_start; c != __init_array_end; ++c) (*c)();
  services.lifecycle.StartUp(services, MenuCycle);
}

// INT 23h: a break key that DOS met in one of the program's calls, before
// the program could read it (standard input from a device in cooked mode),
// is the break key all the same. Before the program runs, and once one of
// its ends has begun, DOS goes on with the call.
extern "C" void breakInterrupt() {
  if (!platform.running() || services.lifecycle.ending()) return;
  services.lifecycle.BreakProgram();
}

// The divide and overflow traps: a fault in the program's own code ends it
// with the report, its address as the location.
extern "C" void arithmeticFault(unsigned code, unsigned segment,
                                unsigned offset) {
  services.lifecycle.RaiseError(static_cast<ErrorCode>(code),
                                {static_cast<std::uint16_t>(segment),
                                 static_cast<std::uint16_t>(offset)});
  services.lifecycle.ExitSequence();
}
