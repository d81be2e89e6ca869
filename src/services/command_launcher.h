// Runs one command line through the command interpreter and waits for it.
#pragma once

#include <string_view>

#include "platform/platform.h"
#include "services/console.h"
#include "services/lifecycle.h"

class CommandLauncher {
 public:
  CommandLauncher(Platform& platform, Console& console, Lifecycle& lifecycle);

  // Raises error 5 for a line over 124 bytes or an interpreter that cannot
  // be started, error 7 when there is no room to start it or to take the
  // memory back, the device's error when a device failed while it loaded.
  void RunCommand(CallSite site, std::string_view commandLine);

 private:
  std::string_view findInterpreter();
  void raiseIfFailed(CallSite site, SystemAnswer answer);

  Platform& platform_;
  Console& console_;
  Lifecycle& lifecycle_;
};
