// The commands file: which Unix command stands for each DOS command line,
// which folder stands for each DOS drive, and how lines are run.
//
//   # a comment
//   C:\TG\TG.BAT = cd ~/tg && ./tg.sh
//   C: = ~/tg-drive
//   [pause] = always
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "comspec/run_settings.h"

namespace comspec {

struct Mapping {
  std::string dosLine;   // as written, blanks around it dropped
  std::string unixLine;  // empty: not filled in yet
  int lineNumber = 0;
};

struct DriveFolder {
  char letter = 'C';   // upper case
  std::string folder;  // expanded, absolute
  int lineNumber = 0;
  std::string written;  // as the file has it
};

struct FolderContext;

// A line the file's reader does not use, and why.
struct ParseError {
  int lineNumber = 0;
  std::string message;  // its bytes from the file shown visibly
};

struct Commands {
  // In the file's order; a line left empty is kept, to be told about.
  std::vector<Mapping> mappings;
  std::vector<DriveFolder> drives;
  RunSettings settings;
  // The first kErrorsKept of the lines not used; errorCount counts them all.
  static constexpr std::size_t kErrorsKept = 100;
  std::vector<ParseError> errors;
  int errorCount = 0;

  // The filled-in mapping of the line, as DOS compares; none when the line
  // is mapped twice.
  const Mapping* find(std::string_view dosLine) const;
  // The folder of a drive; none when the drive is named twice.
  const DriveFolder* drive(char letter) const;

  friend class CommandsBuilder;

 private:
  // Where each line and drive stands, so that a large file parses in
  // linear time.
  struct Entry {
    std::size_t index = 0;
    bool twice = false;
  };
  std::unordered_map<std::string, Entry> lineIndex_;  // by FoldDosText
  std::array<std::optional<Entry>, 26> driveIndex_{};
};

using Environment = std::function<std::optional<std::string>(const char* name)>;

// What a drive's folder is taken against: "~", "$NAME" and "${NAME}" as
// the shell that runs the Unix side expands them, and a relative folder
// from the commands file's own.
struct FolderContext {
  Environment environment;
  std::string baseFolder;
};

// Lines end in LF, CR LF or CR alone; a leading UTF-8 byte order mark is
// dropped. A wrong line is kept in `errors` and the others are used.
Commands ParseCommands(std::string_view text, const FolderContext& context);

// Where the commands file is looked for, in order; `environment` gives a
// variable's value, `exists` whether a file is there.
struct CommandsLocation {
  std::string path;
  // Named by TDWARDEN_COMMANDS: it must be there. Otherwise a missing file
  // only means that nothing is mapped yet.
  bool named = false;
  // Other commands files that are there but not read because of this one.
  std::vector<std::string> hidden;
};
CommandsLocation LocateCommands(
    const Environment& environment,
    const std::function<bool(const std::string&)>& exists);

// The file every user shares, read when a user has none.
inline constexpr std::string_view kSystemCommands = "/etc/tdwarden/commands";

// Where `--init` writes: never the system-wide file.
std::optional<std::string> UserCommandsPath(const Environment& environment);

// What `--init` writes: every command line the menu runs, with what
// `copied` maps it to (nothing when there is no such file), then the other
// mappings, drives and settings of `copied`, which was read from
// `copiedFrom`.
std::string InitialCommandsText(const Commands* copied = nullptr,
                                std::string_view copiedFrom = {});

}  // namespace comspec
