// `tdwarden-comspec --check`: what each of the menu's command lines would
// run, whether that can run here, and what in the commands file looks
// wrong, so that a sysop can mend the file before a choice fails.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "comspec/commands_file.h"

namespace comspec {

// What the report asks of the machine.
struct CheckProbes {
  // The full path of a program found on PATH.
  std::function<std::optional<std::string>(const std::string& name)> findOnPath;
  // Whether a file may be run (a program named with its folder).
  std::function<bool(const std::string& path)> canRun;
  // Whether a folder is there.
  std::function<bool(const std::string& path)> isFolder;
  Environment environment;  // HOME, for a program named "~/..."
  // Whether DOSBox has a display to open its window on.
  bool haveDisplay = true;
};

// What the file gave: its commands, or the message of why it is not read
// (then nothing is mapped).
struct CheckedFile {
  CommandsLocation location;
  bool exists = false;
  std::optional<std::string> refusal;
  Commands commands;
};

struct CheckReport {
  std::string text;
  bool everyLineRuns = false;
};

CheckReport CheckCommands(const CheckedFile& file, const CheckProbes& probes);

// The program a Unix side starts, as far as can be told without running
// the shell: its first word after any assignments (and after exec or
// command).
struct UnixProgram {
  enum class Kind {
    Named,    // looked for on PATH, or at the path it names
    Builtin,  // a shell builtin or reserved word: always there
    Unknown,  // an expansion or quoting that only the shell can read
  };
  Kind kind = Kind::Unknown;
  std::string word;
};
UnixProgram ProgramOf(std::string_view unixLine);

}  // namespace comspec
