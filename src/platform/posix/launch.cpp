#include "platform/posix/launch.h"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace posix_launch {
namespace {

// Frees the spawn attributes however the launch leaves this scope.
class SpawnAttributes {
 public:
  SpawnAttributes() { ready_ = posix_spawnattr_init(&attributes_) == 0; }
  ~SpawnAttributes() {
    if (ready_) posix_spawnattr_destroy(&attributes_);
  }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;

  // The child's mask and default dispositions are set between fork and exec,
  // so no signal can reach it with the program's handling still in force.
  bool configure(const ChildSignals& signals) {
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

void waitForChild(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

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
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  SpawnAttributes attributes;
  if (!attributes.configure(signals)) return LaunchResult::OutOfMemory;
  pid_t child = 0;
  // posix_spawn, not posix_spawnp: the interpreter's name is a path used as
  // it stands. glibc reports a failed exec here as well, as its error code.
  const int error = posix_spawn(&child, arguments.front().c_str(), nullptr,
                                attributes.get(), argv.data(), environ);
  if (error != 0) return failureFrom(error);
  if (watch.started) watch.started(child);
  waitForChild(child);
  if (watch.ended) watch.ended();
  return LaunchResult::Ran;
}

}  // namespace posix_launch
