/*
 * Reads figures about live processes out of the text files in /proc, and runs a program under a
 * time limit. A whole file is read as text and single numbers are picked from it; the memory and
 * call counts rest on that. The tree functions take one snapshot of parents and children, then ask
 * about each process in turn. Nothing is kept between calls, so a process may end halfway through:
 * its files then read as empty and its fields as -1.
 */
#include "processes.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

std::string ProcFile(pid_t pid, const std::string& name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

long ProcField(pid_t pid, const std::string& file, const std::string& field) {
  const std::string text = ProcFile(pid, file);
  const std::size_t at = text.find(field + ":");
  if (at == std::string::npos) return -1;
  // Skips the name and its colon; atol passes over the blanks and stops at a unit, so "VmRSS:
  // 1234 kB" gives 1234.
  return std::atol(text.c_str() + at + field.size() + 1);
}

long OwnWriteCalls(pid_t pid) {
  long total = 0;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator(
           "/proc/" + std::to_string(pid) + "/task", error)) {
    const long calls = ProcField(
        pid, "task/" + task.path().filename().string() + "/io", "syscw");
    // A thread that ended since the listing gives -1, which must not lower the sum.
    if (calls > 0) total += calls;
  }
  return total;
}

long OwnBytesRead(pid_t pid) {
  return ProcField(pid, "task/" + std::to_string(pid) + "/io", "rchar");
}

long PeakResidentKb(pid_t pid) { return ProcField(pid, "status", "VmHWM"); }
long ResidentKb(pid_t pid) { return ProcField(pid, "status", "VmRSS"); }

std::string CommandName(pid_t pid) {
  std::string comm = ProcFile(pid, "comm");
  // The trailing newline would defeat the comparisons with plain names in the tree functions.
  if (!comm.empty() && comm.back() == '\n') comm.pop_back();
  return comm;
}

namespace {

// The name the process was started by, which the kernel does not cut at 15
// characters as it does its command name; a script's own name for a shell
// running it.
std::string StartedName(pid_t pid) {
  const std::string line = ProcFile(pid, "cmdline");
  std::vector<std::string> words;
  for (std::size_t at = 0; at < line.size();) {
    const std::size_t end = line.find('\0', at);
    words.push_back(line.substr(at, end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  // A zombie has an empty command line but still a command name.
  if (words.empty()) return CommandName(pid);
  std::string name = words[0];
  // Requiring a slash tells a script's path from an option: "/bin/sh /opt/run.sh" becomes "sh
  // run.sh", while "/bin/sh -c ..." stays "sh".
  if ((name == "/bin/sh" || name == "sh") && words.size() > 1 &&
      words[1].find('/') != std::string::npos) {
    name = "sh " + words[1].substr(words[1].rfind('/') + 1);
  }
  return name.substr(name.rfind('/') + 1);
}

}  // namespace

namespace {

pid_t ParentOf(pid_t pid) {
  const std::string stat = ProcFile(pid, "stat");
  // The command name stands in parentheses and may hold spaces or parentheses itself, so only the
  // last one surely ends it: "42 (a) b) S 7" gives parent 7.
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  char state = 0;
  int parent = -1;
  std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent);
  return parent;
}

}  // namespace

std::vector<pid_t> ProcessTree(pid_t root) {
  std::map<pid_t, std::vector<pid_t>> children;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = std::stoi(name);
    children[ParentOf(pid)].push_back(pid);
  }
  std::vector<pid_t> tree = {root};
  // Goes by index because the loop appends to the vector it walks. With 11 and 12 under 10, and 13
  // under 11, the order is 10, 11, 12, 13.
  for (std::size_t i = 0; i < tree.size(); ++i) {
    for (pid_t child : children[tree[i]]) tree.push_back(child);
  }
  return tree;
}

long TreeResidentKb(pid_t root, const std::string& leftOut) {
  long total = 0;
  for (pid_t pid : ProcessTree(root)) {
    // Only the named process is passed over; its children still count.
    if (CommandName(pid) == leftOut) continue;
    const long kb = ResidentKb(pid);
    if (kb > 0) total += kb;
  }
  return total;
}

std::string TreeNames(pid_t root, const std::string& leftOut) {
  std::string names;
  for (pid_t pid : ProcessTree(root)) {
    if (CommandName(pid) == leftOut) continue;
    const std::string name = StartedName(pid);
    if (name.empty()) continue;
    names += (names.empty() ? "" : " + ") + name;
  }
  return names;
}

std::optional<pid_t> FindInTree(pid_t root, const std::string& name) {
  for (pid_t pid : ProcessTree(root)) {
    if (CommandName(pid) == name) return pid;
  }
  return std::nullopt;
}

int SharedLibraries(pid_t pid) {
  // A library is mapped in several pieces, a line each; the set counts its path once.
  std::set<std::string> libraries;
  std::istringstream maps(ProcFile(pid, "maps"));
  for (std::string line; std::getline(maps, line);) {
    const std::size_t slash = line.find('/');
    if (slash == std::string::npos) continue;
    const std::string path = line.substr(slash);
    if (path.find(".so") != std::string::npos) libraries.insert(path);
  }
  return static_cast<int>(libraries.size());
}

std::optional<int> RunWithin(const std::vector<std::string>& argv,
                             const std::vector<std::string>& env,
                             const std::string& input,
                             const std::string& output, int limitMs) {
  std::vector<char*> args, envp;
  for (const std::string& a : argv)
    args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    const int in = open(input.c_str(), O_RDONLY);
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    // The new session also makes the child leader of a group numbered by its pid, which the kill
    // at the limit relies on.
    setsid();
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(-pid, SIGKILL);
      // Reaches the child if it has not yet got to setsid, when no group of that number exists.
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return std::nullopt;
    }
    usleep(2000);
  }
  return status;
}
