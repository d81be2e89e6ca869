// The commands file: which Unix command stands for each DOS command line,
// and which folder stands for each DOS drive.
//
//   # a comment
//   C:\TG\TG.BAT = cd ~/tg && ./tg.sh
//   C: = ~/tg-drive
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace comspec {

struct Mapping {
  std::string dosLine;   // as written, blanks around it dropped
  std::string unixLine;  // empty: not filled in yet
  int lineNumber = 0;
};

struct DriveFolder {
  char letter = 'C';  // upper case
  std::string folder;
  int lineNumber = 0;
};

struct Commands {
  std::vector<Mapping> mappings;
  std::vector<DriveFolder> drives;

  // The first filled-in mapping whose DOS side is the line, as DOS compares.
  const Mapping* find(std::string_view dosLine) const;
  const DriveFolder* drive(char letter) const;
};

struct ParseError {
  int lineNumber = 0;
  std::string message;
};

// `home` stands for a leading "~" in a drive's folder; a relative folder is
// taken from `baseFolder`, the commands file's own.
std::variant<Commands, ParseError> ParseCommands(std::string_view text,
                                                 std::string_view home,
                                                 std::string_view baseFolder);

// Where the commands file is looked for, in order; `environment` gives a
// variable's value, `exists` whether a file is there.
struct CommandsLocation {
  std::string path;
  // Named by TDWARDEN_COMMANDS: it must be there. Otherwise a missing file
  // only means that nothing is mapped yet.
  bool named = false;
};
using Environment = std::function<std::optional<std::string>(const char* name)>;
CommandsLocation LocateCommands(
    const Environment& environment,
    const std::function<bool(const std::string&)>& exists);

// Where `--init` writes: never the system-wide file.
std::optional<std::string> UserCommandsPath(const Environment& environment);

// What `--init` writes: every command line the menu runs, nothing mapped.
std::string InitialCommandsText();

}  // namespace comspec
