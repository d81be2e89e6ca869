// Many turns of the menu, each running a real child, with the program's
// memory, open descriptors and child processes measured after the first
// turn and again after the last: a leak of any of them shows as a
// difference.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e/program_session.h"

namespace {

using namespace e2e;
using std::chrono::seconds;

struct Footprint {
  long residentKilobytes = -1;
  int descriptors = -1;
  int children = -1;
};

std::ostream& operator<<(std::ostream& out, const Footprint& f) {
  return out << f.residentKilobytes << " kB resident, " << f.descriptors
             << " descriptors, " << f.children << " children";
}

Footprint FootprintOf(pid_t pid) {
  const std::string dir = "/proc/" + std::to_string(pid);
  Footprint f;
  std::ifstream status(dir + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmRSS:")) f.residentKilobytes = std::stol(line.substr(6));
  if (DIR* fds = opendir((dir + "/fd").c_str())) {
    f.descriptors = 0;
    while (dirent* e = readdir(fds))
      if (e->d_name[0] != '.') ++f.descriptors;
    closedir(fds);
  }
  // Zombies are children too, until they are waited for.
  std::ifstream children(dir + "/task/" + std::to_string(pid) + "/children");
  f.children = 0;
  for (std::string child; children >> child;) ++f.children;
  return f;
}

// How many times the stand-in interpreter has run, from its log.
int RunsLogged(const std::string& log) {
  std::ifstream in(log);
  int runs = 0;
  for (std::string line; std::getline(in, line);)
    if (line == "run") ++runs;
  return runs;
}

// Everything the program holds after its first turn is all it needs: the
// same pages, the same descriptors, and no child left unwaited.
void ExpectSameFootprint(const Footprint& first, const Footprint& last) {
  EXPECT_EQ(last.residentKilobytes, first.residentKilobytes)
      << "after the first turn: " << first << "; at the end: " << last;
  EXPECT_EQ(last.descriptors, first.descriptors);
  EXPECT_EQ(first.children, 0);
  EXPECT_EQ(last.children, 0);
}

PtyOptions WithInterpreter(const std::string& log) {
  PtyOptions options;
  options.environment.push_back({"COMSPEC", kInterpreter});
  options.environment.push_back({"TEST_INTERPRETER_LOG", log});
  return options;
}

TEST(Soak, TenThousandRedirectedTurnsLeaveTheFootprintOfTheFirst) {
  constexpr int kTurns = 10000;
  const TempFile log;
  const std::string pipePath = log.path() + ".in";
  ASSERT_EQ(mkfifo(pipePath.c_str(), 0600), 0);
  PtyOptions options = WithInterpreter(log.path());
  options.standardInput = pipePath;
  options.standardOutput = "/dev/null";
  PtySession pty(options);
  const auto start = std::chrono::steady_clock::now();
  pty.start(TDWARDEN_PATH);
  const int answers = open(pipePath.c_str(), O_WRONLY);
  unlink(pipePath.c_str());
  ASSERT_GE(answers, 0);
  const auto afterTurns = [&](int turns) {
    return pty.waitFor(
        [&] {
          return RunsLogged(log.path()) == turns && WaitingForInput(pty.pid());
        },
        seconds(120));
  };

  ASSERT_EQ(write(answers, "1\r", 2), 2);
  ASSERT_TRUE(afterTurns(1));
  const Footprint first = FootprintOf(pty.pid());
  std::string rest;
  for (int turn = 1; turn < kTurns; ++turn) rest += "1\r";
  ASSERT_EQ(write(answers, rest.data(), rest.size()),
            static_cast<ssize_t>(rest.size()));
  ASSERT_TRUE(afterTurns(kTurns)) << RunsLogged(log.path()) << " turns";
  const Footprint last = FootprintOf(pty.pid());
  ASSERT_EQ(write(answers, "8\r", 2), 2);
  close(answers);
  const ExitStatus status = pty.waitForExit();
  EXPECT_TRUE(status.exited && status.code == 0) << Describe(status);
  ExpectSameFootprint(first, last);
  std::printf("%d redirected turns in %.1f s; after the first: %s; at the end: %s\n",
              kTurns,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
              (std::ostringstream() << first).str().c_str(),
              (std::ostringstream() << last).str().c_str());
}

TEST(Soak, AThousandTerminalTurnsLeaveTheFootprintOfTheFirst) {
  constexpr int kTurns = 1000;
  const TempFile log;
  PtySession pty(WithInterpreter(log.path()));
  const auto start = std::chrono::steady_clock::now();
  pty.start(TDWARDEN_PATH);
  ASSERT_TRUE(WaitForMenu(pty)) << ScreenText(pty.screen());
  Footprint first;
  for (int turn = 1; turn <= kTurns; ++turn) {
    pty.send("1\r");
    ASSERT_TRUE(pty.waitFor([&] {
      return RunsLogged(log.path()) == turn && MenuWaiting(pty.screen()) &&
             WaitingForInput(pty.pid());
    })) << "turn " << turn << "\n" << ScreenText(pty.screen());
    if (turn == 1) first = FootprintOf(pty.pid());
  }
  const Footprint last = FootprintOf(pty.pid());
  pty.send("8\r");
  const ExitStatus status = pty.waitForExit();
  EXPECT_TRUE(status.exited && status.code == 0) << Describe(status);
  EXPECT_EQ(pty.screen().rowText(5), kFarewellTitle);
  ExpectSameFootprint(first, last);
  std::printf("%d terminal turns in %.1f s; after the first: %s; at the end: %s\n",
              kTurns,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
              (std::ostringstream() << first).str().c_str(),
              (std::ostringstream() << last).str().c_str());
}

}  // namespace
