// Starting each machine on a run's drive, headless and bounded in time
// (timeout ends it after `seconds`; a stuck DOS program never would).
#pragma once

#include <filesystem>
#include <string>

#include "dos/dos_runs.h"
#include "dos/drive_layout.h"
#include "dos/freedos_disks.h"
#include "dos/spawn.h"

namespace dos_runs {

// DOSBox with the folder `drive` mounted as C:, running the boot's batch.
Started StartDosbox(const std::filesystem::path& folder, const Run& run,
                    const Boot& boot, const std::filesystem::path& drive,
                    int seconds);

// FreeDOS under qemu. The batch's last program writes to qemu's
// isa-debug-exit port, which ends qemu at once.
Started StartQemu(const FreedosDisks& disks,
                  const std::filesystem::path& folder, int seconds);

// FreeDOS on Bochs, its log on a pipe for WatchBochs. Its VNC display
// listens on every interface, so it runs in a network namespace of its
// own. The batch's last program powers the PC off through ACPI.
Started StartBochs(const FreedosDisks& disks,
                   const std::filesystem::path& folder, int seconds);

// Reads Bochs's log to its end into `log`. A CPU exception (in real mode it
// reaches a vector the BIOS gives an IRQ, and the PC hangs or goes wrong)
// is added to `exceptions` and ends Bochs at once. True when Bochs was
// powered off by the batch's end.
bool WatchBochs(const Started& bochs, const std::filesystem::path& log,
                const std::filesystem::path& exceptions);

}  // namespace dos_runs
