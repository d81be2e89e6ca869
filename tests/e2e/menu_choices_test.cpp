// The built program's choices under a pseudo-terminal: what each answer
// runs, what the screen shows around a launch, and what the child gets.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <vterm.h>

#include <string>
#include <vector>

#include "e2e/choices_fixture.h"

namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using namespace choices;

struct ChoiceRow {
  std::string key;
  std::string announcement;
  std::vector<std::string> commandLines;
};

const std::vector<ChoiceRow> kChoices = {
    {"1", " Executing TideGate 3.51....", {"C:\\TG\\TG.BAT"}},
    {"2", " Executing TG-Node....", {"C:\\TG\\TGNODE.EXE"}},
    {"3", " Executing Night Audit....", {"C:\\TG\\NITEAUDT.COM"}},
    {"4", " Executing TG-System....", {"C:\\TG\\TGSYSTEM.EXE"}},
    {"5", " Executing TG-Door....", {"C:\\TG\\TGDOOR.COM"}},
    {"6",
     " Executing EDIT To Load TG.BAT....",
     {"C:\\WINDOWS\\COMMAND\\EDIT.COM C:\\TG\\TG.BAT",
      "C:\\DOS\\EDIT.COM C:\\TG\\TG.BAT"}},
    {"7", " Executing Make TideGate Menu's....", {"C:\\TG\\MKTGMENU.EXE"}},
};

// What the log holds for one run of the stand-in that waited for "k".
std::vector<std::string> RunOf(const std::string& commandLine) {
  return {"run", kInterpreter, "-c", commandLine, "got 6B"};
}

void ExpectRed(const ShownCell& cell) {
  EXPECT_EQ(cell.foreground.red, 0xAA);
  EXPECT_EQ(cell.foreground.green, 0);
  EXPECT_EQ(cell.foreground.blue, 0);
  EXPECT_FALSE(cell.blink);
}

class MenuChoices : public ChoicesTest {};

TEST_F(MenuChoices,
       EveryChoiceAnnouncesItselfRunsItsLinesAndDrawsTheMenuAgain) {
  PtySession& pty = start("wait");
  const Snapshot firstMenu = Snapshot::Of(pty.screen());
  std::vector<std::string> expectedLog;
  int runs = 0;
  for (const ChoiceRow& choice : kChoices) {
    SCOPED_TRACE("choice " + choice.key);
    pty.send(choice.key + "\r");
    // Choice 6's second editor starts below the echo of the key that the
    // first one read.
    int childRow = 20;
    for (const std::string& line : choice.commandLines) {
      ASSERT_TRUE(waitForLog("run", ++runs)) << screenText();
      // The child waits: the announcement stands, in red, under the answer;
      // the child's output starts on the row below it.
      ASSERT_TRUE(pty.waitFor([&] {
        return pty.screen().rowText(19) == choice.announcement &&
               pty.screen().cursorRow() == childRow &&
               pty.screen().cursorVisible();
      })) << screenText();
      EXPECT_EQ(pty.screen().rowText(18),
                std::string(kPromptRow) + " " + choice.key);
      ExpectRed(pty.screen().cell(19, 2));
      pty.send("k\r");
      ASSERT_TRUE(waitForLog("got 6B", runs));
      ++childRow;
      const auto run = RunOf(line);
      expectedLog.insert(expectedLog.end(), run.begin(), run.end());
    }
    ASSERT_TRUE(waitForScreen(firstMenu)) << Differences(
        firstMenu, Snapshot::Of(pty.screen()), pty.screen().columns());
  }
  EXPECT_THAT(logLines(), ElementsAreArray(expectedLog));
  quit();
}

// Nothing is trimmed or folded but the blanks around the answer; any other
// answer does what "1" does, and the empty one only redraws.
TEST_F(MenuChoices, OtherAnswersRunChoiceOneAndTheEmptyOneRunsNothing) {
  PtySession& pty = start("wait");
  const std::vector<std::string> others = {"9", "x", "01", "1 2", "0"};
  std::vector<std::string> expectedLog;
  for (const std::string& answer : others) {
    SCOPED_TRACE("answer \"" + answer + "\"");
    const int runs = logCount("run");
    pty.send(answer + "\r");
    ASSERT_TRUE(waitForLog("run", runs + 1)) << screenText();
    ASSERT_TRUE(pty.waitForText(" Executing TideGate 3.51...."))
        << screenText();
    EXPECT_EQ(pty.screen().rowText(19), " Executing TideGate 3.51....");
    pty.send("k\r");
    ASSERT_TRUE(waitForMenu()) << screenText();
    const auto run = RunOf("C:\\TG\\TG.BAT");
    expectedLog.insert(expectedLog.end(), run.begin(), run.end());
  }
  pty.send("\r");
  pty.send("   \r");
  pty.send(" 8 \r");
  ASSERT_TRUE(pty.waitForText("-=[ See TDWARDEN.DOC For More Info ]=-"))
      << screenText();
  expectCleanEnd();
  EXPECT_THAT(logLines(), ElementsAreArray(expectedLog));
}

// The stand-in plays a machine where only the second editor exists: the
// first run reports the missing program and ends badly.
TEST_F(MenuChoices,
       ChoiceSixRunsTheSecondEditorEveryTimeEvenWhenTheFirstIsMissing) {
  const std::string first = "C:\\WINDOWS\\COMMAND\\EDIT.COM";
  PtySession& pty =
      start("on " + first + " draw Bad command or file name\\r\\n; on " +
            first + " exit 1; wait");
  for (int turn = 1; turn <= 2; ++turn) {
    SCOPED_TRACE("turn " + std::to_string(turn));
    pty.send("6\r");
    ASSERT_TRUE(waitForLog("C:\\DOS\\EDIT.COM C:\\TG\\TG.BAT", turn))
        << screenText();
    ASSERT_TRUE(pty.waitForText("Bad command or file name")) << screenText();
    pty.send("k\r");
    ASSERT_TRUE(waitForLog("got 6B", turn));
    ASSERT_TRUE(waitForMenu()) << screenText();
  }
  std::vector<std::string> expected;
  for (int turn = 1; turn <= 2; ++turn)
    for (const char* line : {"run", kInterpreter.c_str(), "-c",
                             "C:\\WINDOWS\\COMMAND\\EDIT.COM C:\\TG\\TG.BAT",
                             "run", kInterpreter.c_str(), "-c",
                             "C:\\DOS\\EDIT.COM C:\\TG\\TG.BAT", "got 6B"})
      expected.push_back(line);
  EXPECT_THAT(logLines(), ElementsAreArray(expected));
  quit();
}

// A child that draws in other colours and modes all over the screen and
// leaves the cursor hidden elsewhere: the next menu is exactly the first.
TEST_F(MenuChoices, TheMenuAfterAScribblingChildIsExactlyTheFirstDraw) {
  PtySession& pty = start(
      R"(draw \e[1\;5\;7\;33\;44m\e[2J\e[1\;1HSCRIBBLE\e[9\;30Hover the menu)"
      R"(\e[38\;2\;1\;2\;3\;48\;5\;200m\e[18\;1Hon the prompt)"
      R"(\e[25\;1Hbottom row\e[24\;75Hedge\e[?25l\e[5\;12r\e[12\;40H)");
  const Snapshot firstMenu = Snapshot::Of(pty.screen());
  // The child's log can be read before its scribble: the menu drawn over
  // it is waited for behind the scribble, not the first menu still shown.
  const auto scribbledSince = [&](std::size_t from) {
    return pty.waitFor([&] {
      return pty.output().find("SCRIBBLE", from) != std::string::npos;
    });
  };
  std::size_t before = pty.output().size();
  pty.send("2\r");
  ASSERT_TRUE(waitForLog("run"));
  ASSERT_TRUE(scribbledSince(before));
  ASSERT_TRUE(waitForScreen(firstMenu)) << Differences(
      firstMenu, Snapshot::Of(pty.screen()), pty.screen().columns());
  EXPECT_TRUE(pty.screen().cursorVisible());
  // The menu still scrolls and answers as before.
  before = pty.output().size();
  pty.send("2\r");
  ASSERT_TRUE(waitForLog("run", 2));
  ASSERT_TRUE(scribbledSince(before));
  ASSERT_TRUE(waitForScreen(firstMenu)) << Differences(
      firstMenu, Snapshot::Of(pty.screen()), pty.screen().columns());
  quit();
}

// The menu clears the screen right after a child, so where the child left
// the cursor (here on the last row) need not be asked of the terminal.
TEST_F(MenuChoices, AChildLeavingTheCursorOnTheLastRowNeedsNoPositionQuery) {
  PtySession& pty = start("draw LAST-ROW-CHILD; row25");
  const Snapshot firstMenu = Snapshot::Of(pty.screen());
  pty.send("4\r");
  ASSERT_TRUE(waitForLog("run"));
  ASSERT_TRUE(pty.waitForOutput("LAST-ROW-CHILD\x1b[25;1H"));
  ASSERT_TRUE(waitForScreen(firstMenu)) << Differences(
      firstMenu, Snapshot::Of(pty.screen()), pty.screen().columns());
  const std::string& out = pty.output();
  EXPECT_EQ(out.find("\x1b[6n", out.find("LAST-ROW-CHILD")), std::string::npos)
      << "the position was asked although the screen is cleared next";
  quit();
}

// Between choice 6's two launches nothing clears the screen, so the second
// child starts where the first left the cursor, which the program must ask
// for, and finds the first child's screen untouched.
TEST_F(MenuChoices, ChoiceSixsSecondEditorStartsWhereTheFirstLeftOff) {
  PtySession& pty =
      start(R"(on C:\WINDOWS\COMMAND\EDIT.COM draw \e[2J\e[HFIRST EDITOR\r\n)"
            R"(\e[33\;44m; wait)");
  pty.send("6\r");
  ASSERT_TRUE(pty.waitForText("FIRST EDITOR")) << screenText();
  pty.send("k\r");
  ASSERT_TRUE(waitForLog("C:\\DOS\\EDIT.COM C:\\TG\\TG.BAT")) << screenText();
  const std::string& out = pty.output();
  const std::size_t firstEnded = out.find("FIRST EDITOR");
  ASSERT_TRUE(pty.waitFor([&] {
    const std::size_t query = out.find("\x1b[6n", firstEnded);
    return query != std::string::npos &&
           out.find("\x1b[c", query) != std::string::npos;
  })) << "no cursor position query, then device attributes query";
  // The echo of the key the first child read stands on row 2.
  ASSERT_TRUE(pty.waitFor([&] {
    return pty.screen().cursorRow() == 3 && pty.screen().cursorColumn() == 1;
  })) << screenText();
  EXPECT_TRUE(pty.screen().cursorVisible());
  for (int row = 1; row <= 25; ++row)
    EXPECT_EQ(pty.screen().rowText(row), row == 1   ? "FIRST EDITOR"
                                         : row == 2 ? "k"
                                                    : "")
        << "row " << row;
  const std::string between = out.substr(firstEnded);
  for (const char* menuText : {"TIDEWARDEN", "<1>", "Executing", "Make A"})
    EXPECT_EQ(between.find(menuText), std::string::npos) << menuText;
  pty.send("k\r");
  ASSERT_TRUE(waitForMenu()) << screenText();
  quit();
}

// Ctrl+C while a child runs is the child's: one that catches it sees it,
// one that does not is ended by it; the program survives either way.
TEST_F(MenuChoices, CtrlCInAChildGoesToTheChildAndTheMenuComesBack) {
  for (const std::string script : {"sigint-wait", "wait"}) {
    SCOPED_TRACE(script);
    unlink(log_.c_str());
    PtySession& pty = start(script);
    pty.send("5\r");
    ASSERT_TRUE(waitForLog(script == "wait" ? "C:\\TG\\TGDOOR.COM" : "ready"));
    // Once the child has the terminal, its line mode is in force again.
    ASSERT_TRUE(pty.waitFor(
        [&] { return (pty.terminalSettings().c_lflag & ISIG) != 0; }));
    pty.send("\x03");
    if (script == "sigint-wait") {
      ASSERT_TRUE(waitForLog("got SIGINT"));
    }
    ASSERT_TRUE(waitForMenu()) << screenText();
    EXPECT_EQ(logCount("got 6B"), 0);
    quit();
  }
}

TEST_F(MenuChoices, TheChildGetsTheTerminalSettingsAndSignalsFoundAtStart) {
  PtySession& pty = start("tty-report; signal-report; wait");
  pty.send("3\r");
  ASSERT_TRUE(waitForLog("SIGQUIT not-ignored not-blocked")) << screenText();
  EXPECT_TRUE(SameSettings(pty.terminalSettings(), found_))
      << "the child runs with the program's own settings";
  pty.send("k\r");
  ASSERT_TRUE(waitForMenu()) << screenText();
  EXPECT_THAT(logLines(), ElementsAreArray(std::vector<std::string>{
                              "run", kInterpreter, "-c", "C:\\TG\\NITEAUDT.COM",
                              "tty icanon=1 echo=1 isig=1",
                              "SIGINT not-ignored not-blocked",
                              "SIGQUIT not-ignored not-blocked", "got 6B"}));
  quit();
}

// A Unix program (vi, less) expects the terminal's own cursor shape, which
// for xterm-256color is its Se, a steady block; the menu's answer line has
// its underline before and after.
TEST_F(MenuChoices, TheChildGetsTheTerminalsOwnCursorShapeAndTheMenuItsOwn) {
  PtySession& pty = start("wait");
  EXPECT_EQ(pty.screen().cursorShape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
  pty.send("2\r");
  ASSERT_TRUE(waitForLog("run")) << screenText();
  ASSERT_TRUE(pty.waitFor([&] {
    return pty.screen().cursorRow() == 20 && pty.screen().cursorVisible();
  })) << screenText();
  EXPECT_EQ(pty.screen().cursorShape(), VTERM_PROP_CURSORSHAPE_BLOCK);
  EXPECT_NE(pty.output().find("\x1b[2 q"), std::string::npos);
  pty.send("k\r");
  ASSERT_TRUE(waitForLog("got 6B"));
  ASSERT_TRUE(waitForMenu()) << screenText();
  EXPECT_EQ(pty.screen().cursorShape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
  quit();
}

// As a program that crashed in raw mode would leave it: the menu still
// reads its keys, and the end gives back the settings found at start.
TEST_F(MenuChoices, AChildLeavingRawModeBreaksNeitherTheMenuNorTheEnd) {
  PtySession& pty = start("raw");
  const Snapshot firstMenu = Snapshot::Of(pty.screen());
  for (int turn = 1; turn <= 2; ++turn) {
    pty.send("7\r");
    ASSERT_TRUE(waitForLog("run", turn));
    ASSERT_TRUE(waitForScreen(firstMenu)) << Differences(
        firstMenu, Snapshot::Of(pty.screen()), pty.screen().columns());
  }
  // Typed keys still arrive one by one, not echoed by the terminal.
  pty.send("x");
  ASSERT_TRUE(pty.waitFor([&] {
    return pty.screen().rowText(18) == std::string(kPromptRow) + " x";
  })) << screenText();
  pty.send("\b");
  ASSERT_TRUE(waitForScreen(firstMenu)) << Differences(
      firstMenu, Snapshot::Of(pty.screen()), pty.screen().columns());
  quit();
}

// Without COMSPEC the menu runs the bridge installed beside it (here a
// copy of the program with the stand-in as its tdwarden-comspec), so a
// first run's choices reach the bridge and its message about unmapped
// lines; and a bare name is looked up on PATH, as a Unix user writes it.
TEST_F(MenuChoices, FindsTheBridgeBesideItAndABareComspecOnPath) {
  std::string pattern = ::testing::TempDir() + "tdwarden_installed_XXXXXX";
  const std::string bin = mkdtemp(pattern.data());
  struct RemovedAfterwards {
    std::string path;
    ~RemovedAfterwards() { std::system(("rm -rf '" + path + "'").c_str()); }
  } removed{bin};
  program_ = bin + "/tdwarden";
  const std::string bridge = bin + "/tdwarden-comspec";
  ASSERT_EQ(
      std::system(("cp '" + std::string(TDWARDEN_PATH) + "' '" + program_ + "'")
                      .c_str()),
      0);
  ASSERT_EQ(symlink(kInterpreter.c_str(), bridge.c_str()), 0);

  PtySession* pty = &start("", std::nullopt);
  pty->send("2\r");
  ASSERT_TRUE(waitForLog("run")) << screenText();
  ASSERT_TRUE(waitForMenu()) << screenText();
  quit();
  EXPECT_THAT(logLines(), ElementsAreArray(std::vector<std::string>{
                              "run", bridge, "-c", "C:\\TG\\TGNODE.EXE"}));

  unlink(log_.c_str());
  PtyOptions onPath;
  onPath.environment.push_back(
      {"PATH", std::string(HELPERS_DIR) + ":" + getenv("PATH")});
  pty = &start("", "test_interpreter", onPath);
  pty->send("3\r");
  ASSERT_TRUE(waitForLog("run")) << screenText();
  ASSERT_TRUE(waitForMenu()) << screenText();
  quit();
  EXPECT_THAT(logLines(),
              ElementsAreArray(std::vector<std::string>{
                  "run", "test_interpreter", "-c", "C:\\TG\\NITEAUDT.COM"}));
}

struct UnstartableInterpreter {
  const char* name;
  std::string comspec;
  std::string answer;
  std::string site;  // where choice `answer` runs its line
};

TEST_F(MenuChoices, AnInterpreterThatCannotStartEndsTheProgramWithAReport) {
  const std::vector<UnstartableInterpreter> cases = {
      {"a missing file", "/nonexistent/interpreter", "1", "1000:0204"},
      {"an empty value", "", "2", "1000:0214"},
      {"a directory", HELPERS_DIR, "7", "1000:0264"},
      {"not executable", std::string(HELPERS_DIR) + "/../CMakeCache.txt", "x",
       "1000:0204"},
  };
  for (const UnstartableInterpreter& c : cases) {
    SCOPED_TRACE(c.name);
    PtySession& pty = start("", c.comspec);
    pty.send(c.answer + "\r");
    ASSERT_TRUE(pty.waitForText("Hit any key to return to system"))
        << screenText();
    const std::string report =
        "\r\nIllegal function call in module TDWARDEN "
        "at address " +
        c.site + "\r\n";
    EXPECT_THAT(pty.output(),
                HasSubstr(report + "\r\nHit any key to return to system"));
    // A blank line after the announcement, the report, a blank line, the
    // key prompt.
    const std::vector<std::string> rows = {
        pty.screen().rowText(20), pty.screen().rowText(21),
        pty.screen().rowText(22), pty.screen().rowText(23)};
    EXPECT_THAT(rows, ElementsAreArray(std::vector<std::string>{
                          "", report.substr(2, report.size() - 4), "",
                          "Hit any key to return to system"}));
    pressAKeyAtThePrompt();
    expectCleanEnd();
    EXPECT_EQ(logCount("run"), 0);
  }
}

}  // namespace
