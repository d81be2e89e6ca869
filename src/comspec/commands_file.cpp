#include "comspec/commands_file.h"

#include "comspec/dos_names.h"

namespace comspec {

namespace {

constexpr std::string_view kSystemCommands = "/etc/tdwarden/commands";

// The menu's command lines, in the order of its choices.
constexpr std::string_view kMenuCommandLines[] = {
    "C:\\TG\\TG.BAT",
    "C:\\TG\\TGNODE.EXE",
    "C:\\TG\\NITEAUDT.COM",
    "C:\\TG\\TGSYSTEM.EXE",
    "C:\\TG\\TGDOOR.COM",
    "C:\\WINDOWS\\COMMAND\\EDIT.COM C:\\TG\\TG.BAT",
    "C:\\DOS\\EDIT.COM C:\\TG\\TG.BAT",
    "C:\\TG\\MKTGMENU.EXE",
};

constexpr std::string_view kHeader =
    "# What tdwarden-comspec runs for each of the menu's DOS command lines.\n"
    "#\n"
    "# One mapping a line:  DOS command line = Unix command line\n"
    "# The DOS side is compared as DOS compares it (either case, the blanks\n"
    "# around it not counted); the Unix side runs through /bin/sh -c on the\n"
    "# menu's terminal. A line with nothing on the right is not mapped yet.\n"
    "#\n"
    "# A drive line names the folder that stands for a DOS drive. A command\n"
    "# line that no mapping runs, whose program is in that folder, runs in\n"
    "# DOSBox with the folder as the drive:\n"
    "# C: = ~/tg-drive\n"
    "\n";

bool IsDriveName(std::string_view text) {
  if (text.size() != 2 || text[1] != ':') return false;
  const char c = text[0];
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char UpperLetter(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

std::string LineRef(int lineNumber) {
  return "line " + std::to_string(lineNumber);
}

std::optional<std::string> FolderOf(std::string_view written,
                                    std::string_view home,
                                    std::string_view baseFolder) {
  if (written == "~" || written.starts_with("~/")) {
    if (home.empty()) return std::nullopt;
    return std::string(home) + std::string(written.substr(1));
  }
  if (written.starts_with("/")) return std::string(written);
  return std::string(baseFolder) + "/" + std::string(written);
}

// A "#" that starts a word starts a comment, as in the shell that runs the
// Unix side.
std::string_view WithoutComment(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '#' && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '\t'))
      return TrimBlanks(text.substr(0, i));
  return text;
}

// One line that is neither blank nor a comment.
std::optional<ParseError> AddLine(Commands& commands, std::string_view line,
                                  int number, std::string_view home,
                                  std::string_view baseFolder) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos)
    return ParseError{number,
                      "expected \"DOS command line = Unix command line\""};
  const std::string_view dos = TrimBlanks(line.substr(0, equals));
  std::string_view unix = TrimBlanks(line.substr(equals + 1));
  if (dos.empty()) return ParseError{number, "nothing before \"=\""};
  // The shell would read a Unix side that is all comment as nothing to do.
  if (unix.starts_with('#')) unix = {};
  if (IsDriveName(dos)) {
    unix = WithoutComment(unix);
    const char letter = UpperLetter(dos[0]);
    if (const DriveFolder* first = commands.drive(letter))
      return ParseError{number, std::string(1, letter) +
                                    ": is named twice, first on " +
                                    LineRef(first->lineNumber)};
    if (unix.empty())
      return ParseError{number, std::string(1, letter) + ": names no folder"};
    std::optional<std::string> folder = FolderOf(unix, home, baseFolder);
    if (!folder) return ParseError{number, "\"~\" but HOME is not set"};
    // DOSBox's own mount command takes the folder in double quotes.
    if (folder->find('"') != std::string::npos)
      return ParseError{number, "DOSBox cannot mount a folder named with \""};
    commands.drives.push_back({letter, std::move(*folder), number});
    return std::nullopt;
  }
  // A line left empty, as --init writes it, may be filled in further down.
  if (const Mapping* first = unix.empty() ? nullptr : commands.find(dos))
    return ParseError{number, "\"" + std::string(dos) +
                                  "\" is mapped twice, first on " +
                                  LineRef(first->lineNumber)};
  commands.mappings.push_back({std::string(dos), std::string(unix), number});
  return std::nullopt;
}

std::optional<std::string> NonEmpty(const Environment& environment,
                                    const char* name) {
  std::optional<std::string> value = environment(name);
  if (value && value->empty()) return std::nullopt;
  return value;
}

}  // namespace

const Mapping* Commands::find(std::string_view dosLine) const {
  for (const Mapping& m : mappings)
    if (!m.unixLine.empty() && SameDosText(m.dosLine, dosLine)) return &m;
  return nullptr;
}

const DriveFolder* Commands::drive(char letter) const {
  letter = UpperLetter(letter);
  for (const DriveFolder& d : drives)
    if (d.letter == letter) return &d;
  return nullptr;
}

std::variant<Commands, ParseError> ParseCommands(std::string_view text,
                                                 std::string_view home,
                                                 std::string_view baseFolder) {
  Commands commands;
  int number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);  // written on DOS
    line = TrimBlanks(line);
    if (line.empty() || line.starts_with('#')) continue;
    if (std::optional<ParseError> error =
            AddLine(commands, line, number, home, baseFolder))
      return *error;
  }
  return commands;
}

std::optional<std::string> UserCommandsPath(const Environment& environment) {
  if (std::optional<std::string> named =
          NonEmpty(environment, "TDWARDEN_COMMANDS"))
    return named;
  if (std::optional<std::string> config =
          NonEmpty(environment, "XDG_CONFIG_HOME"))
    return *config + "/tdwarden/commands";
  if (std::optional<std::string> home = NonEmpty(environment, "HOME"))
    return *home + "/.config/tdwarden/commands";
  return std::nullopt;
}

CommandsLocation LocateCommands(
    const Environment& environment,
    const std::function<bool(const std::string&)>& exists) {
  if (std::optional<std::string> named =
          NonEmpty(environment, "TDWARDEN_COMMANDS"))
    return {*named, true};
  const std::string system(kSystemCommands);
  const std::optional<std::string> user = UserCommandsPath(environment);
  if (user && exists(*user)) return {*user, false};
  if (exists(system) || !user) return {system, false};
  return {*user, false};
}

std::string InitialCommandsText() {
  std::string text(kHeader);
  for (std::string_view line : kMenuCommandLines)
    text += std::string(line) + " =\n";
  return text;
}

}  // namespace comspec
