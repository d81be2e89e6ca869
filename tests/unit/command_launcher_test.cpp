/*
 * Checks how a command line is handed to an interpreter: which interpreter is chosen, which lines
 * are refused, and how memory, terminal settings, signals and screen are lent before the child and
 * taken back after it. The tests of order and of failures start the program with runOneCommand as
 * its menu, so that errors pass through the lifecycle and come out as a ProgramEnded exception.
 * The fake platform logs its calls in events, and launchSteps() reduces that log to the launch's
 * own steps.
 */
#include "services/command_launcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "services/services.h"
#include "support/fake_platform.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Reports print this as 1234:ABCD, which shows that the caller's site reached them.
constexpr CallSite kSite{0x1234, 0xABCD};

// What the test's menu runs: one RunCommand, then the end of the program.
std::string gCommandLine;
// StartUp is given a plain function, which can capture nothing, so the command line comes from a
// global that must be set first. EndProgram is reached only when RunCommand returns, that is, when
// no error has ended the program.
void runOneCommand(Services& services) {
  services.commandLauncher.RunCommand(kSite, gCommandLine);
  services.lifecycle.EndProgram();
}

// The launch's own steps among everything the platform was asked for.
std::vector<std::string> launchSteps(const FakePlatform& platform) {
  static const std::vector<std::string> kSteps = {
      "lendMemory",     "lendTerminalSettings",    "lendSignalHandling",
      "handOverScreen", "runInterpreter",          "reclaimSignalHandling",
      "takeBackScreen", "reclaimTerminalSettings", "reclaimMemory"};
  std::vector<std::string> steps;
  // Keeps the log's order and any repeats, so a step taken twice or out of turn spoils the
  // comparison.
  for (const std::string& event : platform.events)
    if (std::find(kSteps.begin(), kSteps.end(), event) != kSteps.end())
      steps.push_back(event);
  return steps;
}

// The way back is not an exact mirror: signal handling is reclaimed before the screen, although
// the screen was lent last.
const auto kEveryStepInOrder =
    ElementsAre("lendMemory", "lendTerminalSettings", "lendSignalHandling",
                "handOverScreen", "runInterpreter", "reclaimSignalHandling",
                "takeBackScreen", "reclaimTerminalSettings", "reclaimMemory");

// The program started for real, with its menu replaced by one launch.
// Standard output is redirected, so a report is written there and ends the
// program without waiting for a key.
class LaunchTest : public ::testing::Test {
 protected:
  LaunchTest() { platform.outputRedirected = true; }

  int run(std::string commandLine) {
    gCommandLine = std::move(commandLine);
    // A normal end and a reported error both arrive as ProgramEnded, so a plain return from
    // StartUp is the failure.
    try {
      services.lifecycle.StartUp(services, &runOneCommand);
    } catch (const ProgramEnded& ended) {
      return ended.exitCode;
    }
    ADD_FAILURE() << "the program did not end";
    return -1;
  }

  FakePlatform platform;
  Services services{platform};
};

TEST_F(LaunchTest, InterpreterIsTheFirstUpperCaseComspecEntryOrTheDefault) {
  struct Case {
    std::vector<std::string> environment;
    std::string interpreter;
  };
  // An entry counts only if it begins with COMSPEC= in capitals, and the first such entry wins.
  // The value is all that follows the first equals sign, so COMSPEC=a=b gives a=b. An empty value
  // stays empty and does not fall back to /bin/sh.
  const Case cases[] = {
      {{}, "/bin/sh"},
      {{"PATH=/usr/bin", "HOME=/root"}, "/bin/sh"},
      {{"comspec=/lower"}, "/bin/sh"},
      {{"Comspec=/mixed"}, "/bin/sh"},
      {{"COMSPECX=/longer-name"}, "/bin/sh"},
      {{"XCOMSPEC=/prefixed"}, "/bin/sh"},
      {{"COMSPEC"}, "/bin/sh"},
      {{"PATH=/usr/bin", "COMSPEC=/second"}, "/second"},
      {{"COMSPEC=/first", "COMSPEC=/second"}, "/first"},
      {{"comspec=/lower", "COMSPEC=/upper"}, "/upper"},
      // The value is used as found: not trimmed, not checked.
      {{"COMSPEC= /with blanks "}, " /with blanks "},
      {{"COMSPEC=a=b"}, "a=b"},
      {{"COMSPEC="}, ""},
  };
  for (const Case& c : cases) {
    FakePlatform fresh;
    fresh.environment = c.environment;
    Services fresher(fresh);
    // RunCommand is called without StartUp here, so the test sets the console up itself.
    fresher.console.setUp();
    fresher.commandLauncher.RunCommand(kSite, "C:\\TG\\TG.BAT");
    ASSERT_EQ(fresh.launches.size(), 1u);
    EXPECT_EQ(fresh.launches[0].interpreter, c.interpreter)
        << ::testing::PrintToString(c.environment);
    EXPECT_EQ(fresh.launches[0].commandLine, "C:\\TG\\TG.BAT");
  }
}

TEST_F(LaunchTest, LendsAndTakesBackAroundTheChildInOrder) {
  platform.environment = {"COMSPEC=/interpreter"};
  EXPECT_EQ(run("C:\\TG\\TGNODE.EXE"), 0);
  EXPECT_THAT(launchSteps(platform), kEveryStepInOrder);
  EXPECT_EQ(platform.standardOutput.find("Illegal"), std::string::npos);
}

TEST_F(LaunchTest, CommandLinesUpTo124BytesPassUnchanged) {
  // Exactly at the limit, with a blank at both ends and a byte above 0x7F inside, so trimming or
  // converting the line would show.
  std::string longest(124, 'x');
  longest.front() = ' ';
  longest[60] = static_cast<char>(0xE9);
  longest.back() = ' ';
  // The empty line still has to cause a launch.
  const std::string lines[] = {longest, "", "  Echo \"A, B\" "};
  for (const std::string& line : lines) {
    FakePlatform fresh;
    Services fresher(fresh);
    fresher.console.setUp();
    fresher.commandLauncher.RunCommand(kSite, line);
    ASSERT_EQ(fresh.launches.size(), 1u);
    EXPECT_EQ(fresh.launches[0].commandLine, line);
  }
}

TEST_F(LaunchTest, ALineOf125BytesIsRefusedBeforeAnythingChanges) {
  EXPECT_EQ(run(std::string(125, 'x')), 0);
  EXPECT_THAT(platform.launches, IsEmpty());
  // Not even lendMemory was asked for, so the length is checked before the first step.
  EXPECT_THAT(launchSteps(platform), IsEmpty());
  EXPECT_THAT(platform.standardOutput,
              HasSubstr("Illegal function call in module TDWARDEN at address "
                        "1234:ABCD"));
}

TEST_F(LaunchTest, AFailedStartIsReportedOnlyAfterEverythingIsTakenBack) {
  struct Case {
    LaunchResult result;
    std::string message;
    ErrorCode code;
  };
  const Case cases[] = {
      {LaunchResult::CouldNotStart, "Illegal function call",
       error::IllegalFunctionCall},
      {LaunchResult::OutOfMemory, "Out of memory", error::OutOfMemory},
      // The drive that holds the interpreter is not ready.
      {LaunchResult::DeviceFailed, "Disk not ready", error::DiskNotReady},
  };
  for (const Case& c : cases) {
    FakePlatform fresh;
    fresh.outputRedirected = true;
    fresh.launchResult = c.result;
    // Set in all three cases, but only DeviceFailed ends in a disk message.
    fresh.deviceFailure = {0x02, true, 0};
    Services fresher(fresh);
    gCommandLine = "C:\\TG\\TG.BAT";
    EXPECT_THROW(fresher.lifecycle.StartUp(fresher, &runOneCommand),
                 ProgramEnded);
    EXPECT_THAT(fresh.standardOutput,
                HasSubstr("\r\n" + c.message +
                          " in module TDWARDEN at address 1234:ABCD\r\n"));
    // The error does not return, so a report raised before the take-back
    // would cut these steps short.
    EXPECT_THAT(launchSteps(fresh), kEveryStepInOrder);
    EXPECT_EQ(fresher.lifecycle.currentError(), c.code);
    EXPECT_EQ(fresh.events.back(), "endProgram 0");
  }
}

TEST_F(LaunchTest,
       MemoryThatCannotBeGivenBackEndsTheProgramBeforeAnythingIsLent) {
  platform.lendMemoryAnswer = SystemAnswer::MemoryChainDamaged;
  EXPECT_EQ(run("C:\\TG\\TG.BAT"), 0);
  // The first step already fails, so nothing was lent and there is nothing to take back.
  EXPECT_THAT(launchSteps(platform), ElementsAre("lendMemory"));
  EXPECT_THAT(platform.launches, IsEmpty());
  // A start-up failure's report: the message alone, no location.
  EXPECT_THAT(platform.standardOutput,
              testing::EndsWith("\r\nDOS memory-arena error\r\n"));
  EXPECT_EQ(services.lifecycle.currentError(), error::MemoryArenaDamaged);
}

TEST_F(LaunchTest,
       MemoryNotRegainedAfterTheChildIsReportedBeforeTheLaunchError) {
  struct Case {
    SystemAnswer answer;
    std::string report;
  };
  // Too little memory is reported with the caller's site; the other two answers give a bare
  // message.
  const Case cases[] = {
      {SystemAnswer::NotEnoughMemory,
       "\r\nOut of memory in module TDWARDEN at address 1234:ABCD\r\n"},
      {SystemAnswer::MemoryChainDamaged, "\r\nDOS memory-arena error\r\n"},
      {SystemAnswer::MemoryRefused, "\r\nFar heap corrupt\r\n"},
  };
  for (const Case& c : cases) {
    FakePlatform fresh;
    fresh.outputRedirected = true;
    fresh.reclaimMemoryAnswer = c.answer;
    // Makes the launch fail as well. Alone this would be reported as an illegal function call, so
    // the absence of that text shows that the memory error came first and ended the program.
    fresh.launchResult = LaunchResult::CouldNotStart;
    Services fresher(fresh);
    gCommandLine = "C:\\TG\\TG.BAT";
    EXPECT_THROW(fresher.lifecycle.StartUp(fresher, &runOneCommand),
                 ProgramEnded);
    EXPECT_THAT(launchSteps(fresh), kEveryStepInOrder);
    EXPECT_THAT(fresh.standardOutput, testing::EndsWith(c.report));
    EXPECT_THAT(fresh.standardOutput, testing::Not(HasSubstr("Illegal")));
  }
}

}  // namespace
