/*
 * Checks the table of menu choices, the lookup that turns a typed answer into a choice, and the
 * routine that announces a choice and runs it. The expected texts are written out a second time
 * here, so a change to the table has to be repeated in expectedChoices(). The lookup and table
 * tests need no platform. The run tests build a ReadyToRun, let RunChoice work on its fake
 * platform and read the screen from the duringLaunch hook, while a child would be running.
 */
#include "menu/choice_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "services/services.h"
#include "support/fake_platform.h"

namespace {

// The texts as the choices must show and run them, with their lengths
// counted by hand as a check on the escapes.
struct ExpectedChoice {
  std::string key;
  std::string announcement;
  std::size_t announcementLength;
  // A doubled backslash in the source is one byte in the text, so the path to TG.BAT in choice 1
  // counts 12.
  std::vector<std::pair<std::string, std::size_t>> commandLines;
};

// Built on the first call and then shared. The entries stand in the table's order, because the
// tests pair them by index.
const std::vector<ExpectedChoice>& expectedChoices() {
  static const std::vector<ExpectedChoice> kExpected = {
      {"1", " Executing TideGate 3.51....", 28, {{"C:\\TG\\TG.BAT", 12}}},
      {"2", " Executing TG-Node....", 22, {{"C:\\TG\\TGNODE.EXE", 16}}},
      {"3", " Executing Night Audit....", 26, {{"C:\\TG\\NITEAUDT.COM", 18}}},
      {"4", " Executing TG-System....", 24, {{"C:\\TG\\TGSYSTEM.EXE", 18}}},
      {"5", " Executing TG-Door....", 22, {{"C:\\TG\\TGDOOR.COM", 16}}},
      {"6",
       " Executing EDIT To Load TG.BAT....",
       34,
       {{"C:\\WINDOWS\\COMMAND\\EDIT.COM C:\\TG\\TG.BAT", 40},
        {"C:\\DOS\\EDIT.COM C:\\TG\\TG.BAT", 28}}},
      {"7",
       " Executing Make TideGate Menu's....",
       35,
       {{"C:\\TG\\MKTGMENU.EXE", 18}}},
      {"8", "", 0, {}},
  };
  return kExpected;
}

TEST(ChoiceTable, HoldsTheEightChoicesTextsAndLengths) {
  // Stops the test on a different count, since the loop uses the same index for both lists.
  ASSERT_EQ(kChoiceTable.size(), expectedChoices().size());
  for (std::size_t i = 0; i < kChoiceTable.size(); ++i) {
    const MenuChoice& choice = kChoiceTable[i];
    const ExpectedChoice& expected = expectedChoices()[i];
    SCOPED_TRACE("choice " + expected.key);
    EXPECT_EQ(choice.key, expected.key);
    EXPECT_EQ(choice.announcement, expected.announcement);
    EXPECT_EQ(choice.announcement.size(), expected.announcementLength);
    ASSERT_EQ(choice.commandLineCount, expected.commandLines.size());
    for (std::size_t line = 0; line < choice.commandLineCount; ++line) {
      EXPECT_EQ(choice.commandLines[line], expected.commandLines[line].first);
      EXPECT_EQ(choice.commandLines[line].size(),
                expected.commandLines[line].second);
    }
  }
}

// Puts the colour site and the run sites in use into one set for the whole table; insert() answers
// false for a pair that is already there. Choice 6 adds three sites, one for its colour and two
// for its command lines. Error reports print the site, so a shared one would leave two failures
// looking alike.
TEST(ChoiceTable, EveryStepThatCanFailHasItsOwnCallSite) {
  std::set<std::pair<int, int>> seen;
  for (const MenuChoice& choice : kChoiceTable) {
    // Choice 8 launches nothing, so its sites are left out of the check.
    if (choice.commandLineCount == 0) continue;
    std::vector<CallSite> sites = {choice.colourSite};
    for (std::size_t i = 0; i < choice.commandLineCount; ++i)
      sites.push_back(choice.runSites[i]);
    for (CallSite site : sites) {
      EXPECT_NE(site, CallSite{}) << "choice " << choice.key;
      EXPECT_TRUE(seen.insert({site.segment, site.offset}).second)
          << "choice " << choice.key << " shares " << site.segment << ":"
          << site.offset;
    }
  }
}

TEST(ChoiceTable, AnswersAreComparedWholeAndByteForByte) {
  struct Case {
    std::string answer;
    Dispatch dispatch;
    std::string key;  // of the choice that runs
  };
  // The length given with "8\0" keeps the zero byte in the answer. Without it the string would be
  // a plain "8" and would leave the menu.
  const Case cases[] = {
      {"1", Dispatch::Run, "1"},
      {"2", Dispatch::Run, "2"},
      {"3", Dispatch::Run, "3"},
      {"4", Dispatch::Run, "4"},
      {"5", Dispatch::Run, "5"},
      {"6", Dispatch::Run, "6"},
      {"7", Dispatch::Run, "7"},
      {"8", Dispatch::Leave, ""},
      {"", Dispatch::Redraw, ""},
      // Anything else does what "1" does.
      {"9", Dispatch::Run, "1"},
      {"0", Dispatch::Run, "1"},
      {"x", Dispatch::Run, "1"},
      {"11", Dispatch::Run, "1"},
      {"01", Dispatch::Run, "1"},
      {"8 ", Dispatch::Run, "1"},
      {" 8", Dispatch::Run, "1"},
      {"1 2", Dispatch::Run, "1"},
      {"88", Dispatch::Run, "1"},
      {std::string("8\0", 2), Dispatch::Run, "1"},
      {std::string(1, '\0'), Dispatch::Run, "1"},
      {" ", Dispatch::Run, "1"},
      {std::string(255, '8'), Dispatch::Run, "1"},
  };
  for (const Case& c : cases) {
    const ChoiceLookup found = LookUpAnswer(c.answer);
    SCOPED_TRACE("answer \"" + c.answer + "\"");
    EXPECT_EQ(found.dispatch, c.dispatch);
    if (c.dispatch == Dispatch::Run) {
      // Fatal, because the next line reads through the pointer.
      ASSERT_NE(found.choice, nullptr);
      EXPECT_EQ(found.choice->key, c.key);
    } else {
      EXPECT_EQ(found.choice, nullptr);
    }
  }
}

// A console ready for a choice, with the cursor where an answer typed on
// row 18 leaves it.
struct ReadyToRun {
  ReadyToRun() {
    services.console.setUp();
    services.console.clearScreen();
    services.console.moveCursor({19, 1});
  }
  // Declared before services, which is built from it. The constructor body above runs after both
  // exist.
  FakePlatform platform;
  Services services{platform};
};

TEST(RunChoice, AnnouncesInRedOnBlackThenRunsEachCommandLine) {
  // Stops before index 7, choice 8, which has no command line to launch.
  for (std::size_t i = 0; i < 7; ++i) {
    ReadyToRun ready;
    FakePlatform& platform = ready.platform;
    const MenuChoice& choice = kChoiceTable[i];
    SCOPED_TRACE("choice " + std::string(choice.key));
    // Row 19 as each child finds it.
    std::vector<std::string> shownAtLaunch;
    // Reads the row during the launch, so an announcement written only after the child had run
    // would not pass.
    platform.duringLaunch = [&](FakePlatform& p) {
      shownAtLaunch.push_back(p.rowText(19));
    };
    RunChoice(ready.services, choice);

    const std::string announced(choice.announcement);
    ASSERT_FALSE(shownAtLaunch.empty());
    EXPECT_EQ(shownAtLaunch[0],
              announced + std::string(80 - announced.size(), ' '));
    // 0x04 is foreground 4, red, on background 0. The padding blanks after the text are not
    // checked for colour.
    for (int column = 1; column <= static_cast<int>(announced.size()); ++column)
      EXPECT_EQ(platform.at(19, column).attribute, 0x04) << "column " << column;
    std::vector<std::string> ran, expected;
    for (const RecordedLaunch& launch : platform.launches)
      ran.push_back(launch.commandLine);
    for (const auto& line : expectedChoices()[i].commandLines)
      expected.push_back(line.first);
    EXPECT_EQ(ran, expected);
  }
}

TEST(RunChoice, ChoiceSixRunsItsSecondEditorWhateverTheFirstLeft) {
  ReadyToRun ready;
  // The first "interpreter" finds no editor, says so and leaves its message
  // on the screen; the second must start with nothing cleared or written.
  int launches = 0;
  std::string secondSaw;
  ready.platform.duringLaunch = [&](FakePlatform& p) {
    if (++launches == 1) {
      const std::string message = "Bad command or file name";
      // Written straight to the platform, as a child would do it, so the console is not told. Row
      // 20 is the one below the announcement.
      p.writeCells({20, 1},
                   reinterpret_cast<const std::uint8_t*>(message.data()),
                   message.size(), 0x07);
    } else {
      secondSaw = p.rowText(20);
    }
  };
  // Index 5 holds choice 6, the one with two command lines.
  RunChoice(ready.services, kChoiceTable[5]);
  EXPECT_EQ(launches, 2);
  EXPECT_EQ(secondSaw.substr(0, 24), "Bad command or file name");
}

}  // namespace
