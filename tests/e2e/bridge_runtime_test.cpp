// The built bridge when its runtime gives up: memory run out while it reads
// the commands file ends it by SIGABRT with one line of its own on standard
// error, not the C++ runtime's message (whose demangler it does not link).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "e2e/program_session.h"

namespace {

using namespace e2e;

// The sanitizers' runtime reserves far more address space than any limit
// that leaves the bridge short of memory.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

TEST(BridgeRuntime, MemoryRunOutEndsItByAbortWithItsOwnLine) {
  if (kSanitized) GTEST_SKIP() << "address space limited under ASan";
  // Close to the largest commands file the bridge reads (1 MiB), every
  // line a mapping: reading and parsing it needs more than the limit.
  std::string text;
  for (int i = 0; text.size() < 1000 * 1000; ++i)
    text += "C:\\TG\\X" + std::to_string(i) + ".EXE = /bin/true\n";
  const TempFile commands(text);
  const TempFile errors;
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // 4 MiB of address space: the static bridge starts in less than half.
    const rlimit limit{4 << 20, 4 << 20};
    setrlimit(RLIMIT_AS, &limit);
    const int fd = open(errors.path().c_str(), O_WRONLY | O_TRUNC);
    dup2(fd, STDERR_FILENO);
    setenv("TDWARDEN_COMMANDS", commands.path().c_str(), 1);
    execl(COMSPEC_PATH, COMSPEC_PATH, "-c", "C:\\TG\\X1.EXE",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
  EXPECT_EQ(WTERMSIG(status), SIGABRT);
  EXPECT_EQ(errors.text(), "tdwarden-comspec: stopped by an internal error\n");
}

}  // namespace
