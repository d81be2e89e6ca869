// tdwarden-comspec: the command interpreter tdwarden runs on Unix. It is
// handed the menu's fixed DOS command lines and runs what the user's
// commands file maps them to, or runs them in DOSBox on a mapped drive.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "comspec/check_report.h"
#include "comspec/commands_file.h"
#include "comspec/dosbox_run.h"
#include "comspec/drive_program.h"
#include "comspec/line_run.h"
#include "comspec/plain_write.h"
#include "comspec/terminal_note.h"
#include "comspec/trusted_file.h"
#include "comspec/visible_text.h"

namespace {

using namespace comspec;

constexpr std::string_view kName = "tdwarden-comspec";
// The build the sources were made from, filled in by the build as for the
// menu, so that both programs of one build name the same one.
#ifndef TIDEWARDEN_BUILD_VERSION
#define TIDEWARDEN_BUILD_VERSION "unknown"
#endif
constexpr int kCannotRun = 127;  // as a shell answers a command it lacks
constexpr int kBadFile = 2;

constexpr std::string_view kHelp =
    "Usage: tdwarden-comspec [-c LINE]\n"
    "       tdwarden-comspec --check | --init | --help | --version\n"
    "\n"
    "The command interpreter for tdwarden on Unix: it runs the menu's DOS\n"
    "command lines as the commands file maps them. Start the menu with\n"
    "  COMSPEC=$(command -v tdwarden-comspec) tdwarden\n"
    "\n"
    "  -c LINE    run the Unix command mapped to LINE (through /bin/sh -c\n"
    "             when it needs a shell) and wait for it; or, when LINE's\n"
    "             program is a file on a mapped drive, run LINE in DOSBox.\n"
    "             A run that fails is shown until Enter\n"
    "  (none)     start $SHELL, else /bin/sh\n"
    "  --check    show what each of the menu's command lines runs, and what\n"
    "             in the commands file looks wrong; exit 1 unless every\n"
    "             line runs something\n"
    "  --init     write a commands file listing the menu's command lines,\n"
    "             with the mappings of /etc/tdwarden/commands when there is\n"
    "             one; an existing file is never overwritten\n"
    "  --help     show this help\n"
    "  --version  show the version\n"
    "\n"
    "The commands file is $TDWARDEN_COMMANDS, else\n"
    "${XDG_CONFIG_HOME:-~/.config}/tdwarden/commands, else\n"
    "/etc/tdwarden/commands. Each line is\n"
    "  DOS command line = Unix command line\n"
    "or a drive line such as \"C: = ~/tg-drive\"; # starts a comment.\n";

std::optional<std::string> Variable(const char* name) {
  const char* value = getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Called by the menu, whose next step clears the screen: on a terminal the
// message stays until the user has read it.
int Fail(const std::string& message, int status) {
  Say(message);
  WaitForEnter();
  return status;
}

int Exec(const std::string& path, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& a : arguments)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(path.c_str(), argv.data());
  return Fail("cannot start " + Visible(path) + ": " + strerror(errno) + "\n",
              kCannotRun);
}

std::optional<std::string> FindOnPath(const std::string& program) {
  const std::string path = Variable("PATH").value_or("/usr/bin:/bin");
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = path.find(':', start);
    std::string candidate = path.substr(start, end - start);
    if (candidate.empty()) candidate = ".";
    candidate += '/';
    candidate += program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    if (end == std::string::npos) return std::nullopt;
    start = end + 1;
  }
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

FolderContext FolderContextOf(const std::string& path) {
  return {Variable, FolderOf(path)};
}

// The commands, or the status to end with when the file is not read.
std::variant<Commands, int> ReadCommands(const CommandsLocation& location) {
  std::variant<std::string, Refusal> text = ReadTrustedFile(location.path);
  if (const Refusal* refusal = std::get_if<Refusal>(&text)) {
    if (refusal->missing && !location.named) return Commands{};
    return Fail(refusal->message, kBadFile);
  }
  return ParseCommands(std::get<std::string>(text),
                       FolderContextOf(location.path));
}

// The lines of the file that are not used, which may be why nothing runs.
std::string UnusedLines(const Commands& commands,
                        const CommandsLocation& location) {
  constexpr std::size_t kShown = 5;
  std::string text;
  for (std::size_t i = 0; i < commands.errors.size() && i < kShown; ++i)
    text += Visible(location.path) + ":" +
            std::to_string(commands.errors[i].lineNumber) + ": " +
            commands.errors[i].message + "\n";
  if (commands.errorCount > static_cast<int>(kShown))
    text += "(and " + std::to_string(commands.errorCount - int(kShown)) +
            " more lines not used: tdwarden-comspec --check lists them)\n";
  return text;
}

int Unrunnable(const std::string& line, const CommandsLocation& location,
               const Commands& commands, const std::string& why) {
  std::string message = "nothing runs \"" + Visible(line) + "\"" +
                        (why.empty() ? "" : ": " + why) + ".\n";
  message += UnusedLines(commands, location);
  message += "Map it to a Unix command in " + Visible(location.path) + ":\n";
  message += "  " + Visible(line) + " = your command\n";
  // --init writes only the user's own file, never the system's.
  if (!Exists(location.path) && UserCommandsPath(Variable) == location.path)
    message += "(tdwarden-comspec --init writes that file.)\n";
  return Fail(message, kCannotRun);
}

// The sysop's own DOSBox settings, named by TDWARDEN_DOSBOX_CONF: a file
// DOSBox cannot read would be passed over without a word.
std::variant<std::optional<std::string>, int> SysopDosboxSettings() {
  std::optional<std::string> path = Variable("TDWARDEN_DOSBOX_CONF");
  if (!path || path->empty()) return std::optional<std::string>();
  const int fd = open(path->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat st;
  const bool file = fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  const std::string why = fd < 0 ? strerror(errno) : "not a regular file";
  if (fd >= 0) close(fd);
  if (!file)
    return Fail("TDWARDEN_DOSBOX_CONF names " + Visible(*path) +
                    ", which DOSBox cannot read: " + why + "\n",
                kBadFile);
  return path;
}

int RunOnDrive(const std::string& line, const CommandsLocation& location,
               const Commands& commands, const DriveProgram& program,
               const RunRules& rules) {
  const std::string drive = std::string(1, program.drive.letter) + ":";
  if (!HaveDisplay(Variable("DISPLAY"), Variable("WAYLAND_DISPLAY"),
                   Variable("SDL_VIDEODRIVER")))
    return Fail("\"" + Visible(line) + "\" is a DOS program on drive " + drive +
                    ", which needs a display here (DISPLAY, " +
                    "WAYLAND_DISPLAY or SDL_VIDEODRIVER); to run something " +
                    "else, map the line in " + Visible(location.path) +
                    " as \"" + Visible(line) + " = your command\".\n",
                kCannotRun);
  const std::optional<std::string> dosbox = FindOnPath("dosbox");
  if (!dosbox)
    return Unrunnable(
        line, location, commands,
        "it is on drive " + drive + " but DOSBox is not installed");
  std::variant<std::optional<std::string>, int> sysop = SysopDosboxSettings();
  if (const int* status = std::get_if<int>(&sysop)) return *status;
  return RunInDosbox(line, *dosbox, program,
                     std::get<std::optional<std::string>>(sysop), rules);
}

RunRules RulesFor(const Commands& commands, const std::string& line) {
  RunRules rules{commands.settings.pauseFor(line), commands.settings.log()};
  if (std::optional<std::string> log = Variable("TDWARDEN_LOG");
      log && !log->empty())
    rules.log = std::move(log);
  return rules;
}

int RunLine(const std::string& line) {
  const CommandsLocation location = LocateCommands(Variable, Exists);
  std::variant<Commands, int> read = ReadCommands(location);
  if (const int* status = std::get_if<int>(&read)) return *status;
  const Commands& commands = std::get<Commands>(read);
  const RunRules rules = RulesFor(commands, line);
  if (const Mapping* mapping = commands.find(line))
    return RunUnixSide(line, mapping->unixLine, rules);
  const std::variant<DriveProgram, DriveMiss> found =
      FindDriveProgram(commands, line);
  if (const DriveMiss* miss = std::get_if<DriveMiss>(&found))
    return Unrunnable(line, location, commands, DescribeMiss(*miss));
  return RunOnDrive(line, location, commands, std::get<DriveProgram>(found),
                    rules);
}

int RunShell() {
  const std::string shell = Variable("SHELL").value_or("");
  return Exec(shell.empty() ? "/bin/sh" : shell, {});
}

// The system file's mappings, for a user's first file to start from; none
// when there is no such file or it is not to be trusted.
std::optional<Commands> SystemCommands() {
  const std::string path(kSystemCommands);
  std::variant<std::string, Refusal> text = ReadTrustedFile(path);
  if (const Refusal* refusal = std::get_if<Refusal>(&text)) {
    if (!refusal->missing)
      WriteText(STDERR_FILENO,
                std::string(kName) + ": not copied: " + refusal->message);
    return std::nullopt;
  }
  return ParseCommands(std::get<std::string>(text), FolderContextOf(path));
}

int Init() {
  const std::optional<std::string> path = UserCommandsPath(Variable);
  if (!path) {
    WriteText(STDERR_FILENO,
              std::string(kName) +
                  ": TDWARDEN_COMMANDS, XDG_CONFIG_HOME and HOME are unset; "
                  "no place for the commands file\n");
    return kBadFile;
  }
  const std::optional<Commands> system = SystemCommands();
  const Created created = CreateTrustedFile(
      *path, InitialCommandsText(system ? &*system : nullptr, kSystemCommands));
  if (!created.done) {
    WriteText(STDERR_FILENO, std::string(kName) + ": " + created.message);
    return 1;
  }
  std::string said = "wrote " + Visible(*path);
  if (system) said += ", with the mappings of " + std::string(kSystemCommands);
  said += "\n";
  const CommandsLocation location = LocateCommands(Variable, Exists);
  for (const std::string& hidden : location.hidden)
    said += "it hides " + Visible(hidden) +
            ": only the first commands file found is read\n";
  WriteText(STDOUT_FILENO, said);
  return 0;
}

bool Is(const std::string& path, mode_t kind) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == kind;
}

int Check() {
  CheckedFile file;
  file.location = LocateCommands(Variable, Exists);
  const std::string& path = file.location.path;
  file.exists = Exists(path);
  std::variant<std::string, Refusal> text = ReadTrustedFile(path);
  if (const Refusal* refusal = std::get_if<Refusal>(&text)) {
    if (!refusal->missing || file.location.named)
      file.refusal = refusal->message;
  } else {
    file.commands =
        ParseCommands(std::get<std::string>(text), FolderContextOf(path));
  }
  const CheckProbes probes{
      FindOnPath,
      [](const std::string& program) {
        return Is(program, S_IFREG) && access(program.c_str(), X_OK) == 0;
      },
      [](const std::string& folder) { return Is(folder, S_IFDIR); }, Variable,
      HaveDisplay(Variable("DISPLAY"), Variable("WAYLAND_DISPLAY"),
                  Variable("SDL_VIDEODRIVER"))};
  const CheckReport report = CheckCommands(file, probes);
  WriteText(STDOUT_FILENO, report.text);
  return report.everyLineRuns ? 0 : 1;
}

}  // namespace

// What an uncaught exception (memory run out, or a fault of the bridge's
// own) does: a line that says so, and the end by SIGABRT. The runtime's own
// handler would name the exception's demangled type, and linking it links
// the whole demangler into the bridge, resident while it waits for every
// command. Nothing is allocated here: memory may be what ran out.
namespace __gnu_cxx {
void __verbose_terminate_handler() {
  comspec::WriteText(STDERR_FILENO,
                     "tdwarden-comspec: stopped by an internal error\n");
  abort();
}
}  // namespace __gnu_cxx

// Only a failed allocation throws out of here, and the handler above ends
// the bridge with its own line.
// NOLINTNEXTLINE(bugprone-exception-escape)
int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.empty()) return RunShell();
  if (args.size() == 2 && args[0] == "-c") return RunLine(std::string(args[1]));
  if (args.size() == 1 && args[0] == "--init") return Init();
  if (args.size() == 1 && args[0] == "--check") return Check();
  if (args.size() == 1 && args[0] == "--help") {
    WriteText(STDOUT_FILENO, kHelp);
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    WriteText(STDOUT_FILENO, std::string(kName) +
                                 " 1.0\nbuild " TIDEWARDEN_BUILD_VERSION "\n");
    return 0;
  }
  WriteText(STDERR_FILENO, std::string(kName) + ": unknown arguments; see " +
                               std::string(kName) + " --help\n");
  return kBadFile;
}
