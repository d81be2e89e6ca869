#include "comspec/plain_command.h"

#include <algorithm>
#include <iterator>

namespace comspec {

namespace {

// The commands that sh, dash or bash run themselves (a program of the same
// name on PATH is then not what runs), and the reserved words. Only the ones
// spelt with the characters allowed above could reach the check, but the
// list is kept whole so that it reads as what it is.
constexpr std::string_view kShellOwnWords[] = {
    // POSIX special built-ins
    ".", ":", "break", "continue", "eval", "exec", "exit", "export", "readonly",
    "return", "set", "shift", "times", "trap", "unset",
    // POSIX regular built-ins
    "alias", "bg", "cd", "command", "false", "fc", "fg", "getopts", "hash",
    "jobs", "kill", "newgrp", "pwd", "read", "true", "type", "ulimit", "umask",
    "unalias", "wait",
    // dash's and bash's own
    "echo", "printf", "test", "[", "local", "chdir", "source", "let", "declare",
    "typeset", "shopt", "builtin", "enable", "help", "logout", "mapfile",
    "readarray", "dirs", "popd", "pushd", "disown", "suspend", "caller",
    "compgen", "complete", "compopt", "bind", "history",
    // reserved words
    "if", "then", "else", "elif", "fi", "case", "esac", "for", "while", "until",
    "do", "done", "in", "function", "select", "time", "coproc", "!", "{", "}",
    "[[", "]]"};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsPlain(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || IsBlank(c) ||
         std::string_view("_./,:+=@%-").find(c) != std::string_view::npos;
}

}  // namespace

std::optional<std::vector<std::string>> PlainCommandWords(
    std::string_view unixLine) {
  if (!std::all_of(unixLine.begin(), unixLine.end(), IsPlain))
    return std::nullopt;
  std::vector<std::string> words;
  for (std::size_t i = 0; i < unixLine.size();) {
    if (IsBlank(unixLine[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < unixLine.size() && !IsBlank(unixLine[end])) ++end;
    words.emplace_back(unixLine.substr(i, end - i));
    i = end;
  }
  if (words.empty() || words.front().find('=') != std::string::npos)
    return std::nullopt;
  if (std::find(std::begin(kShellOwnWords), std::end(kShellOwnWords),
                words.front()) != std::end(kShellOwnWords))
    return std::nullopt;
  return words;
}

}  // namespace comspec
