/*
 * Turns a lone help or version argument into finished text and everything else into an empty
 * string. The help text ends with the manual's location, worked out at each call from the running
 * executable's path.
 */
#include "platform/posix/command_line.h"

#include <unistd.h>

#include <array>
#include <string_view>

namespace {

// The version the sources were built from, filled in by the build.
#ifndef TIDEWARDEN_BUILD_VERSION
#define TIDEWARDEN_BUILD_VERSION "unknown"
#endif

constexpr std::string_view kUsage =
    "TIDEWARDEN 1.0, the launcher menu for TideGate 3.51, shown in this\n"
    "terminal as on the PC's 80x25 colour text screen.\n"
    "\n"
    "Usage: tdwarden                show the menu\n"
    "       tdwarden --help, -h     show this text\n"
    "       tdwarden --version, -V  show the version\n"
    "Any other arguments are ignored. The exit code is always 0.\n"
    "\n"
    "Each choice hands its DOS command line to the interpreter that COMSPEC\n"
    "names; without it, to the tdwarden-comspec beside tdwarden, which maps\n"
    "those lines to Unix commands (tdwarden-comspec --init writes the file\n"
    "to fill in), or to /bin/sh where there is none.\n"
    "\n"
    "Environment:\n"
    "  COMSPEC                  the command interpreter: a path, or a name\n"
    "                           looked up on PATH\n"
    "  TERM                     the terminal's terminfo entry\n"
    "  COLORTERM                truecolor or 24bit: the PC's exact colours\n"
    "  NO_COLOR                 set and not empty: no colours\n"
    "  LC_ALL, LC_CTYPE, LANG   a UTF-8 locale shows the PC's symbols\n"
    "\n"
    "Manual: man tdwarden\n";

// The slash itself is dropped: "/usr/bin" gives "/usr", and "/bin" gives an empty string, to which
// "/share" can still be appended as a path from the root.
std::string ParentFolder(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

bool Readable(const std::string& path) {
  return access(path.c_str(), R_OK) == 0;
}

}  // namespace

std::string CommandLineAnswer(int argc, const char* const* argv) {
  // argc counts the program's name too, so 2 means exactly one argument, and argv[1] is read only
  // then.
  if (argc != 2) return {};
  const std::string_view argument = argv[1];
  if (argument == "--help" || argument == "-h")
    return std::string(kUsage) + "Documentation: " + DocumentationPath() + "\n";
  // The macro is joined to its neighbours as adjacent literals, so the build must define it as a
  // quoted string.
  if (argument == "--version" || argument == "-V")
    return "TIDEWARDEN 1.0\nbuild " TIDEWARDEN_BUILD_VERSION "\n";
  return {};
}

std::string DocumentationPath() {
  std::array<char, 4096> self{};
  const ssize_t length =
      readlink("/proc/self/exe", self.data(), self.size() - 1);
  // readlink adds no terminating null, so the string is built from the length; -1, on failure,
  // leads to the fallback below.
  if (length > 0) {
    const std::string bin = ParentFolder(std::string(self.data(), length));
    std::string installed =
        ParentFolder(bin) + "/share/doc/tidewarden/TDWARDEN.DOC";
    if (Readable(installed)) return installed;
  }
  return "TDWARDEN.DOC, in the docs folder of the sources";
}
