// A DOS line's run, from the start of what it maps to until the bridge
// ends: in the bridge's place when nothing is to be done after it, else as
// the bridge's child, then the log's line, the status line and the pause.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "comspec/drive_program.h"
#include "comspec/run_outcome.h"

namespace comspec {

// What the commands file and the environment ask of a line's run.
struct RunRules {
  PauseRule pause = PauseRule::OnFailure;
  std::optional<std::string> log;  // the log file's path
};

// The Unix side of a mapping: started as it stands when it needs no
// shell, else through /bin/sh -c. Returns the status the bridge ends with.
int RunUnixSide(std::string_view dosLine, const std::string& unixLine,
                const RunRules& rules);

// DOSBox (the program at `dosbox`) with the drive mounted, running the
// line; `sysopSettings` its settings file on top of the bridge's own.
int RunInDosbox(std::string_view dosLine, const std::string& dosbox,
                const DriveProgram& program,
                const std::optional<std::string>& sysopSettings,
                const RunRules& rules);

}  // namespace comspec
