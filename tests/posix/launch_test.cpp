#include "platform/posix/launch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using posix_launch::ChildSignals;
using posix_launch::interpreterArguments;
using posix_launch::runInterpreter;

ChildSignals nothingSpecial() {
  ChildSignals signals;
  sigemptyset(&signals.mask);
  sigemptyset(&signals.resetToDefault);
  return signals;
}

// A scratch directory that goes away with the test.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = ::testing::TempDir() + "launch_XXXXXX";
    path_ = mkdtemp(pattern.data());
  }
  ~ScratchDirectory() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::string contentsOf(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The hexadecimal signal set of one "Sig...:" line of /proc/PID/status.
unsigned long long procSignalSet(const std::string& status,
                                 const std::string& field) {
  const auto at = status.find(field + ":");
  if (at == std::string::npos) return ~0ULL;
  return std::stoull(status.substr(at + field.size() + 1), nullptr, 16);
}

bool hasSignal(unsigned long long set, int signal) {
  return (set >> (signal - 1)) & 1ULL;
}

TEST(LaunchArguments, PassTheCommandLineWholeBehindDashC) {
  struct Case {
    std::string_view interpreter, commandLine;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"/bin/sh", "C:\\TG\\TG.BAT", {"/bin/sh", "-c", "C:\\TG\\TG.BAT"}},
      // Blanks, quotes and case reach the interpreter untouched.
      {"/bin/sh", "  Echo 'a  b' ", {"/bin/sh", "-c", "  Echo 'a  b' "}},
      {"sh", "x", {"sh", "-c", "x"}},
      // The empty line starts the interpreter for interactive use.
      {"/bin/sh", "", {"/bin/sh"}},
      {"", "", {""}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(interpreterArguments(c.interpreter, c.commandLine), c.expected)
        << "command line \"" << c.commandLine << "\"";
}

TEST(LaunchInterpreter, RunsTheInterpreterAndIgnoresItsExitStatus) {
  ScratchDirectory scratch;
  const std::string marker = scratch.file("ran");
  EXPECT_EQ(runInterpreter("/bin/sh", "touch '" + marker + "'; exit 3",
                           nothingSpecial()),
            LaunchResult::Ran);
  // It returned only once the child had ended.
  EXPECT_EQ(access(marker.c_str(), F_OK), 0);
  EXPECT_EQ(runInterpreter("/bin/sh", "kill -9 $$", nothingSpecial()),
            LaunchResult::Ran);
}

TEST(LaunchInterpreter, AnInterpreterThatCannotBeStartedIsReported) {
  ScratchDirectory scratch;
  const std::string plainFile = scratch.file("not-a-program");
  std::ofstream(plainFile) << "echo hello\n";
  chmod(plainFile.c_str(), 0644);
  const std::string interpreters[] = {
      scratch.file("missing"),
      scratch.path(),  // a directory
      plainFile,       // not executable
      "",              // an empty COMSPEC value
      "no-such-interpreter-on-any-path",
  };
  for (const std::string& interpreter : interpreters)
    EXPECT_EQ(runInterpreter(interpreter, "exit 0", nothingSpecial()),
              LaunchResult::CouldNotStart)
        << "interpreter \"" << interpreter << "\"";
}

// A bare name, as a Unix user writes COMSPEC=tdwarden-comspec, is looked
// up on PATH; anything with a slash is used as it stands.
TEST(LaunchInterpreter, LooksABareNameUpOnPath) {
  ScratchDirectory scratch;
  const std::string marker = scratch.file("ran");
  EXPECT_EQ(runInterpreter("sh", "touch '" + marker + "'", nothingSpecial()),
            LaunchResult::Ran);
  EXPECT_EQ(access(marker.c_str(), F_OK), 0);
  // Not looked up beside the current folder's relative path.
  EXPECT_EQ(runInterpreter("./sh", "exit 0", nothingSpecial()),
            LaunchResult::CouldNotStart);
}

// Without COMSPEC: the bridge beside the program's own executable when it
// is there and can be run, else /bin/sh.
TEST(LaunchInterpreter, DefaultsToTheBridgeBesideTheProgram) {
  ScratchDirectory scratch;
  const std::string program = scratch.file("tdwarden");
  const std::string bridge = scratch.file("tdwarden-comspec");
  EXPECT_EQ(posix_launch::defaultInterpreter(program), "/bin/sh");
  std::ofstream(bridge) << "#!/bin/sh\n";
  chmod(bridge.c_str(), 0644);
  EXPECT_EQ(posix_launch::defaultInterpreter(program), "/bin/sh")
      << "not executable";
  chmod(bridge.c_str(), 0755);
  EXPECT_EQ(posix_launch::defaultInterpreter(program), bridge);
  EXPECT_EQ(posix_launch::defaultInterpreter(""), "/bin/sh");
  EXPECT_EQ(posix_launch::defaultInterpreter(scratch.file("sub/tdwarden")),
            "/bin/sh");
  unlink(bridge.c_str());
  mkdir(bridge.c_str(), 0755);
  EXPECT_EQ(posix_launch::defaultInterpreter(program), "/bin/sh")
      << "a folder";
  // The test's own executable, as the program finds its own.
  const std::string self = posix_launch::ownExecutable();
  ASSERT_FALSE(self.empty());
  EXPECT_EQ(self.front(), '/');
  EXPECT_EQ(access(self.c_str(), X_OK), 0) << self;
}

// The program blocks and ignores signals of its own; the child must start
// with the mask and the dispositions it is given instead.
class ChildSignalsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sigset_t block;
    sigemptyset(&block);
    sigaddset(&block, SIGUSR1);
    sigprocmask(SIG_BLOCK, &block, &savedMask_);
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &savedInt_);
    sigaction(SIGQUIT, &ignore, &savedQuit_);
  }
  void TearDown() override {
    sigaction(SIGINT, &savedInt_, nullptr);
    sigaction(SIGQUIT, &savedQuit_, nullptr);
    sigprocmask(SIG_SETMASK, &savedMask_, nullptr);
  }

  // The blocked and ignored signals the child started with, as the kernel
  // shows them. The shell execs the reporter at once: a shell that has
  // forked and waited may have changed its own mask meanwhile.
  std::string childStatus(const ChildSignals& signals) {
    const std::string report = scratch_.file("status");
    EXPECT_EQ(runInterpreter("/bin/sh",
                             "exec cat /proc/self/status > '" + report + "'",
                             signals),
              LaunchResult::Ran);
    return contentsOf(report);
  }

  ScratchDirectory scratch_;

 private:
  sigset_t savedMask_;
  struct sigaction savedInt_, savedQuit_;
};

TEST_F(ChildSignalsTest, ChildGetsTheMaskAndDefaultsGiven) {
  ChildSignals signals = nothingSpecial();
  sigaddset(&signals.mask, SIGUSR2);
  sigaddset(&signals.resetToDefault, SIGINT);
  const std::string status = childStatus(signals);
  const auto blocked = procSignalSet(status, "SigBlk");
  const auto ignored = procSignalSet(status, "SigIgn");
  EXPECT_TRUE(hasSignal(blocked, SIGUSR2));
  EXPECT_FALSE(hasSignal(blocked, SIGUSR1));
  EXPECT_FALSE(hasSignal(ignored, SIGINT));
  // Not named for a reset, so it stays as the program had it.
  EXPECT_TRUE(hasSignal(ignored, SIGQUIT));
}

TEST_F(ChildSignalsTest, TheProgramsOwnSignalStateIsUntouched) {
  ChildSignals signals = nothingSpecial();
  sigaddset(&signals.resetToDefault, SIGINT);
  childStatus(signals);
  sigset_t mask;
  sigprocmask(SIG_SETMASK, nullptr, &mask);
  EXPECT_TRUE(sigismember(&mask, SIGUSR1));
  struct sigaction now = {};
  sigaction(SIGINT, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_IGN);
}

}  // namespace
