// Many turns of the menu, each running a real child, with the program's
// memory, open descriptors and child processes measured after the first
// turn and again after the last: a leak of any of them shows as a
// difference.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e/program_session.h"
#include "support/named_pipe.h"

namespace {

using namespace e2e;
using std::chrono::seconds;

struct Footprint {
  // Anonymous memory only (heap, stack): what a leak grows. The pages of
  // the program's files in memory come and go with the machine's load.
  long residentKilobytes = -1;
  int descriptors = -1;
  int children = -1;
};

std::ostream& operator<<(std::ostream& out, const Footprint& f) {
  return out << f.residentKilobytes << " kB anonymous resident, "
             << f.descriptors << " descriptors, " << f.children << " children";
}

Footprint FootprintOf(pid_t pid) {
  const std::string dir = "/proc/" + std::to_string(pid);
  Footprint f;
  std::ifstream status(dir + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("RssAnon:"))
      f.residentKilobytes = std::stol(line.substr(8));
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

// The figures, for the reliability report.
void PrintFigures(const char* kind, int turns,
                  std::chrono::steady_clock::time_point start,
                  const Footprint& first, const Footprint& last) {
  const std::chrono::duration<double> took =
      std::chrono::steady_clock::now() - start;
  std::ostringstream line;
  line << turns << " " << kind << " turns in " << took.count()
       << " s; after the first: " << first << "; at the end: " << last;
  std::printf("%s\n", line.str().c_str());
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
  NamedPipe answers;
  PtyOptions options = WithInterpreter(log.path());
  options.standardInput = answers.path();
  options.standardOutput = "/dev/null";
  PtySession pty(options);
  const auto start = std::chrono::steady_clock::now();
  pty.start(TDWARDEN_PATH);
  const auto afterTurns = [&](int turns) {
    return pty.waitFor(
        [&] {
          // The log is read only once the program waits: it grows long.
          return WaitingForInput(pty.pid()) && RunsLogged(log.path()) == turns;
        },
        seconds(400));
  };

  answers.send("1\r");
  ASSERT_TRUE(afterTurns(1));
  const Footprint first = FootprintOf(pty.pid());
  std::string rest;
  for (int turn = 1; turn < kTurns; ++turn) rest += "1\r";
  answers.send(rest);
  ASSERT_TRUE(afterTurns(kTurns)) << RunsLogged(log.path()) << " turns";
  const Footprint last = FootprintOf(pty.pid());
  answers.send("8\r");
  const ExitStatus status = pty.waitForExit();
  EXPECT_TRUE(status.exited && status.code == 0) << Describe(status);
  ExpectSameFootprint(first, last);
  PrintFigures("redirected", kTurns, start, first, last);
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
    })) << "turn "
        << turn << "\n"
        << ScreenText(pty.screen());
    if (turn == 1) first = FootprintOf(pty.pid());
  }
  const Footprint last = FootprintOf(pty.pid());
  pty.send("8\r");
  const ExitStatus status = pty.waitForExit();
  EXPECT_TRUE(status.exited && status.code == 0) << Describe(status);
  EXPECT_EQ(pty.screen().rowText(5), kFarewellTitle);
  ExpectSameFootprint(first, last);
  PrintFigures("terminal", kTurns, start, first, last);
}

}  // namespace
