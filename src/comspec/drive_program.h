// A DOS command line whose program is a file in the folder that stands for
// its drive, and the DOSBox run that starts it there.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "comspec/commands_file.h"

namespace comspec {

struct DriveProgram {
  DriveFolder drive;
  std::string file;  // the program's file in the drive's folder
};

// The line's first word, "C:\TG\TGNODE.EXE", looked for in C:'s folder, each
// name matched as DOS matches it; a name without an extension as DOS
// completes it (.COM, .EXE, .BAT).
std::optional<DriveProgram> FindDriveProgram(const Commands& commands,
                                             std::string_view dosLine);

// DOSBox's commands: the folder mounted as the drive, the line run from
// the drive's root, `keyWait` (when not empty), then DOSBox closed.
std::vector<std::string> DosboxArguments(const DriveProgram& program,
                                         std::string_view dosLine,
                                         std::string_view keyWait);

}  // namespace comspec
