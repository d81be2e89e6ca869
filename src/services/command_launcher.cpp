#include "services/command_launcher.h"

#include <cstddef>
#include <string_view>

namespace {

// The longest command line: the DOS command tail holds a count byte, "/C ",
// the line and a carriage return in 128 bytes, and the count may not pass
// 127.
constexpr std::size_t kLongestCommandLine = 124;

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
    if (entry.substr(0, kInterpreterEntry.size()) == kInterpreterEntry)
      return entry.substr(kInterpreterEntry.size());
  return platform_.defaultInterpreter();
}

void CommandLauncher::RunCommand(CallSite site, std::string_view commandLine) {
  if (commandLine.size() > kLongestCommandLine) {
    lifecycle_.RaiseError(error::IllegalFunctionCall, site);
    return;
  }
  const std::string_view interpreter = findInterpreter();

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

  // How the interpreter itself ended is its business, not the program's.
  if (result == LaunchResult::OutOfMemory)
    lifecycle_.RaiseError(error::OutOfMemory, site);
  else if (result == LaunchResult::CouldNotStart)
    lifecycle_.RaiseError(error::IllegalFunctionCall, site);
}
