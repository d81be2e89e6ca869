// Starting the emulators and the disk tools: a program with its arguments,
// standard input from /dev/null, its output to a log file or a pipe.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace dos_runs {

struct Started {
  pid_t pid = -1;   // -1: it could not be started
  int output = -1;  // the read end of its output, when asked for a pipe
};

// Looked up on PATH. `environment` replaces entries of the same name in
// this program's environment and adds the others.
Started Spawn(const std::vector<std::string>& args,
              const std::filesystem::path& log,
              const std::vector<std::string>& environment = {});
Started SpawnToPipe(const std::vector<std::string>& args,
                    const std::vector<std::string>& environment = {});

// The wait status, or -1 when there was nothing to wait for.
int Wait(pid_t pid);

// Runs it to its end; true when it exited with 0. Its output is added to
// `log`.
bool RunTool(const std::vector<std::string>& args,
             const std::filesystem::path& log);

// Whether `program` is on PATH.
bool OnPath(const std::string& program);

}  // namespace dos_runs
