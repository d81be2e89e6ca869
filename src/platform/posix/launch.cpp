/*
 * Finds the interpreter to start and runs it as a child with posix_spawn. The argument vector, the
 * spawn attributes and the choice between path and PATH lookup are settled first; then the
 * caller's thread blocks until the child is reaped. Only a spawn that succeeded reaches the watch
 * callbacks, started before the wait and ended after it.
 */
#include "platform/posix/launch.h"

#include <limits.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace posix_launch {
namespace {

// Frees the spawn attributes however the launch leaves this scope.
class SpawnAttributes {
 public:
  // Remembers whether init worked, since only initialised attributes may be set or destroyed.
  SpawnAttributes() { ready_ = posix_spawnattr_init(&attributes_) == 0; }
  ~SpawnAttributes() {
    if (ready_) posix_spawnattr_destroy(&attributes_);
  }
  // A copy would destroy the same attributes twice.
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;

  // The child's mask and default dispositions are set between fork and exec,
  // so no signal can reach it with the program's handling still in force.
  bool configure(const ChildSignals& signals) {
    // The flags matter as much as the two sets: without them posix_spawn ignores both.
    return ready_ &&
           posix_spawnattr_setsigmask(&attributes_, &signals.mask) == 0 &&
           posix_spawnattr_setsigdefault(&attributes_,
                                         &signals.resetToDefault) == 0 &&
           posix_spawnattr_setflags(
               &attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) ==
               0;
  }
  const posix_spawnattr_t* get() const { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
  bool ready_ = false;
};

LaunchResult failureFrom(int error) {
  return error == ENOMEM || error == EAGAIN ? LaunchResult::OutOfMemory
                                            : LaunchResult::CouldNotStart;
}

// A signal handled here can break waitpid off with EINTR while the child still runs, so the wait
// is taken up again.
void waitForChild(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

// The regular file test is needed because a directory with search permission also passes X_OK.
bool isExecutableFile(const std::string& path) {
  struct stat found {};
  return stat(path.c_str(), &found) == 0 && S_ISREG(found.st_mode) &&
         access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string ownExecutable() {
  std::array<char, PATH_MAX> path{};
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  // readlink adds no terminator and cuts a long path silently, so a completely filled buffer
  // counts as a failure.
  if (length <= 0 || static_cast<std::size_t>(length) == path.size()) return {};
  return std::string(path.data(), static_cast<std::size_t>(length));
}

std::string defaultInterpreter(std::string_view executable) {
  const std::size_t slash = executable.rfind('/');
  // For "/opt/bin/menu" the candidate is "/opt/bin/tdwarden-comspec"; an empty path has no slash
  // and goes straight to /bin/sh.
  if (slash != std::string_view::npos) {
    std::string bridge =
        std::string(executable.substr(0, slash)) + "/tdwarden-comspec";
    if (isExecutableFile(bridge)) return bridge;
  }
  return "/bin/sh";
}

std::vector<std::string> interpreterArguments(std::string_view interpreter,
                                              std::string_view commandLine) {
  if (commandLine.empty()) return {std::string(interpreter)};
  return {std::string(interpreter), "-c", std::string(commandLine)};
}

LaunchResult runInterpreter(std::string_view interpreter,
                            std::string_view commandLine,
                            const ChildSignals& signals,
                            const ChildWatch& watch) {
  std::vector<std::string> arguments =
      interpreterArguments(interpreter, commandLine);
  // These pointers lead into the strings of `arguments`, which must stay unchanged until the spawn
  // returns.
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  SpawnAttributes attributes;
  if (!attributes.configure(signals)) return LaunchResult::OutOfMemory;
  pid_t child = 0;
  // glibc reports a failed exec here as well, as its error code. An empty
  // name is no name to look up: it fails as a missing file.
  const std::string& path = arguments.front();
  // "sh" is looked up on PATH, "./sh" is not.
  const bool bareName = !path.empty() && path.find('/') == std::string::npos;
  const int error = bareName
                        ? posix_spawnp(&child, path.c_str(), nullptr,
                                       attributes.get(), argv.data(), environ)
                        : posix_spawn(&child, path.c_str(), nullptr,
                                      attributes.get(), argv.data(), environ);
  // The spawn functions return the error number itself rather than setting errno.
  if (error != 0) return failureFrom(error);
  if (watch.started) watch.started(child);
  waitForChild(child);
  if (watch.ended) watch.ended();
  return LaunchResult::Ran;
}

}  // namespace posix_launch
