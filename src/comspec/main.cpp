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

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "comspec/commands_file.h"
#include "comspec/drive_program.h"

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
    "       tdwarden-comspec --init | --help | --version\n"
    "\n"
    "The command interpreter for tdwarden on Unix: it runs the menu's DOS\n"
    "command lines as the commands file maps them. Start the menu with\n"
    "  COMSPEC=$(command -v tdwarden-comspec) tdwarden\n"
    "\n"
    "  -c LINE    run the Unix command mapped to LINE through /bin/sh -c;\n"
    "             or, when LINE's program is a file on a mapped drive, run\n"
    "             LINE in DOSBox\n"
    "  (none)     start $SHELL, else /bin/sh\n"
    "  --init     write a commands file listing the menu's command lines;\n"
    "             an existing file is never overwritten\n"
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
  std::cerr << kName << ": " << message << std::flush;
  if (isatty(STDIN_FILENO)) {
    std::cerr << "Press Enter to go back." << std::flush;
    char c = 0;
    while (read(STDIN_FILENO, &c, 1) == 1 && c != '\n' && c != '\r') {
    }
    std::cerr << "\n";
  }
  return status;
}

int Exec(const std::string& path, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& a : arguments)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(path.c_str(), argv.data());
  return Fail("cannot start " + path + ": " + strerror(errno) + "\n",
              kCannotRun);
}

std::optional<std::string> FindOnPath(const std::string& program) {
  const std::string path = Variable("PATH").value_or("/usr/bin:/bin");
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = path.find(':', start);
    std::string folder = path.substr(start, end - start);
    if (folder.empty()) folder = ".";
    const std::string candidate = folder + "/" + program;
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

// The file's text; nullopt with errno set when it cannot be read.
std::optional<std::string> ReadText(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
  const int error = errno;
  close(fd);
  errno = error;
  if (n < 0) return std::nullopt;
  return text;
}

// The commands, or the status to end with when the file is wrong.
std::variant<Commands, int> ReadCommands(const CommandsLocation& location) {
  const std::optional<std::string> text = ReadText(location.path);
  if (!text) {
    if (errno == ENOENT && !location.named) return Commands{};
    return Fail("cannot read " + location.path + ": " + strerror(errno) + "\n",
                kBadFile);
  }
  std::variant<Commands, ParseError> parsed = ParseCommands(
      *text, Variable("HOME").value_or(""), FolderOf(location.path));
  if (const ParseError* error = std::get_if<ParseError>(&parsed))
    return Fail(location.path + ":" + std::to_string(error->lineNumber) + ": " +
                    error->message + "\n",
                kBadFile);
  return std::get<Commands>(std::move(parsed));
}

int Unrunnable(const std::string& line, const CommandsLocation& location,
               const std::string& why) {
  std::string message = "nothing runs \"" + line + "\"" + why + ".\n";
  message += "Map it to a Unix command in " + location.path + ":\n";
  message += "  " + line + " = your command\n";
  // --init writes only the user's own file, never the system's.
  if (!Exists(location.path) && UserCommandsPath(Variable) == location.path)
    message += "(tdwarden-comspec --init writes that file.)\n";
  return Fail(message, kCannotRun);
}

int RunLine(const std::string& line) {
  const CommandsLocation location = LocateCommands(Variable, Exists);
  std::variant<Commands, int> read = ReadCommands(location);
  if (const int* status = std::get_if<int>(&read)) return *status;
  const Commands& commands = std::get<Commands>(read);
  if (const Mapping* mapping = commands.find(line))
    return Exec("/bin/sh", {"-c", mapping->unixLine});
  const std::optional<DriveProgram> program = FindDriveProgram(commands, line);
  if (!program) return Unrunnable(line, location, "");
  const std::optional<std::string> dosbox = FindOnPath("dosbox");
  if (!dosbox)
    return Unrunnable(line, location,
                      ": it is on drive " +
                          std::string(1, program->drive.letter) +
                          ": but DOSBox is not installed");
  return Exec(*dosbox, DosboxArguments(*program, line));
}

int RunShell() {
  const std::string shell = Variable("SHELL").value_or("");
  return Exec(shell.empty() ? "/bin/sh" : shell, {});
}

void MakeFolders(const std::string& folder) {
  if (folder == "/" || folder == "." || Exists(folder)) return;
  MakeFolders(FolderOf(folder));
  mkdir(folder.c_str(), 0755);
}

int Init() {
  const std::optional<std::string> path = UserCommandsPath(Variable);
  if (!path) {
    std::cerr << kName
              << ": TDWARDEN_COMMANDS, XDG_CONFIG_HOME and HOME are unset; "
                 "no place for the commands file\n";
    return kBadFile;
  }
  MakeFolders(FolderOf(*path));
  const int fd = open(path->c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) {
    std::cerr << kName << ": " << *path << ": "
              << (errno == EEXIST ? "already there, left as it is"
                                  : strerror(errno))
              << "\n";
    return 1;
  }
  const std::string text = InitialCommandsText();
  const bool written =
      write(fd, text.data(), text.size()) == ssize_t(text.size());
  if (close(fd) != 0 || !written) {
    std::cerr << kName << ": cannot write " << *path << "\n";
    return 1;
  }
  std::cout << "wrote " << *path << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.empty()) return RunShell();
  if (args.size() == 2 && args[0] == "-c") return RunLine(std::string(args[1]));
  if (args.size() == 1 && args[0] == "--init") return Init();
  if (args.size() == 1 && args[0] == "--help") {
    std::cout << kHelp;
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::cout << kName << " 1.0\nbuild " TIDEWARDEN_BUILD_VERSION "\n";
    return 0;
  }
  std::cerr << kName << ": unknown arguments; see " << kName << " --help\n";
  return kBadFile;
}
