// The DOS program's sessions in DOSBox, grouped into a few runs (one start
// of DOSBox costs most of a second). A run is a folder mounted as C:, laid
// out with the program, the helpers and the stand-ins for the host system's
// programs, and a batch file that runs its sessions one after the other.
// run_in_dosbox lays them out and runs them; the tests read what they left.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/key_names.h"

namespace dosbox {

// In a key script: hold the rest back until the program waits for a key,
// then copy the screen.
inline const std::string kMark = "<mark>";

struct Session {
  std::string name;  // at most six letters: it names the session's files
  // Keys typed for the session. An empty script still watches: a program
  // that asks for a key gets Ctrl+C, counted as made up.
  std::optional<Keys> keys;
  std::vector<std::string> commands;  // DOS commands, in order
  // A child of the session stays resident with its own keyboard, timer and
  // clock-tick handlers, so not everything found at start comes back.
  bool childStaysResident = false;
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
  std::string machine = "svga_s3";  // DOSBox's machine: its display adapter
};

const std::vector<Run>& Runs();

// An input file that the DOS program and the Unix program are both fed as
// redirected standard input, with their standard output to a file.
struct RedirectedCase {
  std::string input;
  bool interpreterMissing = false;  // COMSPEC names a file that is not there
};

// By the session's name, which also names <name>.IN and <name>.OUT on C:,
// in the order they run.
const std::vector<std::pair<std::string, RedirectedCase>>& RedirectedCases();
inline const std::string kRedirectedRun = "REDIR";
inline const std::string kVersionRun = "VERSION";
// In the version run, on DOS 2.10 with this redirected input.
inline const std::string kOldestDosSession = "V210";
inline const std::string kOldestDosInput = "2\r\n8\r\n";
inline const std::string kToolRun = "TOOLS";
inline const std::string kResidentRun = "RESIDENT";
inline const std::string kMonochromeRun = "MONO";
// The menu under ROUGH, a stand-in DOS that misbehaves as real ones may.
inline const std::string kRoughRun = "ROUGH";
inline const std::string kStandardKeyboardRun = "STDKB";
// In the rough run: redirected input read as from a device in cooked mode.
inline const std::string kCookedInputSession = "RAUX";
inline const std::string kCookedInput = "ab\x03x\r\n";

// A stand-in in the interpreter's place, to see what it is handed.
inline const std::string kRecordingInterpreter = "C:\\SHELL.COM";

// The interpreter path that names no file, the same on both systems.
inline const std::string kMissingInterpreter = "C:\\NOPE\\COMMAND.COM";

// The folder that stands for C: in run `run`, under `runs`.
std::filesystem::path DriveOf(const std::filesystem::path& runs,
                              const std::string& run);

// The 16-bit words of a key script: each key as the BIOS reports it, FFFFh
// for a mark.
std::string ScriptBytes(const Keys& keys);

}  // namespace dosbox
