// The disks of one FreeDOS boot, made with mtools: a copy of the boot
// floppy (never the original) as A:, with the boot's CONFIG.SYS, an
// AUTOEXEC.BAT that runs the boot's batch file on C: and then POWEROFF,
// and a hard disk whose one FAT16 partition holds the run's drive as C:.
// The floppy has no SUBST and its COMMAND.COM has none built in, hence a
// disk rather than a folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "dos/drive_layout.h"

namespace dos_runs {

// The hard disk's geometry, which Bochs is told and qemu reads from the
// partition table: 16 cylinders of 16 heads of 63 sectors, about 8 MB.
inline constexpr int kCylinders = 16, kHeads = 16, kSectorsPerTrack = 63;

struct FreedosDisks {
  std::filesystem::path floppy;
  std::filesystem::path hardDisk;
};

// The boot's disks in `folder`, their tools' output in `log`. `config`
// adds lines to CONFIG.SYS. False when a step failed (said in the log).
bool MakeFreedosDisks(const std::filesystem::path& bootFloppy, const Boot& boot,
                      const std::filesystem::path& drive,
                      const std::filesystem::path& helpers,
                      const std::vector<std::string>& config,
                      const std::filesystem::path& folder,
                      const std::filesystem::path& log, FreedosDisks* disks);

// Every file of the hard disk's C: into `drive`, over those there.
bool CopyDriveBack(const FreedosDisks& disks,
                   const std::filesystem::path& drive,
                   const std::filesystem::path& log);

}  // namespace dos_runs
