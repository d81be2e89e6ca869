#include "services/command_launcher.h"

#include <cstddef>
#include <string_view>

#include "services/system_errors.h"

namespace {

// Exactly this, upper case: a "comspec" entry is not the interpreter's.
constexpr std::string_view kInterpreterEntry = "COMSPEC=";

}  // namespace

CommandLauncher::CommandLauncher(Platform& platform, Console& console,
                                 Lifecycle& lifecycle)
    : platform_(platform), console_(console), lifecycle_(lifecycle) {}

// The value of the first COMSPEC entry, as it stands (an empty one too: it
// then fails to start), or the system's interpreter when there is none.
std::string_view CommandLauncher::findInterpreter() {
  std::string_view entry;
  for (std::size_t i = 0; platform_.environmentEntry(i, entry); ++i)
    if (entry.starts_with(kInterpreterEntry)) {
      entry.remove_prefix(kInterpreterEntry.size());
      return entry;
    }
  return platform_.defaultInterpreter();
}

void CommandLauncher::RunCommand(CallSite site, std::string_view commandLine) {
  if (commandLine.size() > kLongestCommandLine) {
    lifecycle_.RaiseError(error::IllegalFunctionCall, site);
    return;
  }
  // The view may lie in the platform's buffer: no other environment entry
  // is asked for until the launch is over.
  const std::string_view interpreter = findInterpreter();

  // A memory chain found damaged ends the program before anything is lent.
  raiseIfFailed(site, platform_.lendMemory());
  platform_.lendTerminalSettings();
  platform_.lendSignalHandling();
  console_.handOverScreen();
  const LaunchResult result =
      platform_.runInterpreter(interpreter, commandLine);
  // Everything is taken back before a failure is reported, so the report
  // is written with the program's own settings.
  platform_.reclaimSignalHandling();
  console_.takeBackScreen();
  platform_.reclaimTerminalSettings();
  raiseIfFailed(site, platform_.reclaimMemory());

  // How the interpreter itself ended is its business, not the program's.
  if (result == LaunchResult::OutOfMemory)
    lifecycle_.RaiseError(error::OutOfMemory, site);
  else if (result == LaunchResult::CouldNotStart)
    lifecycle_.RaiseError(error::IllegalFunctionCall, site);
  else if (result == LaunchResult::DeviceFailed)
    lifecycle_.RaiseError(ErrorForDeviceFailure(platform_.lastDeviceFailure()),
                          site);
}

void CommandLauncher::raiseIfFailed(CallSite site, SystemAnswer answer) {
  if (answer != SystemAnswer::Ready)
    lifecycle_.RaiseError(ErrorForSystemAnswer(answer), site);
}
