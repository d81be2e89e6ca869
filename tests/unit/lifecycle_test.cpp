/*
 * Drives the program from start-up to exit on a fake platform that records its steps as named
 * events. StartUp checks the system, takes memory and settings, then runs the menu cycle; a
 * return, EndProgram, an untrapped error or a break then surfaces as a ProgramEnded exception
 * carrying the exit code. Most tests put a lambda in gMenuCycle, which RunTestMenuCycle calls, and
 * afterwards compare output, screen cells and the order of events. An error or break may also lead
 * to a key prompt, so the fake queues keys for before, during and after the pause.
 */
#include "services/lifecycle.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "services/services.h"
#include "support/fake_platform.h"
#include "support/screen_text.h"

namespace {

const std::string kKeyPrompt = "\r\nHit any key to return to system\r\n";

// What the menu cycle does in a test; StartUp takes a plain function.
std::function<void(Services&)> gMenuCycle;
// A capturing lambda cannot become a plain function pointer, so this forwards to the global. Set
// gMenuCycle before each StartUp, or the cycle left by an earlier run is called again.
void RunTestMenuCycle(Services& services) { gMenuCycle(services); }

// Declaration order matters: services is built on platform, and lifecycle refers into services.
struct LifecycleTest : testing::Test {
  FakePlatform platform;
  Services services{platform};
  Lifecycle& lifecycle = services.lifecycle;

  // Starts the program with `cycle` as its menu and returns the exit code.
  int run(std::function<void(Services&)> cycle) {
    gMenuCycle = std::move(cycle);
    // StartUp may be left only by ProgramEnded; a normal return is reported as a failure, and -1
    // then matches no expected exit code.
    try {
      lifecycle.StartUp(services, RunTestMenuCycle);
    } catch (const ProgramEnded& end) {
      return end.exitCode;
    }
    ADD_FAILURE() << "StartUp returned";
    return -1;
  }
  // Queues a key that arrives only once type-ahead has been discarded, so it can answer the prompt
  // where earlier keys cannot.
  void keyAfterPrompt() {
    platform.keysAfterDiscard.push_back({KeyStatus::Key, {'k', 0x25}});
  }
  // Drops one kind of event that a test does not want to pin down and keeps the rest in order.
  std::vector<std::string> eventsWithout(const std::string& name) const {
    std::vector<std::string> kept;
    for (const std::string& e : platform.events)
      if (e != name) kept.push_back(e);
    return kept;
  }
};

TEST_F(LifecycleTest, ErrorReportNamesMessageModuleAndCallSite) {
  struct Case {
    ErrorCode code;
    CallSite site;
    std::string report;
  };
  // The code picks the form of the report: 1 has no message of its own and gets the unprintable
  // text, 0x9000 still names module and address, while 0x9800 and 0x9804 give the bare message
  // although a call site was passed. Addresses are four upper-case hex digits with leading zeros,
  // so 0x0a0b prints as 0A0B.
  const Case cases[] = {
      {error::IllegalFunctionCall,
       {0x1000, 0x0010},
       "\r\nIllegal function call in module TDWARDEN at address "
       "1000:0010\r\n"},
      {error::InputPastEndOfFile,
       {0xABCD, 0x00EF},
       "\r\nInput past end of file in module TDWARDEN at address "
       "ABCD:00EF\r\n"},
      {1,
       {0x0000, 0xFFFF},
       "\r\nUnprintable error in module TDWARDEN at address 0000:FFFF\r\n"},
      {0x9000,
       {0x1000, 0x0a0b},
       "\r\nString space corrupt in module TDWARDEN at address "
       "1000:0A0B\r\n"},
      {0x9800, {0x1000, 0x0010}, "\r\nRequires DOS 2.10 or later\r\n"},
      {0x9804, {0x1000, 0x0010}, "\r\nFar heap corrupt\r\n"},
  };
  for (const Case& c : cases) {
    // Each row gets its own platform and services, since a finished program leaves its output and
    // current error behind.
    FakePlatform fresh;
    fresh.inputRedirected = true;  // no key prompt
    Services program(fresh);
    // Capturing c by reference holds because StartUp calls the cycle before this round of the loop
    // is over.
    gMenuCycle = [&](Services& s) { s.lifecycle.RaiseError(c.code, c.site); };
    try {
      program.lifecycle.StartUp(program, RunTestMenuCycle);
    } catch (const ProgramEnded& end) {
      EXPECT_EQ(end.exitCode, 0);
    }
    EXPECT_EQ(fresh.standardOutput, c.report) << c.code;
    EXPECT_EQ(program.lifecycle.currentError(), c.code);
  }
}

TEST_F(LifecycleTest, KeyPromptOnlyAfterAnErrorWithTheConsoleOnBothEnds) {
  struct Case {
    const char* what;
    bool inputRedirected, outputRedirected;
    std::function<void(Services&)> end;
    bool prompt;
  };
  // The code is copied into the returned lambda, because the parameter is gone by the time the
  // menu cycle runs.
  auto raise = [](ErrorCode code) {
    return [code](Services& s) { s.lifecycle.RaiseError(code, {0x1000, 1}); };
  };
  auto breakEnd = [](Services& s) { s.lifecycle.BreakProgram(); };
  auto normalEnd = [](Services& s) { s.lifecycle.EndProgram(); };
  // A prompt needs both an end that calls for it and neither side redirected. The start-up failure
  // 0x9803 goes without one, yet 0x9000 gets one, so a high code alone does not rule it out.
  const Case cases[] = {
      {"error", false, false, raise(5), true},
      {"error, input redirected", true, false, raise(5), false},
      {"error, output redirected", false, true, raise(5), false},
      {"error, both redirected", true, true, raise(5), false},
      {"start-up failure", false, false, raise(0x9803), false},
      {"damaged string storage", false, false, raise(0x9000), true},
      {"break", false, false, breakEnd, true},
      {"break, input redirected", true, false, breakEnd, false},
      {"normal end", false, false, normalEnd, false},
      {"menu cycle returns", false, false, [](Services&) {}, false},
  };
  for (const Case& c : cases) {
    FakePlatform fresh;
    fresh.inputRedirected = c.inputRedirected;
    fresh.outputRedirected = c.outputRedirected;
    fresh.typeText("a");  // typed ahead: never the answer to the prompt
    fresh.keysDuringPause.push_back({KeyStatus::Key, {'p', 0x19}});  // nor this
    fresh.keysAfterDiscard.push_back({KeyStatus::Key, {'k', 0x25}});
    Services program(fresh);
    gMenuCycle = c.end;
    int exitCode = -1;
    try {
      program.lifecycle.StartUp(program, RunTestMenuCycle);
    } catch (const ProgramEnded& end) {
      exitCode = end.exitCode;
    }
    EXPECT_EQ(exitCode, 0) << c.what;
    const bool prompted =
        fresh.standardOutput.find("Hit any key") != std::string::npos;
    EXPECT_EQ(prompted, c.prompt) << c.what;
    if (c.prompt) {
      // The pause comes before type-ahead is dropped, which gives 'p' time to arrive and be thrown
      // away too. Both queues being empty means 'k' was then taken as the answer.
      EXPECT_GE(fresh.pausedMilliseconds, 100) << c.what;
      EXPECT_TRUE(fresh.keys.empty() && fresh.keysAfterDiscard.empty())
          << c.what << ": the key after the prompt ends the wait";
      EXPECT_EQ(fresh.standardOutput.substr(fresh.standardOutput.size() -
                                            kKeyPrompt.size()),
                kKeyPrompt)
          << c.what;
    } else {
      // The pause belongs to the prompt, so an end without one must not be delayed.
      EXPECT_EQ(fresh.pausedMilliseconds, 0) << c.what;
    }
  }
}

TEST_F(LifecycleTest, HangUpAtTheKeyPromptStillEnds) {
  // The prompt is answered by HangUp instead of a key. The wait has to accept that too, or the
  // program would never end; report, prompt and exit code stay as for any other error.
  platform.hangUp();
  platform.keysAfterDiscard.push_back({KeyStatus::HangUp, {}});
  EXPECT_EQ(run([](Services& s) { s.lifecycle.RaiseError(57, {1, 2}); }), 0);
  EXPECT_EQ(platform.standardOutput,
            "\r\nDevice I/O error in module TDWARDEN at address "
            "0001:0002\r\n" +
                kKeyPrompt);
}

TEST_F(LifecycleTest, StartUpTakesTheSettingsThenRunsTheMenuAndEndsNormally) {
  platform.outputRedirected = true;
  bool ran = false;
  EXPECT_EQ(run([&](Services& s) {
              ran = true;
              // Checked from inside the menu cycle, which shows that these three steps come before
              // it.
              EXPECT_EQ(platform.events,
                        (std::vector<std::string>{"checkSystem", "takeMemory",
                                                  "takeSystemSettings"}));
              EXPECT_TRUE(s.lifecycle.redirection().outputRedirected);
              EXPECT_FALSE(s.lifecycle.redirection().inputRedirected);
              s.console.writeLine("x");  // redirected by start-up
            }),
            0);
  EXPECT_TRUE(ran);
  EXPECT_EQ(platform.standardOutput, "x\r\n");
  EXPECT_EQ(lifecycle.currentError(), 0);
  // Text sent elsewhere leaves the screen untouched: nothing to give back.
  EXPECT_EQ(platform.events,
            (std::vector<std::string>{
                "checkSystem", "takeMemory", "takeSystemSettings",
                "restoreSystemSettings", "endProgram 0"}));
}

TEST_F(LifecycleTest, EveryEndGivesBackTheScreenThenTheSettingsThenExits) {
  keyAfterPrompt();
  EXPECT_EQ(run([](Services& s) {
              // Clearing the screen makes the program use it, which is why restoreScreen appears
              // below but not in the redirected run above.
              s.console.clearScreen();
              s.lifecycle.RaiseError(5, {0x1000, 0x0010});
            }),
            0);
  EXPECT_EQ(eventsWithout("readCursorPosition"),
            (std::vector<std::string>{"checkSystem", "takeMemory",
                                      "takeSystemSettings", "pause",
                                      "discardTypeAhead", "restoreScreen",
                                      "restoreSystemSettings", "endProgram 0"}));
}

TEST_F(LifecycleTest, ErrorTrapTakesTheCodeAndTheProgramGoesOn) {
  // No StartUp here: with the trap set, RaiseError returns to its caller, stores the code in
  // caught and leaves currentError at 0.
  lifecycle.errorTrap().set = true;
  lifecycle.RaiseError(error::InputPastEndOfFile, {1, 1});
  EXPECT_EQ(lifecycle.errorTrap().caught, error::InputPastEndOfFile);
  EXPECT_EQ(lifecycle.currentError(), 0);
  EXPECT_EQ(platform.standardOutput, "");
  EXPECT_TRUE(platform.events.empty());
}

TEST_F(LifecycleTest, BreakWritesRightBehindTheTypedTextThenThePrompt) {
  keyAfterPrompt();
  platform.typeText("x");
  EXPECT_EQ(run([](Services& s) {
              s.console.clearScreen();
              // From column 75 an 80-column row has room for six characters, so *Break fills it
              // exactly and the closing star wraps to column 1 of row 19.
              s.console.moveCursor({18, 75});
              s.lifecycle.BreakProgram();
            }),
            0);
  // No line end before it, as a room rule would have made.
  EXPECT_EQ(platform.rowText(18).substr(74), "*Break");
  EXPECT_EQ(platform.rowText(19).substr(0, 2), "* ");
  EXPECT_EQ(lifecycle.currentError(), error::Break);
  // The break text goes through the console to the screen cells; only the prompt is written to
  // standard output.
  EXPECT_EQ(platform.standardOutput, kKeyPrompt);
  // A break discards type-ahead twice, before the pause and again after it, whereas an error does
  // so only after the pause.
  EXPECT_EQ(eventsWithout("readCursorPosition"),
            (std::vector<std::string>{
                "checkSystem", "takeMemory", "takeSystemSettings",
                "discardTypeAhead", "pause", "discardTypeAhead",
                "restoreScreen", "restoreSystemSettings", "endProgram 0"}));
}

TEST_F(LifecycleTest, ReportStartsAtTheConsoleCursorAndTheEndShowsWhereItLeft) {
  keyAfterPrompt();
  // The report goes to standard output and not through the console, so the console's own idea of
  // the cursor is out of date and the platform has to be asked.
  platform.cursorReport = {21, 1};  // where the report and prompt left it
  run([](Services& s) {
    s.console.clearScreen();
    s.console.writeLine("line");
    s.console.writeText("ab");
    s.lifecycle.RaiseError(5, {0x1000, 0x0010});
  });
  // The display's cursor stood behind "ab" when the report began...
  EXPECT_GE(platform.cursorPlacements, 1);
  // ...and the end shows it where the report left it, asked once.
  EXPECT_EQ(eventsWithout("discardTypeAhead"),
            (std::vector<std::string>{
                "checkSystem", "takeMemory", "takeSystemSettings", "pause",
                "readCursorPosition", "restoreScreen", "restoreSystemSettings",
                "endProgram 0"}));
  EXPECT_EQ(platform.cursorAt, (ScreenPosition{21, 1}));
}

TEST_F(LifecycleTest, ReportAfterAChildAppliesTheLastRowRuleFirst) {
  keyAfterPrompt();
  run([&](Services& s) {
    s.console.clearScreen();
    s.console.handOverScreen();
    // M marks the text area and C the bottom row. One scroll takes M from row 2 to row 1 and
    // leaves C in place; a second would have pushed M off the screen.
    platform.at(2, 1).character = 'M';
    platform.at(25, 1).character = 'C';
    // The child leaves the cursor in the bottom row, which is what brings the last-row rule into
    // play.
    platform.cursorReport = {25, 4};
    s.console.takeBackScreen();
    s.lifecycle.RaiseError(5, {0x1000, 0x0010});
  });
  // The text area scrolled once before the report, as a line end does; the
  // report then began at the start of the bottom row.
  EXPECT_EQ(platform.at(1, 1).character, 'M');
  EXPECT_EQ(platform.at(25, 1).character, 'C');
  EXPECT_EQ(platform.standardOutput.substr(0, 2), "\r\n");
}

}  // namespace

namespace {

// Start-up failures end the program with the message alone and never wait
// for a key, redirected or not; a system too old ends it before the screen
// is looked at, so the menu never runs and nothing of the screen is asked.
TEST(StartUpFailure, EndsWithTheMessageAloneAndGivesBackWhatWasTaken) {
  struct Case {
    SystemAnswer checkSystem;
    SystemAnswer takeMemory;
    std::string report;
    std::vector<std::string> events;
  };
  // Settings are given back however early the failure: restoreSystemSettings is called although
  // takeSystemSettings was not reached. A system that is too old also skips takeMemory.
  const Case cases[] = {
      {SystemAnswer::TooOld,
       SystemAnswer::Ready,
       "\r\nRequires DOS 2.10 or later\r\n",
       {"checkSystem", "restoreSystemSettings", "endProgram 0"}},
      {SystemAnswer::Ready,
       SystemAnswer::MemoryChainDamaged,
       "\r\nDOS memory-arena error\r\n",
       {"checkSystem", "takeMemory", "restoreSystemSettings", "endProgram 0"}},
      {SystemAnswer::Ready,
       SystemAnswer::MemoryRefused,
       "\r\nFar heap corrupt\r\n",
       {"checkSystem", "takeMemory", "restoreSystemSettings", "endProgram 0"}},
  };
  for (const Case& c : cases) {
    FakePlatform platform;
    platform.checkSystemAnswer = c.checkSystem;
    platform.takeMemoryAnswer = c.takeMemory;
    // A wait for a key would use this one up, so finding it still queued shows there was none.
    platform.keysAfterDiscard.push_back({KeyStatus::Key, {'k', 0x25}});
    Services services(platform);
    bool menuRan = false;
    gMenuCycle = [&](Services&) { menuRan = true; };
    // Only the type of the exception is checked here; the exit code shows in the "endProgram 0"
    // event.
    EXPECT_THROW(services.lifecycle.StartUp(services, RunTestMenuCycle),
                 ProgramEnded);
    EXPECT_FALSE(menuRan);
    EXPECT_EQ(platform.standardOutput, c.report);
    EXPECT_EQ(platform.events, c.events);
    EXPECT_EQ(platform.keysAfterDiscard.size(), 1u) << "waited for a key";
    EXPECT_EQ(platform.cellRunsWritten, 0);
  }
}

}  // namespace
