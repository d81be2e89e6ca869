// The DOS program's sessions, grouped into a few runs, written once for
// every machine they run on: DOSBox (its DOS simulated inside the
// emulator), FreeDOS under qemu (a real DOS kernel and COMMAND.COM on an
// emulated PC) and the same FreeDOS on Bochs (a CPU that enforces the
// real-mode segment limits). A run is a drive C: laid out with the program,
// the helpers and the stand-ins for the host system's programs, and a batch
// file that runs its sessions one after the other in one start of the
// machine (one per DOS version on FreeDOS, where the version is set at
// boot). run_dos_sessions lays them out and runs them; the tests read what
// they left.
#pragma once

#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/key_names.h"

namespace dos_runs {

enum class Machine { Dosbox, Freedos, Bochs };

// "dosbox", "freedos", "bochs": the machine's folder under the runs and the
// suffix of its tests.
std::string NameOf(Machine machine);
std::optional<Machine> MachineNamed(const std::string& name);
inline constexpr Machine kMachines[] = {Machine::Dosbox, Machine::Freedos,
                                        Machine::Bochs};

// In a key script: hold the rest back until the program waits for a key,
// then copy the screen.
inline const std::string kMark = "<mark>";

// The version DOS reports to the programs: 2.10 is {2, 10}.
struct DosVersion {
  int major = 5;
  int minor = 0;
  friend bool operator==(const DosVersion&, const DosVersion&) = default;
};

struct Session {
  std::string name;  // at most six letters: it names the session's files
  // Keys typed for the session. An empty script still watches: a program
  // that asks for a key gets Ctrl+C, counted as made up.
  std::optional<Keys> keys;
  std::vector<std::string> commands;  // DOS commands, in order
  // A child of the session stays resident with its own keyboard, timer and
  // clock-tick handlers, so not everything found at start comes back.
  bool childStaysResident = false;
  // COMSPEC for the session's commands; the machine's own interpreter
  // before and after.
  std::optional<std::string> interpreter = std::nullopt;
  std::optional<DosVersion> version = std::nullopt;  // for the session
  // The BIOS reports a standard keyboard, not an enhanced one, from this
  // session on.
  bool standardKeyboard = false;
};

struct Run {
  std::string name;
  std::map<std::string, std::string> files;  // more files on C:, by name
  // Helpers in place of the usual stand-ins: path on C: -> helper's name.
  std::map<std::string, std::string> standInsReplaced;
  std::vector<Session> sessions;
  // A monochrome display adapter instead of a colour one (DOSBox's:
  // neither qemu nor Bochs emulates one).
  bool monochrome = false;
  std::vector<Machine> machines{std::begin(kMachines), std::end(kMachines)};
  // More lines for FreeDOS's CONFIG.SYS.
  std::vector<std::string> config = {};
};

const std::vector<Run>& Runs();
bool RunsOn(const Run& run, Machine machine);

// An input file that the DOS program and the Unix program are both fed as
// redirected standard input, with their standard output to a file.
struct RedirectedCase {
  std::string input;
  bool interpreterMissing = false;  // COMSPEC names a file that is not there
};

// By the session's name, which also names <name>.IN and <name>.OUT on C:,
// in the order they run.
const std::vector<std::pair<std::string, RedirectedCase>>& RedirectedCases();
inline const std::string kKeyboardRun = "KEYS";
inline const std::string kRedirectedRun = "REDIR";
inline const std::string kVersionRun = "VERSION";
// In the version run, on DOS 2.10 with this redirected input.
inline const std::string kOldestDosSession = "V210";
inline const std::string kOldestDosInput = "2\r\n8\r\n";
inline const std::string kToolRun = "TOOLS";
inline const std::string kResidentRun = "RESIDENT";
inline const std::string kMonochromeRun = "MONO";
// The menu under ROUGH, a stand-in DOS that misbehaves as real ones may;
// the break under it, in DOSBox only.
inline const std::string kRoughRun = "ROUGH";
inline const std::string kRoughBreakRun = "ROUGHBRK";
inline const std::string kStandardKeyboardRun = "STDKB";
// BREAK=ON in CONFIG.SYS: twenty launches, a Ctrl+C typed as the key
// prompt's key. Then what only a real DOS shows: a drive with no disk.
inline const std::string kBreakOnRun = "BREAKON";
inline const std::string kRealDosRun = "REALDOS";
// A COMSPEC on the second floppy drive, which holds no disk.
inline const std::string kInterpreterOnEmptyDrive = "B:\\COMMAND.COM";
// In the rough break run: redirected input read as from a device in cooked
// mode.
inline const std::string kCookedInputSession = "RAUX";
inline const std::string kCookedInput = "ab\x03x\r\n";

// A stand-in in the interpreter's place, to see what it is handed.
inline const std::string kRecordingInterpreter = "C:\\SHELL.COM";

// The interpreter path that names no file, the same on both systems.
inline const std::string kMissingInterpreter = "C:\\NOPE\\COMMAND.COM";

// The folder of `machine`'s runs under `runs`, and the one that stands for
// C: in its run `run`.
std::filesystem::path MachineFolder(const std::filesystem::path& runs,
                                    Machine machine);
std::filesystem::path DriveOf(const std::filesystem::path& runs,
                              Machine machine, const std::string& run);

// Left in a machine's folder, with the reason as its text, when the machine
// could not be had here (no FreeDOS image, no Bochs); its tests skip.
inline const std::string kAbsentFile = "ABSENT.TXT";

// The 16-bit words of a key script: each key as the BIOS reports it, FFFFh
// for a mark.
std::string ScriptBytes(const Keys& keys);

}  // namespace dos_runs
