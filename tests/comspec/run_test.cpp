// How the bridge runs a line: which Unix sides it starts without a shell,
// what it says and logs about how a run ended and when it waits, the log
// file, and DOSBox's settings.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <variant>

#include "comspec/commands_file.h"
#include "comspec/dosbox_run.h"
#include "comspec/menu_lines.h"
#include "comspec/plain_command.h"
#include "comspec/run_log.h"
#include "comspec/run_outcome.h"

namespace comspec {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using Words = std::vector<std::string>;

// The expected value is an optional list, so a line with no words at all, empty or only blanks,
// must give no list rather than an empty one.
TEST(PlainCommand, OnlyALineTheShellWouldJustSplitRunsWithoutIt) {
  struct Case {
    const char* line;
    std::optional<Words> words;  // none: it keeps sh -c
  };
  const Case cases[] = {
      {"tgnode", Words{"tgnode"}},
      {"  /opt/tg/tgnode\t--node 2 ", Words{"/opt/tg/tgnode", "--node", "2"}},
      {"./tg.sh a_b c,d e:f g+h i=j k@l 50% -x",
       Words{"./tg.sh", "a_b", "c,d", "e:f", "g+h", "i=j", "k@l", "50%", "-x"}},
      {"ssh -p 2222 sysop@bbs.example",
       Words{"ssh", "-p", "2222", "sysop@bbs.example"}},
      // Anything the shell would quote, expand, redirect or join.
      {"vi ~/tg.bat", std::nullopt},
      {"tgnode $NODE", std::nullopt},
      {"tgnode 'a b'", std::nullopt},
      {"tgnode \"a\"", std::nullopt},
      {"tgnode a\\ b", std::nullopt},
      {"tgnode > log", std::nullopt},
      {"tgnode; true", std::nullopt},
      {"tgnode && true", std::nullopt},
      {"tgnode | less", std::nullopt},
      {"tgnode &", std::nullopt},
      {"ls *.bat", std::nullopt},
      {"ls ?.bat", std::nullopt},
      {"ls [ab]", std::nullopt},
      {"tgnode # note", std::nullopt},
      {"echo `date`", std::nullopt},
      {"tgnode\nrm x", std::nullopt},
      {"tg\xc3\xa9", std::nullopt},
      // An assignment in front, or the shell's own commands and words.
      {"TERM=vt100 ./tg.sh", std::nullopt},
      {"=x", std::nullopt},
      {"cd /opt/tg", std::nullopt},
      {"chdir /opt/tg", std::nullopt},  // dash's other name for cd
      {"exec tgnode", std::nullopt},
      {"exit 3", std::nullopt},
      {". ./profile", std::nullopt},
      {": nothing", std::nullopt},
      {"true", std::nullopt},
      {"echo hi", std::nullopt},
      {"kill 1", std::nullopt},
      {"test -x tg", std::nullopt},
      {"if", std::nullopt},
      {"time tgnode", std::nullopt},
      {"while", std::nullopt},
      // Only the first word counts, and only as a whole word.
      {"tgnode cd exit", Words{"tgnode", "cd", "exit"}},
      {"./cd", Words{"./cd"}},
      {"cdrecord -v", Words{"cdrecord", "-v"}},
      {"Exit", Words{"Exit"}},
      {"", std::nullopt},
      {" \t ", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(PlainCommandWords(c.line), c.words);
  }
}

// A fixed environment in which HOME is the one variable set, so "~" always becomes /home/u and
// $NOPE is always unset, whatever the machine running the tests has.
FolderContext Context() {
  return {[](const char* name) -> std::optional<std::string> {
            // Wrapping the name in a string_view compares the characters; a bare == between two
            // char pointers would compare addresses.
            if (std::string_view(name) == "HOME") return "/home/u";
            return std::nullopt;
          },
          "/etc/tdwarden"};
}

// One text mixes the forms a setting may take: with and without a DOS line, with odd case and
// spacing, and with a CRLF ending. A "#" inside a word belongs to the log's name, while one after
// a blank starts a comment, so "~/logs/tdwarden#1.log # the runs" gives
// /home/u/logs/tdwarden#1.log.
TEST(RunSettings, APauseForEveryLineOrForOneAndTheLog) {
  const Commands commands = ParseCommands(
      "[pause] = always\n"
      "[PAUSE] c:\\tg\\tgnode.exe = Never   # the node\n"
      "  [pause]C:\\TG\\TGDOOR.COM=on-failure\r\n"
      "[log] = ~/logs/tdwarden#1.log # the runs\n"
      "C:\\TG\\TG.BAT = ./tg.sh\n",
      Context());
  // The message after << is evaluated only when the check fails, so errors[0] is never read from
  // an empty list.
  EXPECT_TRUE(commands.errors.empty()) << commands.errors[0].message;
  const RunSettings& settings = commands.settings;
  // TG.BAT has no rule of its own and falls back to the general [pause]; the two lines below have
  // one, and it wins over "always".
  EXPECT_EQ(settings.pauseFor("C:\\TG\\TG.BAT"), PauseRule::Always);
  // The rule was written in lower case and is asked for in upper case with blanks around it:
  // neither difference may matter.
  EXPECT_EQ(settings.pauseFor(" C:\\TG\\TGNODE.EXE "), PauseRule::Never);
  EXPECT_EQ(settings.pauseFor("C:\\TG\\TGDOOR.COM"), PauseRule::OnFailure);
  EXPECT_EQ(settings.log(), "/home/u/logs/tdwarden#1.log");
  // The settings are no mappings, and the mappings are still read.
  EXPECT_EQ(commands.mappings.size(), 1u);
  EXPECT_EQ(commands.find("[pause]"), nullptr);

  // With no settings at all, a line pauses on failure and nothing is logged.
  const Commands none = ParseCommands("C:\\TG\\TG.BAT = ./tg.sh\n", Context());
  EXPECT_EQ(none.settings.pauseFor("C:\\TG\\TG.BAT"), PauseRule::OnFailure);
  EXPECT_EQ(none.settings.log(), std::nullopt);
}

// Each wrong setting is put in front of one good mapping. It must give exactly one error, and the
// mapping after it must still be found.
TEST(RunSettings, AWrongSettingIsNamedByItsLineAndTheRestIsUsed) {
  struct Case {
    std::string text;
    int line;
    const char* says;
  };
  const Case cases[] = {
      {"[pause] = sometimes\n", 1,
       "[pause] takes on-failure, always or never, not \"sometimes\""},
      {"[pause] always\n", 1, "expected \"[pause] = on-failure\""},
      {"[pause = always\n", 1, "expected \"[pause] = on-failure\""},
      {"[paws] = always\n", 1,
       "no setting \"[paws]\": the settings are [pause] and [log]"},
      {"[pause] = \x1b[2J\n", 1, "not \"^[[2J\""},
      {"[pause] = never\n#\n[pause] = always\n", 3,
       "[pause] is set twice, first on line 1: neither is used"},
      {"[pause] C:\\TG\\TG.BAT = never\n[pause] c:\\tg\\tg.bat = never\n", 2,
       "[pause] for \"c:\\tg\\tg.bat\" is set twice, first on line 1"},
      {"[log] = /a\n[log] = /b\n", 2, "[log] is set twice, first on line 1"},
      {"[log] C:\\TG\\TG.BAT = /a\n", 1, "[log] is for every line"},
      {"[log] =\n", 1, "[log] names no file"},
      {"[log] = # none\n", 1, "[log] names no file"},
      {"[log] = $NOPE/runs.log\n", 1, "$NOPE is not set"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The case's text comes first so that its line numbers hold, and each text ends in a newline
    // so that the mapping gets a line of its own.
    const Commands commands =
        ParseCommands(c.text + "C:\\TG\\TGNODE.EXE = tgnode\n", Context());
    // This has to be an ASSERT, since the checks below read errors[0].
    ASSERT_EQ(commands.errors.size(), 1u);
    EXPECT_EQ(commands.errors[0].lineNumber, c.line);
    EXPECT_THAT(commands.errors[0].message, HasSubstr(c.says));
    // What is not taken leaves the defaults, and the mapping runs.
    EXPECT_EQ(commands.settings.pauseFor("C:\\TG\\TG.BAT"),
              PauseRule::OnFailure);
    EXPECT_EQ(commands.settings.log(), std::nullopt);
    EXPECT_NE(commands.find("C:\\TG\\TGNODE.EXE"), nullptr);
  }
  // A third [log] does not bring one back.
  EXPECT_EQ(ParseCommands("[log] = /a\n[log] = /b\n[log] = /c\n", Context())
                .settings.log(),
            std::nullopt);
}

// The example installed with the documentation maps every line of the
// menu, and each setting it shows in a comment is one the bridge takes.
TEST(RunSettings, TheExampleFileIsOneTheBridgeReadsWhole) {
  std::ifstream in(EXAMPLE_COMMANDS);
  // A stream that fails to open does not throw. Without this check the text would be empty and the
  // failures would show up further down as missing mappings.
  ASSERT_TRUE(in) << EXAMPLE_COMMANDS;
  std::stringstream text;
  text << in.rdbuf();
  const Commands example = ParseCommands(text.str(), Context());
  EXPECT_TRUE(example.errors.empty()) << example.errors[0].message;
  for (const MenuLine& menu : kMenuLines) {
    SCOPED_TRACE(menu.line);
    EXPECT_NE(example.find(menu.line), nullptr);
  }
  std::string uncommented;
  int settings = 0;
  std::istringstream lines(text.str());
  for (std::string line; std::getline(lines, line);) {
    // Dropping the first two characters turns "# [log] = x" into "[log] = x". The prefixes are
    // matched exactly, so a setting shown with other spacing stays a comment and the count below
    // comes out wrong.
    if (line.starts_with("# [") || line.starts_with("# C: =")) {
      line.erase(0, 2);
      ++settings;
    }
    // getline took the newline off; it is put back so that the text keeps the same lines in the
    // same order.
    uncommented += line + "\n";
  }
  // This count must change along with the example: it shows that the loop really uncommented the
  // settings before they are parsed.
  EXPECT_EQ(settings, 4);
  const Commands all = ParseCommands(uncommented, Context());
  EXPECT_TRUE(all.errors.empty()) << all.errors[0].message;
  // With the commented settings switched on, the example has a general rule, which TG.BAT gets,
  // and an exception for TGNODE.EXE.
  EXPECT_EQ(all.settings.pauseFor("C:\\TG\\TG.BAT"), PauseRule::Always);
  EXPECT_EQ(all.settings.pauseFor("C:\\TG\\TGNODE.EXE"), PauseRule::Never);
  EXPECT_TRUE(all.settings.log());
  EXPECT_NE(all.drive('C'), nullptr);
}

TEST(RunOutcome, StatusPauseAndWordsForEachEnd) {
  using End = RunOutcome::End;
  struct Case {
    // The number beside the End means something different for each: an exit status for Exited, a
    // signal number for Signalled, an errno value for NotStarted.
    RunOutcome outcome;
    int status;
    // What is expected under the OnFailure and Always rules. Never has no column because it must
    // not pause after any of these outcomes.
    bool pausesOnFailure, pausesAlways;
    const char* says;
  };
  // Statuses follow the shell's convention: an exit status is passed on, a signal gives 128 plus
  // its number, so SIGINT (2) gives 130, and a program that could not be started gives 127 when it
  // was not found and 126 for the other errors here.
  const Case cases[] = {
      {{End::Exited, 0}, 0, false, true, "status 0"},
      {{End::Exited, 3}, 3, true, true, "status 3"},
      {{End::Exited, 127}, 127, true, true, "status 127 (not found)"},
      {{End::Exited, 126}, 126, true, true, "status 126 (cannot be run)"},
      {{End::Signalled, SIGSEGV},
       128 + SIGSEGV,
       true,
       true,
       "signal SIGSEGV (Segmentation fault)"},
      {{End::Signalled, SIGTERM}, 128 + SIGTERM, true, true, "signal SIGTERM"},
      {{End::Signalled, SIGKILL}, 128 + SIGKILL, true, true, "signal SIGKILL"},
      // Ctrl+C and Ctrl+\ are how a user leaves a program: no pause.
      {{End::Signalled, SIGINT}, 128 + SIGINT, false, false, "signal SIGINT"},
      {{End::Signalled, SIGQUIT},
       128 + SIGQUIT,
       false,
       false,
       "signal SIGQUIT"},
      {{End::NotStarted, ENOENT},
       127,
       true,
       true,
       "status 127 (cannot start it: No such file or directory)"},
      {{End::NotStarted, EACCES},
       126,
       true,
       true,
       "status 126 (cannot start it: Permission denied)"},
      {{End::NotStarted, ENOEXEC}, 126, true, true, "Exec format error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    EXPECT_EQ(c.outcome.status(), c.status);
    EXPECT_EQ(PausesAfter(PauseRule::OnFailure, c.outcome), c.pausesOnFailure);
    EXPECT_EQ(PausesAfter(PauseRule::Always, c.outcome), c.pausesAlways);
    EXPECT_FALSE(PausesAfter(PauseRule::Never, c.outcome));
    EXPECT_THAT(OutcomeText(c.outcome), HasSubstr(c.says));
  }
}

// The sentence has three forms: ended with a status, ended by a signal, and could not start. The
// last gives the reason first and the status in brackets.
TEST(RunOutcome, TheStatusLineNamesTheDosLineWhatRanAndHowItEnded) {
  using End = RunOutcome::End;
  EXPECT_EQ(
      StatusLine("C:\\TG\\TGNODE.EXE", "./node.sh --node 2", {End::Exited, 3}),
      "\"C:\\TG\\TGNODE.EXE\" ran \"./node.sh --node 2\", which ended "
      "with status 3.\n");
  EXPECT_EQ(StatusLine("C:\\TG\\TG.BAT", "tgnode", {End::Signalled, SIGABRT}),
            "\"C:\\TG\\TG.BAT\" ran \"tgnode\", which was ended by signal "
            "SIGABRT (Aborted).\n");
  EXPECT_EQ(StatusLine("C:\\TG\\TG.BAT", "htop", {End::NotStarted, ENOENT}),
            "\"C:\\TG\\TG.BAT\" could not start \"htop\": No such file or "
            "directory (status 127).\n");
  // The Unix side comes from a file anyone may have written: an escape
  // sequence in it is shown, never sent to the terminal.
  const std::string line =
      StatusLine("C:\\TG\\TG.BAT", "x\x1b]0;owned\x07y", {End::Exited, 1});
  EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
  EXPECT_EQ(line.find('\x07'), std::string::npos) << line;
  // The single newline is the one that closes the sentence.
  EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
}

TEST(RunOutcome, TheLogLineHoldsTimeLineCommandStatusAndSeconds) {
  // Braces zero the fields that are not set below. tm_year counts from 1900 and tm_mon from 0, so
  // month 2 is March and the stamp begins 2024-03-09.
  std::tm started{};
  started.tm_year = 2024 - 1900;
  started.tm_mon = 2;
  started.tm_mday = 9;
  started.tm_hour = 7;
  started.tm_min = 5;
  started.tm_sec = 3;
  const std::string line =
      LogLine(started, "C:\\TG\\TGNODE.EXE", "tgnode --node\t2",
              {RunOutcome::End::Exited, 3}, 1.25);
  std::vector<std::string> fields;
  std::istringstream in(line);
  // Splitting at tabs alone leaves the line's closing newline in the last field, which is why that
  // one is compared with "\n" at its end.
  for (std::string field; std::getline(in, field, '\t');)
    fields.push_back(field);
  ASSERT_EQ(fields.size(), 5u) << line;
  // Only the beginning is compared, leaving open what may follow the seconds.
  EXPECT_THAT(fields[0], ::testing::StartsWith("2024-03-09T07:05:03"));
  EXPECT_EQ(fields[1], "C:\\TG\\TGNODE.EXE");
  // A tab of its own would split the line's fields.
  EXPECT_EQ(fields[2], "tgnode --node^I2");
  EXPECT_EQ(fields[3], "status 3");
  EXPECT_EQ(fields[4], "1.250 s\n");
}

// Gives each test a new folder of its own, removed with all it holds when the test ends.
class RunLogTest : public ::testing::Test {
 protected:
  RunLogTest() {
    std::string pattern = ::testing::TempDir() + "run_log_XXXXXX";
    // mkdtemp writes the folder's real name over the X's in place, so it needs a string that can
    // be changed.
    folder_ = mkdtemp(pattern.data());
  }
  // remove_all deletes a symbolic link itself and does not go through it to its target.
  ~RunLogTest() override { fs::remove_all(folder_); }
  fs::path folder_;
};

TEST_F(RunLogTest, AppendsToAFileItCreatesForTheUserAlone) {
  const fs::path log = folder_ / "runs.log";
  // With the mask cleared, the 0600 checked below can only come from OpenLog, not from the umask
  // of whoever runs the tests. The mask belongs to the whole process, so it is put back before any
  // ASSERT can leave the test.
  const mode_t before = umask(0);
  std::variant<int, std::string> opened = OpenLog(log);
  umask(before);
  ASSERT_TRUE(std::holds_alternative<int>(opened))
      << std::get<std::string>(opened);
  struct stat st;
  ASSERT_EQ(stat(log.c_str(), &st), 0);
  // 07777 drops the file type but keeps the setuid, setgid and sticky bits, so those must be off
  // as well.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_TRUE(AppendToLog(std::get<int>(opened), "one\n"));
  close(std::get<int>(opened));
  // A second open appends, whatever the offset it is written at.
  opened = OpenLog(log);
  ASSERT_TRUE(std::holds_alternative<int>(opened));
  const int fd = std::get<int>(opened);
  // Back at the start, a descriptor without O_APPEND would write "two\n" over "one\n", both four
  // bytes long, and the first line would be lost.
  lseek(fd, 0, SEEK_SET);
  EXPECT_TRUE(AppendToLog(fd, "two\n"));
  // The log must be closed across an exec, so that a program started from here does not inherit
  // it, and later writes to it must be ordinary blocking ones.
  EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
  EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
  close(fd);
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "one\ntwo\n");
}

// Covers links, a FIFO, a folder and a path whose folders do not exist. Each must come back as a
// message instead of a descriptor, with nothing created or changed on the way.
TEST_F(RunLogTest, RefusesWhatIsNotAPlainFileOfItsOwn) {
  const fs::path target = folder_ / "elsewhere";
  // The unnamed stream is closed at the end of this statement, so the text is in the file before
  // any link to it is tried.
  std::ofstream(target) << "kept\n";
  fs::create_symlink(target, folder_ / "link");
  fs::create_symlink(folder_ / "missing", folder_ / "dangling");
  ASSERT_EQ(mkfifo((folder_ / "fifo").c_str(), 0600), 0);
  fs::create_directory(folder_ / "folder");
  struct Case {
    const char* name;
    const char* says;
  };
  const Case cases[] = {
      {"link", "symbolic link"},
      {"dangling", "symbolic link"},
      {"fifo", ""},  // no reader: refused without waiting for one
      {"folder", ""},
      {"no/such/folder", "No such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::variant<int, std::string> opened = OpenLog(folder_ / c.name);
    ASSERT_TRUE(std::holds_alternative<std::string>(opened));
    // Every string contains the empty one, so for the FIFO and the folder only the refusal counts,
    // not its wording.
    EXPECT_THAT(std::get<std::string>(opened), HasSubstr(c.says));
  }
  // Opening through the dangling link with leave to create would have made this file.
  EXPECT_FALSE(fs::exists(folder_ / "missing"));
  std::ifstream in(target);
  std::string kept;
  std::getline(in, kept);
  EXPECT_EQ(kept, "kept");

  // A FIFO that has a reader is no file either.
  const int reader = open((folder_ / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
  // While this reader is open, opening the FIFO for writing succeeds at once, so the refusal has
  // to come from looking at what kind of file was opened.
  ASSERT_GE(reader, 0);
  const std::variant<int, std::string> opened = OpenLog(folder_ / "fifo");
  EXPECT_THAT(std::get<std::string>(opened), HasSubstr("not a regular file"));
  close(reader);
}

// Any one of the three is enough, and a variable set to the empty string counts as not set.
TEST(DosboxRun, ADisplayIsOneOfThreeVariablesSetToSomething) {
  const std::optional<std::string> none, empty = "", set = ":0";
  EXPECT_FALSE(HaveDisplay(none, none, none));
  EXPECT_FALSE(HaveDisplay(empty, empty, empty));
  EXPECT_TRUE(HaveDisplay(set, none, none));
  EXPECT_TRUE(HaveDisplay(none, std::string("wayland-0"), none));
  EXPECT_TRUE(HaveDisplay(none, none, std::string("dummy")));
}

TEST(DosboxRun, TheSettingsReachDosboxThroughAPipeLeftOpenAcrossExec) {
  const std::optional<int> fd = SettingsPipe(BridgeDosboxSettings());
  ASSERT_TRUE(fd);
  // The descriptor must stay open across exec, or the program that takes over could not read its
  // settings from it.
  EXPECT_EQ(fcntl(*fd, F_GETFD) & FD_CLOEXEC, 0);
  std::string read(4096, '\0');
  // The :: is needed because the local string named read hides the function.
  const ssize_t n = ::read(*fd, read.data(), read.size());
  // Stops here on an error: -1 cast to size_t would ask resize for an enormous string.
  ASSERT_GT(n, 0);
  read.resize(static_cast<std::size_t>(n));
  // The one read above must have brought the whole text, so the settings have to be in the pipe
  // already and fit in the 4096 bytes given.
  EXPECT_EQ(read, BridgeDosboxSettings());
  // A read returns 0 only when every write end is closed. With one left open it would wait here,
  // as would any reader that goes on to the end of the file.
  EXPECT_EQ(::read(*fd, &read[0], 1), 0);  // the writer is gone
  close(*fd);
}

}  // namespace
}  // namespace comspec
