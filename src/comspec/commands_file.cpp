/*
 * Reads the commands file's text into a Commands, answers lookups in it, chooses which file is to
 * be read and writes the text of a new one. ParseCommands numbers the lines and gives them to a
 * CommandsBuilder, which takes each as a setting, a drive or a mapping and records an error
 * instead of stopping. The builder fills lists in file order and, beside them, the indexes that
 * find() and drive() use. An index entry marked `twice` makes the lookup give nothing, while the
 * item stays in its list for reports. InitialCommandsText copies through the same lookups, so a
 * mapping or drive that would not be used is not carried over.
 */
#include "comspec/commands_file.h"

#include <algorithm>
#include <utility>
#include <variant>

#include "comspec/dos_names.h"
#include "comspec/menu_lines.h"
#include "comspec/visible_text.h"

namespace comspec {

namespace {

// UTF-8's mark, three bytes long, which is the count ParseCommands takes off.
constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";

// Each line here is blank or starts with "#", so the parser skips them all. An example takes
// effect once its "# " is taken away.
constexpr std::string_view kHeader =
    "# What tdwarden-comspec runs for each of the menu's DOS command lines.\n"
    "#\n"
    "# One mapping a line:  DOS command line = Unix command line\n"
    "# The DOS side is compared as DOS compares it (either case, the blanks\n"
    "# around it not counted); the Unix side runs on the menu's terminal,\n"
    "# through /bin/sh -c when it needs a shell. A line with nothing on the\n"
    "# right is not mapped yet.\n"
    "#\n"
    "# A drive line names the folder that stands for a DOS drive. A command\n"
    "# line that no mapping runs, whose program is in that folder, runs in\n"
    "# DOSBox with the folder as the drive:\n"
    "# C: = ~/tg-drive\n"
    "#\n"
    "# After a run that fails the bridge shows how it ended and waits for\n"
    "# Enter. [pause] chooses when it waits: on-failure, always or never,\n"
    "# for every line or for one:\n"
    "# [pause] = always\n"
    "# [pause] C:\\TG\\TGNODE.EXE = never\n"
    "# [log] names a file that gets a line for every run (TDWARDEN_LOG, when\n"
    "# set, is used instead):\n"
    "# [log] = ~/tdwarden.log\n"
    "\n";

// Only a letter and a colon: "c:" names a drive, while "C:\TG" is the DOS side of a mapping.
bool IsDriveName(std::string_view text) {
  if (text.size() != 2 || text[1] != ':') return false;
  const char c = text[0];
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char UpperLetter(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

std::string LineRef(int lineNumber) {
  return "line " + std::to_string(lineNumber);
}

bool IsNameStart(char c) {
  return c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsNameByte(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }

// The folder with "~" and variables expanded as the shell would, or why
// it cannot be. An unset or empty variable is refused rather than
// expanded to nothing, which would name another folder.
struct Expanded {
  std::string folder;
  // Empty when the folder can be used; when there is a message, `folder` is empty.
  std::string error;
};

// Wants text that starts with "~". A slash at 1 means "~/...", and a size of 1 means "~" alone;
// anything else names a user. With HOME=/home/a, "~/tg" gives "/home/a/tg".
Expanded ExpandTilde(std::string_view written, const FolderContext& context) {
  const std::size_t slash = written.find('/');
  if (slash != 1 && written.size() != 1)
    return {"", "\"~user\" is not expanded here: write the path in full"};
  std::optional<std::string> home;
  if (context.environment) home = context.environment("HOME");
  if (!home || home->empty()) return {"", "\"~\" but HOME is not set"};
  return {*home + std::string(written.substr(1)), ""};
}

// Goes through the text once and never looks again at a value it has put in. With TG=/srv/tg,
// "$TG/c" gives "/srv/tg/c".
Expanded ExpandVariables(std::string_view text, const FolderContext& context) {
  std::string out;
  while (!text.empty()) {
    const std::size_t dollar = text.find('$');
    out += text.substr(0, dollar);
    if (dollar == std::string_view::npos) break;
    text.remove_prefix(dollar + 1);
    std::string name;
    if (text.starts_with('{')) {
      const std::size_t close = text.find('}');
      // Without a closing brace `close` is npos and substr takes the whole rest; `plain` then
      // refuses it before `close + 1` is used. "${}", "${1A}" and "${A:-b}" are refused too.
      name = std::string(text.substr(1, close - 1));
      const bool plain = close != std::string_view::npos && !name.empty() &&
                         IsNameStart(name[0]) &&
                         name.find_first_not_of(
                             "_ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstu"
                             "vwxyz0123456789") == std::string::npos;
      if (!plain) return {"", "only $NAME and ${NAME} are expanded here"};
      text.remove_prefix(close + 1);
    } else if (!text.empty() && IsNameStart(text.front())) {
      std::size_t length = 1;
      while (length < text.size() && IsNameByte(text[length])) ++length;
      name = std::string(text.substr(0, length));
      text.remove_prefix(length);
    } else {
      out += '$';  // the shell keeps a "$" that starts no name
      continue;
    }
    const std::optional<std::string> value =
        context.environment ? context.environment(name.c_str()) : std::nullopt;
    if (!value || value->empty())
      return {"", "$" + Visible(name) + " is not set"};
    out += *value;
  }
  return {out, ""};
}

// Turns a folder as written into an absolute path. Both callers refuse empty text beforehand,
// since here it would come out as the base folder.
Expanded ExpandFolder(std::string_view written, const FolderContext& context) {
  Expanded expanded{std::string(written), ""};
  if (written.starts_with('~')) {
    expanded = ExpandTilde(written, context);
    if (!expanded.error.empty()) return expanded;
  }
  expanded = ExpandVariables(expanded.folder, context);
  if (!expanded.error.empty()) return expanded;
  // Tested after the expansion, because the leading slash may come from a variable. With the base
  // folder /srv/bbs, "c" becomes "/srv/bbs/c".
  if (!expanded.folder.starts_with('/'))
    expanded.folder = context.baseFolder + "/" + expanded.folder;
  return expanded;
}

// DOSBox takes the folder into a start-up command of its own, in double
// quotes, and expands %NAME% there before MOUNT sees it; a control byte
// would end or change that command.
std::string Unmountable(std::string_view folder) {
  if (folder.find('"') != std::string_view::npos)
    return "DOSBox cannot mount a folder named with \"";
  if (folder.find('%') != std::string_view::npos)
    return "DOSBox cannot mount a folder named with %: it would expand "
           "%NAME% in it";
  // Where char is signed, the bytes of UTF-8 letters are negative and would count as below 0x20
  // without the cast.
  for (const char c : folder)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
      return "DOSBox cannot mount a folder named with a control byte";
  return "";
}

// A "#" that starts a word starts a comment, as in the shell that runs the
// Unix side.
std::string_view WithoutComment(std::string_view text) {
  // A "#" inside a word stays: "~/a#b # games" gives "~/a#b".
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '#' && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '\t'))
      return TrimBlanks(text.substr(0, i));
  return text;
}

// The next line of `text`, taken off its front, with its end.
std::string_view NextLine(std::string_view& text) {
  const std::size_t end = text.find_first_of("\r\n");
  const std::string_view line = text.substr(0, end);
  if (end == std::string_view::npos) {
    text = {};
  } else {
    // CR, LF and CR LF each end one line. Taking CR LF as two ends would add a blank line and put
    // the line numbers out.
    const bool crlf =
        text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
    text.remove_prefix(end + (crlf ? 2 : 1));
  }
  return line;
}

}  // namespace

// Works on the Commands and context it is given by reference, so both must outlive it. Lines must
// be added in file order: which mapping or drive counts as the first, and the line that the
// messages name, depend on it.
class CommandsBuilder {
 public:
  CommandsBuilder(Commands& commands, const FolderContext& context)
      : commands_(commands), context_(context) {}

  // One line that is neither blank nor a comment.
  void add(std::string_view line, int number) {
    // Comes before the line is sorted, so no setting, drive or mapping taken from it can hold a
    // NUL.
    if (line.find('\0') != std::string_view::npos)
      return error(number, "a NUL byte in the line");
    // A setting has an "=" as well, so it must be told apart before the split, or "[log] = x"
    // would be kept as a mapping.
    if (IsSettingLine(line)) return addSetting(line, number);
    // The first "=" splits the line, so the Unix side may hold others: "X = A=1 prog" gives "X"
    // and "A=1 prog".
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
      return error(number, "expected \"DOS command line = Unix command line\"");
    const std::string_view dos = TrimBlanks(line.substr(0, equals));
    std::string_view unix = TrimBlanks(line.substr(equals + 1));
    if (dos.empty()) return error(number, "nothing before \"=\"");
    // The shell would read a Unix side that is all comment as nothing.
    if (unix.starts_with('#')) unix = {};
    if (IsDriveName(dos)) return addDrive(UpperLetter(dos[0]), unix, number);
    addMapping(dos, unix, number);
  }

 private:
  void error(int number, std::string message) {
    // Counted even when the list is full, so that a report can say how many more there were.
    ++commands_.errorCount;
    if (commands_.errors.size() < Commands::kErrorsKept)
      commands_.errors.push_back({number, std::move(message)});
  }

  // `letter` must be from A to Z, as it becomes an index from 0 to 25; add() sees to that with
  // IsDriveName and UpperLetter.
  void addDrive(char letter, std::string_view written, int number) {
    written = WithoutComment(written);
    const std::string name = std::string(1, letter) + ":";
    if (written.empty()) return error(number, name + " names no folder");
    std::optional<Commands::Entry>& entry =
        commands_.driveIndex_[static_cast<std::size_t>(letter - 'A')];
    if (entry) {
      // The first drive stays in the list but drive() no longer gives it. A third line for the
      // letter is reported against the first as well.
      entry->twice = true;
      return error(number,
                   name + " is named twice, first on " +
                       LineRef(commands_.drives[entry->index].lineNumber) +
                       ": neither is used");
    }
    const Expanded expanded = ExpandFolder(written, context_);
    if (!expanded.error.empty()) return error(number, expanded.error);
    if (const std::string why = Unmountable(expanded.folder); !why.empty())
      return error(number, why);
    // Set only after the folder has passed, so a refused line does not count as the first and a
    // later good one is used. The size before the push is the new drive's index.
    entry = Commands::Entry{commands_.drives.size(), false};
    // The text as written is kept beside the expanded folder because CopiedFolder may need it.
    commands_.drives.push_back(
        {letter, expanded.folder, number, std::string(written)});
  }

  void addSetting(std::string_view line, int number) {
    std::variant<SettingLine, std::string> read = ReadSettingLine(line);
    if (const std::string* why = std::get_if<std::string>(&read))
      return error(number, *why);
    SettingLine& setting = std::get<SettingLine>(read);
    setting.value = std::string(WithoutComment(setting.value));
    // Each branch leaves its reason here, or nothing when the setting is taken, and it is reported
    // once at the end.
    std::optional<std::string> why;
    if (setting.name == SettingLine::Name::Pause) {
      why = commands_.settings.setPause(setting, number);
    } else if (!setting.dosLine.empty()) {
      why = "[log] is for every line: nothing goes between it and \"=\"";
    } else if (setting.value.empty()) {
      why = "[log] names no file";
    } else {
      // Named as a drive's folder is, "~" and variables expanded.
      const Expanded expanded = ExpandFolder(setting.value, context_);
      why = expanded.error.empty()
                ? commands_.settings.setLog(expanded.folder, number)
                : expanded.error;
    }
    if (why) error(number, std::move(*why));
  }

  void addMapping(std::string_view dos, std::string_view unix, int number) {
    const std::size_t index = commands_.mappings.size();
    commands_.mappings.push_back({std::string(dos), std::string(unix), number});
    // try_emplace leaves an entry that is already there alone and gives it back with `added`
    // false.
    auto [it, added] = commands_.lineIndex_.try_emplace(FoldDosText(dos),
                                                        Commands::Entry{index});
    if (added || unix.empty()) return;
    Commands::Entry& entry = it->second;
    // Taken after the push_back, which may move the mappings in memory.
    const Mapping& first = commands_.mappings[entry.index];
    // A line left empty, as --init writes it, may be filled in further down.
    if (first.unixLine.empty()) {
      entry.index = index;
      return;
    }
    entry.twice = true;
    error(number, "\"" + Visible(dos) + "\" is mapped twice, first on " +
                      LineRef(first.lineNumber) + ": neither runs");
  }

  Commands& commands_;
  const FolderContext& context_;
};

// The pointer goes into `mappings`, so it lasts only as long as that list is left unchanged.
// Callers compare it with the address of a list item to see whether that item is the one in use.
const Mapping* Commands::find(std::string_view dosLine) const {
  const auto it = lineIndex_.find(FoldDosText(dosLine));
  if (it == lineIndex_.end() || it->second.twice) return nullptr;
  const Mapping& mapping = mappings[it->second.index];
  return mapping.unixLine.empty() ? nullptr : &mapping;
}

const DriveFolder* Commands::drive(char letter) const {
  letter = UpperLetter(letter);
  // Must come before the index is worked out: a letter such as '1' would fall outside driveIndex_.
  if (letter < 'A' || letter > 'Z') return nullptr;
  const std::optional<Entry>& entry =
      driveIndex_[static_cast<std::size_t>(letter - 'A')];
  if (!entry || entry->twice) return nullptr;
  return &drives[entry->index];
}

Commands ParseCommands(std::string_view text, const FolderContext& context) {
  Commands commands;
  CommandsBuilder parser(commands, context);
  // Left in place, the mark would be part of the first line, and a "#" after it would not start a
  // comment.
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(3);
  int number = 0;
  while (!text.empty()) {
    // Blank lines and comments are counted too, so the numbers in messages are those an editor
    // shows.
    ++number;
    const std::string_view line = TrimBlanks(NextLine(text));
    if (line.empty() || line.starts_with('#')) continue;
    parser.add(line, number);
  }
  return commands;
}

namespace {

// A variable set to nothing counts as not set, so the callers go on to the next place.
// `environment` must hold a function here.
std::optional<std::string> NonEmpty(const Environment& environment,
                                    const char* name) {
  std::optional<std::string> value = environment(name);
  if (value && value->empty()) return std::nullopt;
  return value;
}

}  // namespace

// The first variable that is set wins, whether or not the file exists. With only HOME=/home/a, the
// path is "/home/a/.config/tdwarden/commands"; with none of the three there is no path.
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
  CommandsLocation location;
  const std::string system(kSystemCommands);
  const std::optional<std::string> user = UserCommandsPath(environment);
  if (std::optional<std::string> named =
          NonEmpty(environment, "TDWARDEN_COMMANDS")) {
    // A file named outright is taken without asking whether it exists, so a mistyped name does not
    // lead to another file being read.
    location = {*named, true, {}};
  } else if (!user || (!exists(*user) && exists(system))) {
    location = {system, false, {}};
  } else {
    // Reached also when neither file exists: the user's path is then the one reported.
    location = {*user, false, {}};
  }
  // Every other place a commands file is kept, the one under HOME too when
  // XDG_CONFIG_HOME is set and so HOME's is never looked at.
  std::vector<std::string> others;
  if (std::optional<std::string> config =
          NonEmpty(environment, "XDG_CONFIG_HOME"))
    others.push_back(*config + "/tdwarden/commands");
  if (std::optional<std::string> home = NonEmpty(environment, "HOME"))
    others.push_back(*home + "/.config/tdwarden/commands");
  others.push_back(system);
  // The same path can come up twice, as when XDG_CONFIG_HOME is HOME's own .config, so one already
  // listed is passed over.
  for (const std::string& other : others)
    if (other != location.path && exists(other) &&
        std::find(location.hidden.begin(), location.hidden.end(), other) ==
            location.hidden.end())
      location.hidden.push_back(other);
  return location;
}

namespace {

// A drive's folder as the copy should name it: relative ones were taken
// from the copied file's folder, which the copy is not in.
std::string CopiedFolder(const DriveFolder& drive) {
  // "~/c" is copied as it stands and still follows HOME, while "c" read from a file in /srv/bbs is
  // written as "/srv/bbs/c".
  const std::string_view written = drive.written;
  if (written.starts_with('/') || written.starts_with('~') ||
      written.starts_with('$'))
    return drive.written;
  return drive.folder;
}

bool IsMenuLine(std::string_view dosLine) {
  for (const MenuLine& menu : kMenuLines)
    if (SameDosText(menu.line, dosLine)) return true;
  return false;
}

}  // namespace

// `copied` may be null: the text is then the header and the menu's lines with nothing on the
// right. `copiedFrom` is used only when there is a file to copy.
std::string InitialCommandsText(const Commands* copied,
                                std::string_view copiedFrom) {
  std::string text(kHeader);
  if (copied != nullptr)
    text += "# Copied from " + std::string(copiedFrom) +
            ", which this file now hides:\n# only the first commands file "
            "found is read.\n\n";
  for (const MenuLine& menu : kMenuLines) {
    // A line mapped twice in the copied file gives null here and is written empty, ready to be
    // filled in.
    const Mapping* mapping = copied ? copied->find(menu.line) : nullptr;
    text += std::string(menu.line) + " =";
    if (mapping) text += " " + mapping->unixLine;
    text += "\n";
  }
  if (copied == nullptr) return text;
  bool first = true;
  for (const Mapping& mapping : copied->mappings) {
    // The menu's lines are written already. The address test drops mappings that are empty or
    // doubled, and an empty one that a later line filled in.
    if (IsMenuLine(mapping.dosLine) ||
        copied->find(mapping.dosLine) != &mapping)
      continue;
    // Puts one blank line before the first extra mapping, and none when there are no extras.
    if (std::exchange(first, false)) text += "\n";
    text += mapping.dosLine + " = " + mapping.unixLine + "\n";
  }
  for (const DriveFolder& drive : copied->drives)
    if (copied->drive(drive.letter) == &drive)
      text += "\n" + std::string(1, drive.letter) +
              ": = " + CopiedFolder(drive) + "\n";
  const std::vector<std::string> settings = copied->settings.lines();
  if (!settings.empty()) text += "\n";
  for (const std::string& setting : settings) text += setting + "\n";
  return text;
}

}  // namespace comspec
