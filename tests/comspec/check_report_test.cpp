// --check's judgement: the program a Unix side starts, and when every one
// of the menu's lines counts as running something.
#include "comspec/check_report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "comspec/menu_lines.h"

namespace comspec {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using Kind = UnixProgram::Kind;

// ProgramOf judges a Unix side by its text. Settings in front, such as TERM=vt100, are passed
// over; then a plain word is Named, a word the shell handles itself is Builtin, and a word with
// quotes, expansions or wildcards is Unknown and given as it stands up to the first blank.
TEST(CheckReport, FindsTheProgramAUnixSideStarts) {
  struct Case {
    const char* unix;
    Kind kind;
    const char* word;
  };
  // "exec" gives the program behind it, but "command" counts as a builtin itself. An operator ends
  // the word, so "tg.sh>log" gives "tg.sh". A line of settings alone, or one that opens with a
  // parenthesis, is Builtin with an empty word.
  const Case cases[] = {
      {"/opt/tg/tg.sh", Kind::Named, "/opt/tg/tg.sh"},
      {"tgnode --node 2", Kind::Named, "tgnode"},
      {"  tgnode\t--node 2", Kind::Named, "tgnode"},
      {"TERM=vt100 LANG=C ./tg.sh", Kind::Named, "./tg.sh"},
      {"exec /opt/tg/tg.sh", Kind::Named, "/opt/tg/tg.sh"},
      {"command -v x", Kind::Builtin, "command"},
      {"tg.sh>log 2>&1", Kind::Named, "tg.sh"},
      {"tg;other", Kind::Named, "tg"},
      {"~/tg/tg.sh", Kind::Named, "~/tg/tg.sh"},
      {"cd ~/tg && ./tg.sh", Kind::Builtin, "cd"},
      {"chdir /opt/tg && ./tg.sh", Kind::Builtin, "chdir"},
      {"true", Kind::Builtin, "true"},
      {"[ -x x ] && x", Kind::Builtin, "["},
      {"if true; then x; fi", Kind::Builtin, "if"},
      {"A=1", Kind::Builtin, ""},
      {"(cd x && y)", Kind::Builtin, ""},
      {"${EDITOR:-vi} x", Kind::Unknown, "${EDITOR:-vi}"},
      {"\"/opt/my tg/tg.sh\"", Kind::Unknown, "\"/opt/my"},
      {"'tg'", Kind::Unknown, "'tg'"},
      {"A=\"x y\" tg", Kind::Unknown, "A=\"x"},
      {"~tg/tg.sh", Kind::Unknown, "~tg/tg.sh"},
      {"tg*", Kind::Unknown, "tg*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unix);
    const UnixProgram program = ProgramOf(c.unix);
    EXPECT_EQ(program.kind, c.kind);
    EXPECT_EQ(program.word, c.word);
  }
}

// Runs CheckCommands against a made-up system. The members at the end say what is on PATH, which
// paths can be run and whether there is a display; a test may change them between two calls of
// check().
class CheckTest : public ::testing::Test {
 protected:
  CheckReport check(const std::string& text) {
    CheckedFile file;
    file.location.path = "/h/commands";
    file.exists = true;
    // No variable is set while the text is parsed, so a drive's folder in these tests has to be
    // written without "~" or "$". HOME is known to the probes alone.
    file.commands =
        ParseCommands(text, {[](const char*) { return std::nullopt; }, "/h"});
    // The probes are given by position and must keep this order. They read the fixture's members,
    // and a new set is made for each call, so a changed display_ counts from the next check() on.
    const CheckProbes probes{
        [this](const std::string& name) -> std::optional<std::string> {
          if (!onPath_.contains(name)) return std::nullopt;
          return "/usr/bin/" + name;
        },
        [this](const std::string& path) { return runnable_.contains(path); },
        [](const std::string&) { return true; },
        [](const char* name) -> std::optional<std::string> {
          // Makes "~/tg/tg.sh" come out as /h/tg/tg.sh, which runnable_ holds, while "~/gone.sh"
          // becomes a path it does not hold.
          if (std::string_view(name) == "HOME") return "/h";
          return std::nullopt;
        },
        display_};
    return CheckCommands(file, probes);
  }

  // Every menu line mapped to `unix`.
  static std::string allMapped(const std::string& unix) {
    std::string text;
    for (const MenuLine& menu : kMenuLines)
      text += std::string(menu.line) + " = " + unix + "\n";
    return text;
  }

  std::set<std::string> onPath_ = {"tgnode", "dosbox"};
  bool display_ = true;
  std::set<std::string> runnable_ = {"/opt/tg/tg.sh", "/h/tg/tg.sh"};
};

TEST_F(CheckTest, EveryLineRunsOnlyWhenEachProgramIsThere) {
  struct Case {
    const char* unix;
    bool runs;
    const char* says;
  };
  // All eight lines get the same Unix side, so the total is either 8 or 0. A builtin, or a word
  // only the shell can read, counts as running something; only a program that was looked for and
  // not found counts against a line.
  const Case cases[] = {
      {"tgnode --node 2", true, "tgnode is /usr/bin/tgnode"},
      {"/opt/tg/tg.sh", true, "runs: /opt/tg/tg.sh\n"},
      {"~/tg/tg.sh", true, "~/tg/tg.sh is /h/tg/tg.sh"},
      {"cd /opt/tg && ./tg.sh", true, "cd is a shell builtin"},
      {"$TG/tg.sh", true, "only the shell can read $TG/tg.sh"},
      {"tgdoor", false, "but tgdoor is not on PATH"},
      {"/opt/tg/gone.sh", false,
       "but /opt/tg/gone.sh is not there or cannot be run"},
      {"~/gone.sh", false, "but ~/gone.sh is not there"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unix);
    const CheckReport report = check(allMapped(c.unix));
    EXPECT_EQ(report.everyLineRuns, c.runs);
    EXPECT_THAT(report.text, HasSubstr(c.says));
    EXPECT_THAT(report.text,
                HasSubstr(c.runs ? "All 8 of the menu's command lines run "
                                   "something.\n"
                                 : "0 of the menu's 8 command lines run "
                                   "something; 8 do not.\n"));
  }
  // One line left out is enough to fail.
  std::string text = allMapped("true");
  // Seven characters are replaced, " = true" without its line end, so the first row becomes
  // "C:\TG\TG.BAT =" and the rows below keep their numbers.
  text.replace(text.find(" = true\n"), 7, " =");
  EXPECT_FALSE(check(text).everyLineRuns);
  EXPECT_THAT(check(text).text, HasSubstr("nothing: left empty on line 1\n"));
  EXPECT_THAT(check(text).text, HasSubstr("7 of the menu's 8"));
}

TEST_F(CheckTest, WarnsOfLinesThatAreNoneOfTheMenus) {
  const CheckReport report = check(allMapped("true") +
                                   "C:\\TG\\TGNODE.EX = x\n"
                                   "c:\\tg\\tgdor.com = x\n"
                                   "C:\\TG\\SOMETHING.ELSE = x\n"
                                   "[pause] C:\\TG\\TGNODE.EX = never\n"
                                   "[pause] C:\\TG\\TGDOOR.COM = never\n");
  // The warnings leave the verdict alone: all eight menu lines are still mapped.
  EXPECT_TRUE(report.everyLineRuns);
  // A near miss is quoted as written and followed by the menu line it resembles, in the menu's own
  // spelling. SOMETHING.ELSE resembles none, so its warning ends without a suggestion.
  EXPECT_THAT(report.text,
              HasSubstr("line 9: \"C:\\TG\\TGNODE.EX\" is none of the menu's "
                        "lines; C:\\TG\\TGNODE.EXE?\n"));
  EXPECT_THAT(report.text,
              HasSubstr("line 10: \"c:\\tg\\tgdor.com\" is none "
                        "of the menu's lines; C:\\TG\\TGDOOR.COM?"));
  EXPECT_THAT(report.text,
              HasSubstr("line 11: \"C:\\TG\\SOMETHING.ELSE\" is none of the "
                        "menu's lines\n"));
  // A pause of its own for a line the menu never runs does nothing.
  EXPECT_THAT(report.text,
              HasSubstr("line 12: [pause] for \"C:\\TG\\TGNODE.EX\" is none "
                        "of the menu's lines; C:\\TG\\TGNODE.EXE?\n"));
  EXPECT_THAT(report.text, Not(HasSubstr("line 13:")));
  EXPECT_THAT(check(allMapped("true")).text, Not(HasSubstr("Warnings:")));
}

// The settings that change how a line runs are named with it; the default
// goes without a word.
TEST_F(CheckTest, NamesEachLinesPauseAndTheLog) {
  const std::string report =
      check(allMapped("tgnode") +
            "[pause] = always\n[pause] C:\\TG\\TGNODE.EXE = never\n"
            "[pause] C:\\TG\\TGDOOR.COM = on-failure\n[log] = /h/runs.log\n")
          .text;
  // The general "always" reaches TG.BAT, which has no rule of its own, while TGNODE.EXE's own
  // "never" overrides it.
  EXPECT_THAT(report, HasSubstr("Log: /h/runs.log\n"));
  EXPECT_THAT(report, HasSubstr("1  C:\\TG\\TG.BAT\n   waits for Enter after "
                                "every run ([pause] always)\n"));
  EXPECT_THAT(report, HasSubstr("2  C:\\TG\\TGNODE.EXE\n   never waits for "
                                "Enter ([pause] never)\n"));
  // TGDOOR.COM's own on-failure replaces the general "always". "runs:" directly behind the heading
  // shows that this rule prints no line.
  EXPECT_THAT(report, HasSubstr("5  C:\\TG\\TGDOOR.COM\n   runs: tgnode\n"));
  EXPECT_THAT(check(allMapped("tgnode")).text, Not(HasSubstr("Enter")));
  EXPECT_THAT(check(allMapped("tgnode")).text, Not(HasSubstr("Log:")));
}

// A line that runs in DOSBox runs only where DOSBox is installed and has a
// display for its window.
TEST_F(CheckTest, ADriveLineRunsOnlyWithDosboxAndADisplay) {
  // mkdtemp writes the folder's name over the six X's, so the pattern has to be a buffer that can
  // be changed.
  std::string pattern = ::testing::TempDir() + "check_drive_XXXXXX";
  const std::string drive = mkdtemp(pattern.data());
  // Puts a file where each menu line's program would be on the drive. The part between "C:" and
  // the first blank is its path: "C:\DOS\EDIT.COM C:\TG\TG.BAT" gives "\DOS\EDIT.COM". Without a
  // blank, find gives npos, and substr stops at the end of the line.
  for (const MenuLine& menu : kMenuLines) {
    // C:\TG\TGNODE.EXE as drive/TG/TGNODE.EXE.
    std::string file(menu.line.substr(2, menu.line.find(' ') - 2));
    std::replace(file.begin(), file.end(), '\\', '/');
    // The folders come first, since ofstream creates a file but not the folder it goes in.
    std::filesystem::create_directories(
        std::filesystem::path(drive + file).parent_path());
    std::ofstream(drive + file) << "x";
  }
  // This one row serves all eight lines; none of them has a mapping of its own.
  const std::string text = "C: = " + drive + "\n";
  EXPECT_TRUE(check(text).everyLineRuns) << check(text).text;
  EXPECT_THAT(check(text).text,
              HasSubstr("   runs in DOSBox: " + drive + "/TG/TGNODE.EXE\n"));
  display_ = false;
  EXPECT_FALSE(check(text).everyLineRuns);
  EXPECT_THAT(check(text).text, HasSubstr("but DOSBox has no display here"));
  // The display is put back so that the missing DOSBox is the only thing left to complain of.
  display_ = true;
  onPath_.erase("dosbox");
  EXPECT_FALSE(check(text).everyLineRuns);
  EXPECT_THAT(check(text).text, HasSubstr("but DOSBox is not installed"));
  // Reached even after a failed check, because EXPECT does not leave the test.
  std::filesystem::remove_all(drive);
}

}  // namespace
}  // namespace comspec
