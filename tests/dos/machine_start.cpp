#include "dos/machine_start.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string_view>
#include <vector>

namespace dos_runs {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Bounded(int seconds, std::vector<std::string> args) {
  std::vector<std::string> bounded{"timeout", "-k", "5",
                                   std::to_string(seconds)};
  bounded.insert(bounded.end(), args.begin(), args.end());
  return bounded;
}

// Nothing that would slow a run or need a device: no sound, the fastest
// the host allows, no keyboard layout to load.
const char* const kDosboxConfig =
    "[sdl]\noutput=surface\n"
    "[render]\nframeskip=0\n"
    "[cpu]\ncore=normal\ncycles=max\n"
    "[mixer]\nnosound=true\n"
    "[speaker]\npcspeaker=false\n"
    "[dos]\nkeyboardlayout=none\n";

// A Pentium that enforces every segment limit, run as fast as the host
// allows (no pacing to real time), no sound, the BIOS's and the video
// BIOS's messages in the log, and port E9h written to the log too.
std::string BochsConfig(const FreedosDisks& disks) {
  return "megs: 4\n"
         "romimage: file=/usr/share/bochs/BIOS-bochs-latest\n"
         "vgaromimage: file=/usr/share/vgabios/vgabios.bin\n"
         "floppya: 1_44=\"" +
         disks.floppy.string() +
         "\", status=inserted\n"
         // B:, a drive with no disk in it.
         "floppyb: 1_44=\"" +
         disks.floppy.string() +
         "\", status=ejected\n"
         "ata0-master: type=disk, path=\"" +
         disks.hardDisk.string() +
         "\", mode=flat, cylinders=" + std::to_string(kCylinders) +
         ", heads=" + std::to_string(kHeads) +
         ", spt=" + std::to_string(kSectorsPerTrack) +
         "\n"
         "boot: floppy\n"
         "cpu: model=pentium\n"
         "clock: sync=none\n"
         "display_library: rfb, options=\"timeout=0\"\n"
         "port_e9_hack: enabled=1\n"
         "speaker: enabled=0\n"
         "sound: driver=dummy\n"
         "log: -\n"
         "panic: action=fatal\n"
         "error: action=report\n"
         "info: action=report\n"
         // The CPU's debug messages name each exception it raises.
         "debug: action=ignore, cpu0=report\n";
}

bool Contains(std::string_view line, std::string_view part) {
  return line.find(part) != std::string_view::npos;
}

}  // namespace

Started StartDosbox(const fs::path& folder, const Run& run, const Boot& boot,
                    const fs::path& drive, int seconds) {
  const fs::path config = folder / (run.name + ".conf");
  WriteFile(config, std::string(kDosboxConfig) + "[dosbox]\nmemsize=16\n" +
                        "machine=" + (run.monochrome ? "hercules" : "svga_s3") +
                        "\n");
  // A home of its own, so DOSBox writes no settings into the user's.
  const fs::path home = folder / "home";
  fs::create_directories(home);
  return Spawn(
      Bounded(seconds, {"dosbox", "-conf", config.string(), "-c",
                        "mount c \"" + drive.string() + "\"", "-c", "c:", "-c",
                        "cls", "-c", "call " + boot.batchName(), "-c", "exit"}),
      drive.string() + ".log",
      {"HOME=" + home.string(), "SDL_VIDEODRIVER=dummy",
       "SDL_AUDIODRIVER=dummy"});
}

// Time counted in instructions: in host time a loaded machine left one
// boot in ten waiting for ever in the BIOS's hard-disk code before the
// kernel had set up its drives.
Started StartQemu(const FreedosDisks& disks, const fs::path& folder,
                  int seconds) {
  const std::string monitor =
      "unix:" + (folder / "monitor.sock").string() + ",server,nowait";
  const std::string cached = ",format=raw,cache=unsafe";
  return Spawn(
      Bounded(seconds,
              {// A 486 with 4 MB, no display, network, serial or parallel
               // port; its monitor on a socket, for a look at a stuck run.
               "qemu-system-i386", "-cpu", "486", "-m", "4", "-display", "none",
               "-nic", "none", "-serial", "none", "-parallel", "none",
               "-monitor", monitor,
               // A:, the boot floppy; B:, a drive with no disk in it; C:.
               "-boot", "a", "-drive",
               "file=" + disks.floppy.string() + ",if=floppy" + cached,
               "-drive", "if=floppy,index=1", "-drive",
               "file=" + disks.hardDisk.string() + ",if=ide" + cached,
               "-device", "isa-debug-exit", "-icount", "shift=auto",
               "-debugcon", "file:" + (folder / "e9.log").string()}),
      folder / "qemu.log");
}

Started StartBochs(const FreedosDisks& disks, const fs::path& folder,
                   int seconds) {
  const fs::path config = folder / "bochsrc";
  WriteFile(config, BochsConfig(disks));
  // Its debugger, when built in, stops before the first instruction:
  // continue, and leave when the PC is powered off.
  const fs::path commands = folder / "bochs.rc";
  WriteFile(commands, "continue\nquit\n");
  std::vector<std::string> unshare{"unshare", "-n"};
  if (geteuid() != 0) unshare = {"unshare", "-r", "-n"};
  std::vector<std::string> args = unshare;
  for (const char* arg : {"bochs", "-q", "-f"}) args.emplace_back(arg);
  args.push_back(config.string());
  args.emplace_back("-rc");
  args.push_back(commands.string());
  return SpawnToPipe(Bounded(seconds, args));
}

bool WatchBochs(const Started& bochs, const fs::path& log,
                const fs::path& exceptions) {
  std::ofstream kept(log, std::ios::binary);
  std::ofstream raised(exceptions, std::ios::binary);
  FILE* output = fdopen(bochs.output, "r");
  if (!output) return false;
  bool poweredOff = false;
  bool stopped = false;
  char* line = nullptr;
  std::size_t size = 0;
  for (ssize_t length; (length = getline(&line, &size, output)) >= 0;) {
    const std::string_view text(line, static_cast<std::size_t>(length));
    if (Contains(text, "exception(")) {
      raised << text;
      raised.flush();
      if (!stopped) kill(bochs.pid, SIGTERM);
      stopped = true;
    }
    // The CPU's other debug messages (every interrupt) are left out.
    if (!Contains(text, "d[CPU0") || Contains(text, "exception(")) kept << text;
    if (Contains(text, "ACPI control: soft power off")) poweredOff = true;
  }
  free(line);
  fclose(output);
  return poweredOff && !stopped;
}

}  // namespace dos_runs
