// A run's drive C: as a folder: the program, the helpers, the stand-ins and
// the run's own files, and a batch file for each start of the machine.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dos/dos_runs.h"

namespace dos_runs {

// One start of a machine and the sessions it runs. DOSBox sets the version
// DOS reports at its prompt, so a run is one start there; FreeDOS takes it
// from CONFIG.SYS, so sessions on another version need a boot of their own.
struct Boot {
  int number = 1;  // names its batch file RUN<n>.BAT and DONE<n>.TXT
  std::optional<DosVersion> version;  // FreeDOS: set at boot
  std::vector<Session> sessions;
  std::string batchName() const;
  std::string doneName() const;
};

std::vector<Boot> BootsOf(const Run& run, Machine machine);

// Beside the drive, a folder for each boot's disks and logs; on Bochs it
// holds the CPU exceptions seen, one log line each.
std::filesystem::path BootFolder(const std::filesystem::path& drive,
                                 const Boot& boot);
inline const std::string kCpuExceptionsFile = "cpu-exceptions.txt";

// The machine's own command interpreter, which COMSPEC names at its prompt.
std::string OwnInterpreter(Machine machine);

// Writes every file of `run` into `drive`, the batch files of its boots
// included.
void LayOutDrive(const Run& run, Machine machine,
                 const std::filesystem::path& drive,
                 const std::filesystem::path& program,
                 const std::filesystem::path& helpers);

// Where every boot of the run wrote its last file, DONE.TXT is written too:
// the run finished.
bool MarkDoneWhenEveryBootFinished(const Run& run, Machine machine,
                                   const std::filesystem::path& drive);

void WriteFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace dos_runs
