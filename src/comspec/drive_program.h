// A DOS command line whose program is a file in the folder that stands for
// its drive, and the DOSBox run that starts it there.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "comspec/commands_file.h"

namespace comspec {

struct DriveProgram {
  DriveFolder drive;
  std::string file;  // the program's file in the drive's folder
};

// Why a line's program is not run from its drive.
struct DriveMiss {
  // The line names a drive the commands file has; the rest is empty
  // otherwise.
  std::optional<DriveFolder> drive;
  bool driveFolderMissing = false;  // the drive's folder is not there
  bool folderMissing = false;       // the names are of a folder on the way
  // Where it was looked for, and the names looked for there: the first
  // folder on the way that is not there, or the program's file.
  std::vector<std::string> folders;
  std::vector<std::string> names;
  // Files that are all the one DOS name, in folders whose names differ
  // only in case: DOS could not tell which is meant, so none runs.
  std::vector<std::string> twins;
  // The program was found, but on its way are entries that are all the
  // one DOS name (TG/ and tg/): DOSBox takes the name for only one of them,
  // which need not be the one that holds it, so it is not run.
  std::string foundPastTwins;
  std::vector<std::string> twinsOnTheWay;
};

// The line's first word, "C:\TG\TGNODE.EXE", looked for in C:'s folder,
// each name matched as DOS matches it, in every folder of that name
// whatever its case; a name without an extension as DOS completes it
// (.COM, .EXE, .BAT). It is run only when each name on its way is one
// entry alone.
std::variant<DriveProgram, DriveMiss> FindDriveProgram(
    const Commands& commands, std::string_view dosLine);

// The miss in words: "no TGDOOR.COM in /home/u/drive/TG", or the twins.
std::string DescribeMiss(const DriveMiss& miss);

// DOSBox's commands: the folder mounted as the drive, the line run from
// the drive's root, `keyWait` (when not empty), then DOSBox closed.
std::vector<std::string> DosboxArguments(const DriveProgram& program,
                                         std::string_view dosLine,
                                         std::string_view keyWait);

}  // namespace comspec
