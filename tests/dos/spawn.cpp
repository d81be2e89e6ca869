/*
 * Starts programs with posix_spawnp and collects how they ended. Spawn and SpawnToPipe both go
 * through SpawnWith, which merges the environment, sets up the child's standard handles and
 * reports a failed start as pid -1. The caller then owns what Started holds: the pid has to go to
 * Wait, and a pipe's read end has to be closed.
 */
#include "dos/spawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

extern char** environ;

namespace dos_runs {

namespace {

std::vector<std::string> EnvironmentWith(
    const std::vector<std::string>& changes) {
  std::vector<std::string> env = changes;
  for (char** e = environ; *e; ++e) {
    const std::string_view entry = *e;
    bool replaced = false;
    // Names are compared with their '=' included, so a change to PATH= leaves PATHEXT= alone.
    for (const std::string& change : changes)
      if (entry.substr(0, entry.find('=') + 1) ==
          std::string_view(change).substr(0, change.find('=') + 1))
        replaced = true;
    if (!replaced) env.emplace_back(entry);
  }
  return env;
}

// The pointers lead into the strings' own buffers, so the strings must outlive them and stay
// unchanged. The null at the end marks where the array stops.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Output to `log` (appended) or, with no log, to a new pipe.
Started SpawnWith(std::vector<std::string> args, const std::string* log,
                  const std::vector<std::string>& environment) {
  std::vector<std::string> env = EnvironmentWith(environment);
  std::vector<char*> argv = Pointers(args);
  std::vector<char*> envp = Pointers(env);
  int pipeEnds[2] = {-1, -1};
  if (!log && pipe2(pipeEnds, O_CLOEXEC) != 0) return {};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (log)
    posix_spawn_file_actions_addopen(&actions, 1, log->c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
  else
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  // Actions run in the order added, so handle 2 copies handle 1 only after that has become the log
  // or the pipe.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  Started started;
  if (posix_spawnp(&started.pid, argv[0], &actions, nullptr, argv.data(),
                   envp.data()) != 0)
    started.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  if (!log) {
    // While this process kept the write end open, a reader of the pipe would never see its end.
    close(pipeEnds[1]);
    if (started.pid < 0)
      close(pipeEnds[0]);
    else
      started.output = pipeEnds[0];
  }
  return started;
}

}  // namespace

Started Spawn(const std::vector<std::string>& args,
              const std::filesystem::path& log,
              const std::vector<std::string>& environment) {
  const std::string path = log.string();
  return SpawnWith(args, &path, environment);
}

Started SpawnToPipe(const std::vector<std::string>& args,
                    const std::vector<std::string>& environment) {
  return SpawnWith(args, nullptr, environment);
}

int Wait(pid_t pid) {
  int status = 0;
  // To waitpid a pid of -1 means any child, so a failed start is caught before the call.
  if (pid < 0 || waitpid(pid, &status, 0) < 0) return -1;
  return status;
}

bool RunTool(const std::vector<std::string>& args,
             const std::filesystem::path& log) {
  const int status = Wait(Spawn(args, log).pid);
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/bin:/bin";
  while (!dirs.empty()) {
    const std::size_t colon = dirs.find(':');
    const std::string dir(dirs.substr(0, colon));
    // An empty entry, as in "/bin::/usr/bin", is passed over, not taken for the current directory.
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0)
      return true;
    if (colon == std::string_view::npos) break;
    dirs.remove_prefix(colon + 1);
  }
  return false;
}

}  // namespace dos_runs
