// Lays out every run of dos_runs.h that the machine runs and starts them
// side by side, headless, each bounded in time. A run counts as done only
// when every boot's batch file wrote its last file: DOSBox always exits
// with 0, and a stuck DOS program ends no machine. An unfinished run is
// reported here and judged by the tests, which name what is missing; only
// a machine that cannot be started fails this step. On FreeDOS and Bochs
// each boot's C: is a disk image, copied back into the run's folder once
// the machine has stopped.
//
// run_dos_sessions MACHINE TDWARDEN.COM HELPERS-FOLDER RUNS-FOLDER SECONDS
//                  [FREEDOS-FLOPPY]
//
// FreeDOS and Bochs boot the FreeDOS floppy that TDWARDEN_FREEDOS_IMAGE
// names, else FREEDOS-FLOPPY. Where there is none, the machine's folder
// gets ABSENT.TXT and this step ends with 77, skipped.

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "dos/drive_layout.h"
#include "dos/freedos_disks.h"
#include "dos/machine_start.h"

namespace fs = std::filesystem;
using namespace dos_runs;

namespace {

constexpr int kSkipped = 77;

// One start of the machine.
struct Start {
  const Run* run;
  Boot boot;
  fs::path folder;  // its disks and logs
  FreedosDisks disks;
  Started started;
  bool failed = false;  // already reported
  std::thread watch;    // Bochs's log
};

int Absent(const fs::path& folder, const std::string& why) {
  WriteFile(folder / kAbsentFile, why + "\n");
  std::printf("skipped: %s\n", why.c_str());
  return kSkipped;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr,
                 "usage: %s dosbox|freedos|bochs TDWARDEN.COM HELPERS-FOLDER "
                 "RUNS-FOLDER SECONDS [FREEDOS-FLOPPY]\n",
                 argv[0]);
    return 2;
  }
  const auto named = MachineNamed(argv[1]);
  if (!named) {
    std::fprintf(stderr, "no machine named %s\n", argv[1]);
    return 2;
  }
  const Machine machine = *named;
  const fs::path program = argv[2];
  const fs::path helpers = argv[3];
  const fs::path runs = fs::absolute(argv[4]);
  const int seconds = std::atoi(argv[5]);
  for (const fs::path& needed : {program, helpers / "KEYFEED.COM"})
    if (!fs::is_regular_file(needed)) {
      std::fprintf(stderr, "no %s (build it first)\n", needed.c_str());
      return 1;
    }
  const fs::path folder = MachineFolder(runs, machine);
  fs::remove_all(folder);
  fs::create_directories(folder);

  fs::path floppy;
  if (machine != Machine::Dosbox) {
    const char* chosen = std::getenv("TDWARDEN_FREEDOS_IMAGE");
    floppy = chosen && *chosen ? chosen : (argc > 6 ? argv[6] : "");
    if (floppy.empty() || !fs::is_regular_file(floppy))
      return Absent(folder, "no FreeDOS boot floppy at \"" + floppy.string() +
                                "\" (TDWARDEN_FREEDOS_IMAGE names one)");
  }
  const char* emulator = machine == Machine::Dosbox    ? "dosbox"
                         : machine == Machine::Freedos ? "qemu-system-i386"
                                                       : "bochs";
  for (const char* tool : {emulator, "timeout"})
    if (!OnPath(tool)) {
      std::fprintf(stderr, "no %s to run (scripts/install-deps test)\n", tool);
      return 1;
    }
  if (machine != Machine::Dosbox && !OnPath("mcopy")) {
    std::fprintf(stderr,
                 "no mtools to make disks (scripts/install-deps test)\n");
    return 1;
  }

  const auto start = std::chrono::steady_clock::now();
  std::vector<Start> boots;
  int failures = 0;
  for (const Run& run : Runs()) {
    if (!RunsOn(run, machine)) continue;
    const fs::path drive = DriveOf(runs, machine, run.name);
    LayOutDrive(run, machine, drive, program, helpers);
    for (const Boot& boot : BootsOf(run, machine))
      boots.push_back({&run, boot, BootFolder(drive, boot), {}, {}, false, {}});
  }
  for (Start& b : boots) {
    const fs::path drive = DriveOf(runs, machine, b.run->name);
    if (machine == Machine::Dosbox) {
      b.started = StartDosbox(folder, *b.run, b.boot, drive, seconds);
      continue;
    }
    if (!MakeFreedosDisks(floppy, b.boot, drive, helpers, b.run->config,
                          b.folder, b.folder / "disks.log", &b.disks)) {
      std::fprintf(stderr, "run %s: its disks could not be made (see %s)\n",
                   b.run->name.c_str(), (b.folder / "disks.log").c_str());
      ++failures;
      b.failed = true;
      continue;
    }
    if (machine == Machine::Freedos) {
      b.started = StartQemu(b.disks, b.folder, seconds);
    } else {
      b.started = StartBochs(b.disks, b.folder, seconds);
      if (b.started.pid > 0)
        b.watch = std::thread([&b] {
          WatchBochs(b.started, b.folder / "bochs.log",
                     b.folder / kCpuExceptionsFile);
        });
    }
  }

  for (Start& b : boots) {
    if (b.failed) continue;
    if (b.started.pid < 0) {
      std::fprintf(stderr, "run %s: %s could not be started\n",
                   b.run->name.c_str(), emulator);
      ++failures;
      continue;
    }
    const int status = Wait(b.started.pid);
    if (b.watch.joinable()) b.watch.join();
    std::error_code none;
    const auto raised = fs::file_size(b.folder / kCpuExceptionsFile, none);
    if (!none && raised > 0)
      std::fprintf(stderr, "run %s: a CPU exception stopped Bochs (see %s)\n",
                   b.run->name.c_str(),
                   (b.folder / kCpuExceptionsFile).c_str());
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
      std::fprintf(stderr, "run %s: no %s to run\n", b.run->name.c_str(),
                   emulator);
      ++failures;
    }
    if (machine != Machine::Dosbox) {
      const fs::path drive = DriveOf(runs, machine, b.run->name);
      if (!CopyDriveBack(b.disks, drive, b.folder / "disks.log")) {
        std::fprintf(stderr, "run %s: C: could not be read back (see %s)\n",
                     b.run->name.c_str(), (b.folder / "disks.log").c_str());
        ++failures;
      }
    }
  }

  int unfinished = 0;
  for (const Run& run : Runs()) {
    if (!RunsOn(run, machine)) continue;
    const fs::path drive = DriveOf(runs, machine, run.name);
    if (!MarkDoneWhenEveryBootFinished(run, machine, drive)) {
      std::fprintf(stderr,
                   "run %s: did not finish within %d s (see the logs beside "
                   "%s and the files its sessions left)\n",
                   run.name.c_str(), seconds, drive.c_str());
      ++unfinished;
    }
  }
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count();
  std::printf("%zu starts of %s in %.1f s, %d runs unfinished\n", boots.size(),
              emulator, took, unfinished);
  return failures == 0 ? 0 : 1;
}
