/*
 * Runs the menu program from start-up on a fake platform, with answers queued in advance and
 * launches recorded instead of carried out. A run stops by exception: ProgramEnded when the
 * program ends, ScriptExhausted when the queued keys run out at the next question. The tests then
 * look at the launches, screen, events and standard output left behind. Answers must be queued
 * before the run starts, since nothing can be typed once it is under way.
 */
#include "menu/menu_cycle.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/services.h"
#include "support/fake_platform.h"
#include "support/golden_screens.h"
#include "support/key_names.h"
#include "support/screen_text.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The whole program on the fake platform, from start-up on. It runs until
// it ends or until the typed keys run out, which leaves the screen as the
// next read of an answer finds it.
class MenuCycleTest : public ::testing::Test {
 protected:
  enum class Outcome { Ended, WaitingForAnswer };

  // Queues one answer and its Enter; several calls before run() script several turns of the menu.
  void type(std::string_view answer) {
    platform.typeText(answer);
    platform.typeKey(key("Enter"));
  }

  Outcome run() {
    try {
      // StartUp is expected to leave by an exception, so reaching the line after the try block is
      // itself a failure.
      services.lifecycle.StartUp(services, &MenuCycle);
    } catch (const ProgramEnded& ended) {
      // Checked on error endings too: a failed launch also has to end the program with exit code
      // 0.
      EXPECT_EQ(ended.exitCode, 0);
      return Outcome::Ended;
    } catch (const ScriptExhausted&) {
      return Outcome::WaitingForAnswer;
    }
    ADD_FAILURE() << "the cycle returned";
    return Outcome::Ended;
  }

  std::vector<std::string> commandLinesRun() const {
    std::vector<std::string> lines;
    for (const RecordedLaunch& launch : platform.launches)
      lines.push_back(launch.commandLine);
    return lines;
  }

  static std::string rowTrimmed(const FakePlatform& p, int row) {
    std::string text = p.rowText(row);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row is
    // erased and the result is empty.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }

  // Must stay declared before services, which is constructed from it and destroyed first.
  FakePlatform platform;
  Services services{platform};
};

TEST_F(MenuCycleTest, DrawsTheMenuAndAsksBehindThePrompt) {
  EXPECT_EQ(run(), Outcome::WaitingForAnswer);
  EXPECT_EQ(rowTrimmed(platform, 18), std::string(kPrompt) + "?");
  // The prompt ends with the cursor in column 37; the question takes two more columns, hence 39.
  // Its trailing blank is lost in the trimmed row above.
  EXPECT_EQ(services.console.cursor(), (ScreenPosition{18, 39}));
  EXPECT_THAT(platform.launches, IsEmpty());
}

TEST_F(MenuCycleTest, EachChoiceAnnouncesAndRunsItsCommandLines) {
  struct Case {
    std::string answer;
    std::string announcement;
    std::vector<std::string> commandLines;
  };
  const Case cases[] = {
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
      // Any other answer does exactly what "1" does, without a word.
      {"9", " Executing TideGate 3.51....", {"C:\\TG\\TG.BAT"}},
      {"0", " Executing TideGate 3.51....", {"C:\\TG\\TG.BAT"}},
      {"x", " Executing TideGate 3.51....", {"C:\\TG\\TG.BAT"}},
      {"11", " Executing TideGate 3.51....", {"C:\\TG\\TG.BAT"}},
      {"01", " Executing TideGate 3.51....", {"C:\\TG\\TG.BAT"}},
      {"1 2", " Executing TideGate 3.51....", {"C:\\TG\\TG.BAT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("answer \"" + c.answer + "\"");
    // A new platform for each case keeps launches and screen contents from one answer out of the
    // next.
    FakePlatform fresh;
    Services fresher(fresh);
    std::vector<std::string> shown;
    // Row 19 has to be read while the program is running, because the next turn clears the screen
    // and the announcement with it.
    fresh.duringLaunch = [&](FakePlatform& p) {
      shown.push_back(rowTrimmed(p, 19));
    };
    fresh.typeText(c.answer);
    fresh.typeKey(key("Enter"));
    // One answer is queued, so the second question exhausts the script. ProgramEnded is not caught
    // here: an early end would fail the test.
    try {
      fresher.lifecycle.StartUp(fresher, &MenuCycle);
    } catch (const ScriptExhausted&) {
    }
    std::vector<std::string> ran;
    for (const RecordedLaunch& launch : fresh.launches)
      ran.push_back(launch.commandLine);
    EXPECT_EQ(ran, c.commandLines);
    // The first program finds the announcement under the answer; the second
    // editor finds the screen as the first left it.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), c.announcement);
    // Afterwards the next turn has cleared and drawn the menu again.
    EXPECT_EQ(rowTrimmed(fresh, 18), std::string(kPrompt) + "?");
    EXPECT_EQ(rowTrimmed(fresh, 19), "");
  }
}

TEST_F(MenuCycleTest, EnterAloneRedrawsAtOnceAndRunsNothing) {
  type("");
  EXPECT_EQ(run(), Outcome::WaitingForAnswer);
  EXPECT_THAT(platform.launches, IsEmpty());
  // The second question stands behind a freshly drawn prompt, not on the
  // row below the first one.
  EXPECT_EQ(rowTrimmed(platform, 18), std::string(kPrompt) + "?");
  EXPECT_EQ(rowTrimmed(platform, 19), "");
  EXPECT_EQ(services.console.cursor(), (ScreenPosition{18, 39}));
}

TEST_F(MenuCycleTest, EightLeavesForTheFarewellScreenEvenWithBlanksAround) {
  for (std::string_view answer : {"8", " 8 ", "   8"}) {
    SCOPED_TRACE("answer \"" + std::string(answer) + "\"");
    FakePlatform fresh;
    Services fresher(fresh);
    fresh.typeText(answer);
    fresh.typeKey(key("Enter"));
    // Choice 8 must end the program before a second question is asked; otherwise ScriptExhausted
    // would come out instead and fail this check.
    EXPECT_THROW(fresher.lifecycle.StartUp(fresher, &MenuCycle), ProgramEnded);
    EXPECT_THAT(fresh.launches, IsEmpty());
    EXPECT_THAT(ScreenText(fresh), HasSubstr("See TDWARDEN.DOC"));
    EXPECT_THAT(ScreenText(fresh),
                ::testing::Not(HasSubstr("Make A Selection")));
    EXPECT_EQ(fresh.events.back(), "endProgram 0");
  }
}

TEST_F(MenuCycleTest, ARunOfTurnsLeavesNothingBehind) {
  // Each program scribbles over the whole screen in its own colours.
  std::vector<std::string> announcements;  // row 19 as each program finds it
  platform.duringLaunch = [&](FakePlatform& p) {
    announcements.push_back(rowTrimmed(p, 19));
    for (Cell& cell : p.cells) cell = {'#', 0x5A};
    // The program also leaves the cursor in the bottom right corner, so the next turn cannot rely
    // on where it stood.
    p.cursorReport = {25, 80};
  };
  // Four turns give 1 + 0 + 2 + 1 launches. In announcements, index 2 is therefore the second
  // editor of choice 6 and index 3 the program run for "x".
  type("2");
  type("");
  type("6");
  type("x");
  EXPECT_EQ(run(), Outcome::WaitingForAnswer);
  EXPECT_THAT(
      commandLinesRun(),
      ElementsAre("C:\\TG\\TGNODE.EXE",
                  "C:\\WINDOWS\\COMMAND\\EDIT.COM C:\\TG\\TG.BAT",
                  "C:\\DOS\\EDIT.COM C:\\TG\\TG.BAT", "C:\\TG\\TG.BAT"));
  // The second editor finds what the first one left, untouched.
  EXPECT_EQ(announcements[2], std::string(80, '#'));
  EXPECT_EQ(announcements[3], " Executing TideGate 3.51....");

  // A run with no answers stops at its first question and serves as the reference: after four
  // turns, text and colours must match it exactly.
  FakePlatform firstTurn;
  Services firstServices(firstTurn);
  try {
    firstServices.lifecycle.StartUp(firstServices, &MenuCycle);
  } catch (const ScriptExhausted&) {
  }
  EXPECT_EQ(ScreenText(platform), ScreenText(firstTurn));
  EXPECT_EQ(AttributeMap(platform), AttributeMap(firstTurn));
}

TEST_F(MenuCycleTest, AnInterpreterThatCannotStartEndsWithTheCommandsSite) {
  struct Case {
    std::string answer;
    LaunchResult result;
    std::string report;
    std::size_t launches;
  };
  const Case cases[] = {
      {"1", LaunchResult::CouldNotStart,
       "Illegal function call in module TDWARDEN at address 1000:0204", 1},
      {"x", LaunchResult::CouldNotStart,
       "Illegal function call in module TDWARDEN at address 1000:0204", 1},
      {"4", LaunchResult::OutOfMemory,
       "Out of memory in module TDWARDEN at address 1000:0234", 1},
      // The error ends the program: the second editor is not tried.
      {"6", LaunchResult::CouldNotStart,
       "Illegal function call in module TDWARDEN at address 1000:0254", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("answer \"" + c.answer + "\"");
    FakePlatform fresh;
    fresh.launchResult = c.result;
    fresh.typeText(c.answer);
    fresh.typeKey(key("Enter"));
    // Kept apart from the typed answer, for the key press that the error report waits for before
    // the program ends.
    fresh.keysAfterDiscard.push_back({KeyStatus::Key, key("a")});
    Services fresher(fresh);
    EXPECT_THROW(fresher.lifecycle.StartUp(fresher, &MenuCycle), ProgramEnded);
    // A launch that fails is still recorded, so 1 for choice 6 proves that the second editor was
    // not tried.
    EXPECT_EQ(fresh.launches.size(), c.launches);
    EXPECT_THAT(fresh.standardOutput, HasSubstr("\r\n" + c.report + "\r\n"));
  }
}

TEST_F(MenuCycleTest, ChoiceSixsSecondLineHasItsOwnSite) {
  int launches = 0;
  platform.duringLaunch = [&](FakePlatform& p) {
    // The callback runs before the fake hands back launchResult, so changing it during the second
    // launch makes that same launch fail while the first succeeds.
    if (++launches == 2) p.launchResult = LaunchResult::CouldNotStart;
  };
  type("6");
  platform.keysAfterDiscard.push_back({KeyStatus::Key, key("a")});
  EXPECT_EQ(run(), Outcome::Ended);
  EXPECT_EQ(platform.launches.size(), 2u);
  // The address differs from the 1000:0254 reported when the first editor fails, which tells the
  // two command lines apart.
  EXPECT_THAT(platform.standardOutput,
              HasSubstr("Illegal function call in module TDWARDEN at address "
                        "1000:0258"));
}

}  // namespace
