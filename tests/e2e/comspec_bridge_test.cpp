// The interpreter bridge, build/tdwarden-comspec, as the menu's COMSPEC: a
// commands file written by --init and filled in, every choice run through
// it, a DOS program on a mapped drive run in DOSBox (headless), and the
// message of a line nothing runs, kept until Enter.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/choices_fixture.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using namespace choices;

const std::string kBridge = COMSPEC_PATH;

// A DOS program of a few bytes: creates OUT.TXT in the current folder,
// writes "MARKER" into it and ends through INT 21h function 4Ch.
const std::string kMarkerProgram(
    "\xb4\x3c"      // mov ah,3Ch      create a file
    "\x31\xc9"      // xor cx,cx       plain attributes
    "\xba\x1e\x01"  // mov dx,011Eh    its name
    "\xcd\x21"      // int 21h
    "\x89\xc3"      // mov bx,ax       the handle
    "\xb4\x40"      // mov ah,40h      write
    "\xb9\x06\x00"  // mov cx,6
    "\xba\x26\x01"  // mov dx,0126h    the marker
    "\xcd\x21"      // int 21h
    "\xb4\x3e"      // mov ah,3Eh      close
    "\xcd\x21"      // int 21h
    "\xb8\x00\x4c"  // mov ax,4C00h    end, code 0
    "\xcd\x21"      // int 21h
    "OUT.TXT\x00"   // at 011Eh
    "MARKER",       // at 0126h
    44);

void WriteFile(const fs::path& path, const std::string& text,
               fs::perms perms = fs::perms::owner_read |
                                 fs::perms::owner_write) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
  fs::permissions(path, perms);
}

std::optional<std::string> OnPath(const std::string& program) {
  std::string path = getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin";
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = path.find(':', start);
    const std::string candidate =
        path.substr(start, end - start) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    if (end == std::string::npos) return std::nullopt;
    start = end + 1;
  }
}

// The first child of `pid`: the interpreter the menu waits for.
std::optional<pid_t> ChildOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" +
                   std::to_string(pid) + "/children");
  pid_t child = 0;
  if (in >> child) return child;
  return std::nullopt;
}

// The program a process runs, as /proc names it.
std::string ExeOf(pid_t pid) {
  std::error_code error;
  return fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error)
      .string();
}

class Bridge : public ChoicesTest {
 protected:
  Bridge() {
    // The bridge refuses a commands file in a folder its group may write,
    // which a umask of 002 would make of every folder below.
    umask(022);
    std::string pattern = ::testing::TempDir() + "tdwarden_bridge_XXXXXX";
    home_ = mkdtemp(pattern.data());
    commands_ = home_ / "config" / "commands";
    ran_ = home_ / "ran";
  }
  ~Bridge() override { fs::remove_all(home_); }

  PtyOptions options() const {
    PtyOptions options;
    options.environment.push_back({"TDWARDEN_COMMANDS", commands_.string()});
    options.environment.push_back({"HOME", home_.string()});
    options.environment.push_back({"XDG_CONFIG_HOME", std::nullopt});
    options.environment.push_back({"SDL_VIDEODRIVER", "dummy"});
    options.environment.push_back({"SDL_AUDIODRIVER", "dummy"});
    options.environment.push_back(
        {"PATH", (home_ / "bin").string() + ":" + getenv("PATH")});
    return options;
  }

  // The bridge alone under a pty of its own.
  std::unique_ptr<PtySession> bridge(const std::vector<std::string>& args,
                                     PtyOptions options) {
    auto session = std::make_unique<PtySession>(options);
    session->start(kBridge, args);
    return session;
  }
  ExitStatus runBridge(const std::vector<std::string>& args) {
    return bridge(args, options())->waitForExit();
  }

  // --init's file with `unix` on the right of each menu line that has one.
  void writeCommands(const std::map<std::string, std::string>& unix,
                     const std::string& more = "") {
    ASSERT_EQ(runBridge({"--init"}).code, 0);
    std::string text = FileText(commands_), filled;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      for (const auto& [dos, command] : unix)
        if (line == dos + " =") line += " " + command;
      filled += line + "\n";
    }
    WriteFile(commands_, filled + more);
  }

  std::string ran() const { return FileText(ran_.string()); }

  // A script on the test's PATH.
  void writeScript(const std::string& name, const std::string& body) {
    WriteFile(home_ / "bin" / name, "#!/bin/sh\n" + body, fs::perms::owner_all);
  }

  // What the menu's child (the bridge) has started, once it has.
  std::optional<pid_t> bridgeChild() {
    const std::optional<pid_t> bridge = ChildOf(session_->pid());
    if (!bridge) return std::nullopt;
    return ChildOf(*bridge);
  }

  // The bridge, the menu's child, waits for Enter behind its note; the
  // menu has not been drawn over it.
  void expectPauseThenMenu() {
    EXPECT_TRUE(session_->waitForText("Press Enter to go back."))
        << screenText();
    EXPECT_TRUE(session_->waitFor([&] {
      const std::optional<pid_t> bridge = ChildOf(session_->pid());
      return bridge && e2e::WaitingForInput(*bridge);
    }));
    EXPECT_FALSE(menuShown());
    session_->send("\r");
    EXPECT_TRUE(waitForMenu()) << screenText();
  }

  void startMenu() { start("", kBridge, options()); }

  fs::path home_, commands_, ran_;
};

TEST_F(Bridge, EveryChoiceRunsItsMappedCommandOnTheTerminal) {
  // The lines --init lists, in the order of the menu's choices.
  ASSERT_EQ(runBridge({"--init"}).code, 0);
  std::vector<std::string> menuLines;
  std::istringstream lines(FileText(commands_));
  for (std::string line; std::getline(lines, line);)
    if (line.ends_with(" ="))
      menuLines.push_back(line.substr(0, line.size() - 2));
  ASSERT_EQ(menuLines.size(), 8u);
  fs::remove(commands_);
  std::map<std::string, std::string> unix;
  for (std::size_t i = 0; i < menuLines.size(); ++i)
    unix[menuLines[i]] = "test -t 0 && test -t 1 && echo " +
                         std::to_string(i + 1) + " >> '" + ran_.string() + "'";
  writeCommands(unix);
  startMenu();
  std::string expected;
  for (const auto& [choice, lines] :
       std::vector<std::pair<std::string, std::string>>{{"1", "1\n"},
                                                        {"2", "2\n"},
                                                        {"3", "3\n"},
                                                        {"4", "4\n"},
                                                        {"5", "5\n"},
                                                        {"6", "6\n7\n"},
                                                        {"7", "8\n"}}) {
    SCOPED_TRACE("choice " + choice);
    expected += lines;
    session_->send(choice + "\r");
    EXPECT_TRUE(session_->waitFor([&] { return ran() == expected; })) << ran();
    EXPECT_TRUE(waitForMenu()) << screenText();
  }
  quit();
  EXPECT_EQ(ran(), "1\n2\n3\n4\n5\n6\n7\n8\n");
}

TEST_F(Bridge, ADosProgramOnAMappedDriveRunsInDosbox) {
  const std::optional<std::string> dosbox = OnPath("dosbox");
  ASSERT_TRUE(dosbox) << "dosbox is not installed";
  // Bounded, and each argument logged as DOSBox gets it.
  WriteFile(home_ / "bin" / "dosbox",
            "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" +
                (home_ / "dosbox-arguments").string() +
                "'\nexec timeout -k 5 60 " + *dosbox + " \"$@\"\n",
            fs::perms::owner_all);
  // The folder as a drive: named relative to the commands file, its names
  // in lower case.
  const fs::path drive = home_ / "config" / "drive c";
  WriteFile(drive / "tg" / "niteaudt.com", kMarkerProgram);
  // A batch file too: DOSBox must close after it as after a program.
  WriteFile(drive / "tg" / "tg.bat",
            "@ECHO OFF\r\nC:\\TG\\NITEAUDT.COM\r\nREN OUT.TXT BATCH.TXT\r\n");
  writeCommands({{"C:\\TG\\TGNODE.EXE", "true"}}, "C: = drive c\n");
  // The sysop's own settings go on top of the bridge's: here a start-up
  // command that leaves a folder behind.
  WriteFile(home_ / "sysop.conf", "[autoexec]\nMOUNT E \"" + drive.string() +
                                      "\"\nMKDIR E:\\SYSOP\n");
  PtyOptions options = this->options();
  options.environment.push_back(
      {"TDWARDEN_DOSBOX_CONF", (home_ / "sysop.conf").string()});
  options.environment.push_back({"SDL_AUDIODRIVER", std::nullopt});
  const fs::path log = home_ / "runs.log";
  options.environment.push_back({"TDWARDEN_LOG", log.string()});
  start("", kBridge, options);
  session_->send("3\r");
  const fs::path out = drive / "OUT.TXT";
  EXPECT_TRUE(session_->waitFor([&] { return FileText(out) == "MARKER"; },
                                std::chrono::seconds(60)));
  EXPECT_TRUE(waitForMenu()) << screenText();
  // DOSBox is given the bridge's settings (a pipe it reads as a file) and
  // the sysop's, and waits for a key at the end only after a failure.
  std::vector<std::string> arguments;
  std::istringstream lines(FileText((home_ / "dosbox-arguments").string()));
  for (std::string line; std::getline(lines, line);) arguments.push_back(line);
  ASSERT_EQ(arguments.size(), 14u) << FileText(home_ / "dosbox-arguments");
  EXPECT_EQ(arguments[0], "-conf");
  EXPECT_THAT(arguments[1], ::testing::StartsWith("/dev/fd/"));
  EXPECT_EQ(
      std::vector<std::string>(arguments.begin() + 2, arguments.end()),
      (std::vector<std::string>{"-conf", (home_ / "sysop.conf").string(), "-c",
                                "MOUNT C \"" + drive.string() + "\"", "-c",
                                "C:", "-c", "C:\\TG\\NITEAUDT.COM", "-c",
                                "IF ERRORLEVEL 1 PAUSE", "-c", "EXIT"}));
  EXPECT_TRUE(fs::is_directory(drive / "SYSOP"));
  session_->send("1\r");
  const fs::path renamed = drive / "BATCH.TXT";
  EXPECT_TRUE(session_->waitFor([&] { return FileText(renamed) == "MARKER"; },
                                std::chrono::seconds(60)));
  EXPECT_TRUE(waitForMenu()) << screenText();
  quit();
  // Nothing of DOSBox's own reached the terminal, and nothing was written
  // into the home: no settings file, no sound server's.
  EXPECT_THAT(session_->output(), Not(HasSubstr("DOSBox")));
  EXPECT_THAT(session_->output(), Not(HasSubstr("ALSA")));
  EXPECT_THAT(session_->output(), Not(HasSubstr("CONFIG:")));
  EXPECT_FALSE(fs::exists(home_ / ".dosbox"));
  EXPECT_FALSE(fs::exists(home_ / ".config"));
  // What DOSBox said went into the log, before each run's own line.
  const std::string logged = FileText(log.string());
  EXPECT_THAT(logged, HasSubstr("DOSBox version"));
  EXPECT_THAT(logged, HasSubstr("\tC:\\TG\\NITEAUDT.COM\tdosbox " +
                                (drive / "tg" / "niteaudt.com").string() +
                                "\tstatus 0\t"));
  EXPECT_THAT(logged, Not(HasSubstr("ALSA")));
}

TEST_F(Bridge, ALineNothingRunsIsShownThroughTheMenuUntilEnter) {
  writeCommands({{"C:\\TG\\TG.BAT", "true"}});
  startMenu();
  session_->send("5\r");
  ASSERT_TRUE(session_->waitForText(
      "tdwarden-comspec: nothing runs \"C:\\TG\\TGDOOR.COM\"."))
      << screenText();
  // It waits for Enter, and the menu's redraw has not wiped it.
  ASSERT_TRUE(session_->waitForText("Press Enter to go back."));
  ASSERT_TRUE(session_->waitFor([&] {
    const std::optional<pid_t> child = ChildOf(session_->pid());
    return child && e2e::WaitingForInput(*child);
  }));
  EXPECT_THAT(screenText(), HasSubstr(commands_.string()));
  EXPECT_FALSE(menuShown());
  session_->send("\r");
  EXPECT_TRUE(waitForMenu()) << screenText();
  quit();
}

// Through the menu: a file written with CR line ends and a byte order
// mark, with one wrong line, still runs its good lines; the wrong one is
// named when its choice is taken; and a file others could have written
// runs nothing and says why, until Enter.
TEST_F(Bridge, ThroughTheMenuAWrongLineIsNamedAndTheOthersRun) {
  WriteFile(commands_, "\xef\xbb\xbf" "C:\\TG\\TG.BAT touch wrong\r"
                       "C:\\TG\\TGNODE.EXE = echo 2 >> '" + ran_.string() +
                       "'\r");
  startMenu();
  session_->send("2\r");
  EXPECT_TRUE(session_->waitFor([&] { return ran() == "2\n"; })) << ran();
  ASSERT_TRUE(waitForMenu()) << screenText();

  session_->send("1\r");
  ASSERT_TRUE(session_->waitForText("Press Enter to go back."))
      << screenText();
  EXPECT_THAT(session_->output(),
              HasSubstr("nothing runs \"C:\\TG\\TG.BAT\".\r\n" +
                        commands_.string() +
                        ":1: expected \"DOS command line = Unix command "
                        "line\""));
  session_->send("\r");
  ASSERT_TRUE(waitForMenu()) << screenText();

  fs::permissions(commands_, fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::add);
  session_->send("2\r");
  ASSERT_TRUE(session_->waitForText("Press Enter to go back."))
      << screenText();
  EXPECT_THAT(session_->output(),
              HasSubstr(commands_.string() +
                        " is not used: its group and others may write it"));
  EXPECT_THAT(session_->output(),
              HasSubstr("To mend it: chmod go-w " + commands_.string()));
  session_->send("\r");
  EXPECT_TRUE(waitForMenu()) << screenText();
  quit();
  EXPECT_EQ(ran(), "2\n");
}

// What the bridge alone answers: the mapped command's status, and for a line
// it cannot run a message that names it and the file, then a status not 0.
TEST_F(Bridge, EndsWithTheStatusOfWhatItRan) {
  struct Case {
    const char* name;
    std::optional<std::string> commands;  // none: no file
    std::string line;
    bool stdinIsTerminal;
    std::vector<std::string> says;
    int status;
  };
  const std::string file = commands_.string();
  const std::vector<Case> cases = {
      {"mapped",
       "c:\\tg\\tg.bat = exit 3\n",
       "  C:\\TG\\TG.BAT ",
       true,
       {"tdwarden-comspec: \"C:\\TG\\TG.BAT\" ran \"exit 3\", which ended "
        "with status 3.\r\n"},
       3},
      {"mapped, no terminal to wait on",
       "c:\\tg\\tg.bat = exit 3\n",
       "C:\\TG\\TG.BAT",
       false,
       {"\"C:\\TG\\TG.BAT\" ran \"exit 3\", which ended with status 3."},
       3},
      {"unmapped",
       "C:\\TG\\TG.BAT =\n",
       "C:\\TG\\TG.BAT",
       true,
       {"nothing runs \"C:\\TG\\TG.BAT\"", file, "C:\\TG\\TG.BAT = "},
       127},
      {"unmapped, no terminal to wait on",
       "C:\\TG\\TG.BAT =\n",
       "C:\\TG\\TG.BAT",
       false,
       {"nothing runs \"C:\\TG\\TG.BAT\""},
       127},
      {"a line that is no mapping",
       "# fine\nC:\\TG\\TG.BAT exit 0\n",
       "C:\\TG\\TG.BAT",
       true,
       {"nothing runs \"C:\\TG\\TG.BAT\".", file + ":2: expected"},
       127},
      // A wrong line leaves the others in use.
      {"a line that is no mapping, then one that is",
       "C:\\TG\\TG.BAT exit 0\nC:\\TG\\TGNODE.EXE = exit 6\n",
       "C:\\TG\\TGNODE.EXE",
       false,
       {},
       6},
      // Once the whole file was one line, and the first mapping ran the
      // rest as part of its command.
      {"CR line ends",
       "C:\\TG\\TG.BAT = exit 3\rC:\\TG\\TGNODE.EXE = exit 4\r",
       "C:\\TG\\TGNODE.EXE",
       false,
       {},
       4},
      {"a byte order mark",
       "\xef\xbb\xbf"
       "C:\\TG\\TG.BAT = exit 5\r\n",
       "C:\\TG\\TG.BAT",
       false,
       {},
       5},
      {"the named file missing",
       std::nullopt,
       "C:\\TG\\TG.BAT",
       true,
       {"cannot read " + file},
       2},
      {"on a drive, no DOSBox",
       "C: = drive\n",
       "C:\\TG\\NITEAUDT.COM",
       true,
       {"on drive C: but DOSBox is not installed"},
       127},
  };
  WriteFile(home_ / "config" / "drive" / "TG" / "NITEAUDT.COM", kMarkerProgram);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(commands_);
    if (c.commands) WriteFile(commands_, *c.commands);
    PtyOptions options = this->options();
    // A PATH without dosbox on it.
    options.environment.push_back({"PATH", (home_ / "bin").string()});
    if (!c.stdinIsTerminal) options.standardInput = "/dev/null";
    auto session = bridge({"-c", c.line}, options);
    if (c.stdinIsTerminal) {
      ASSERT_TRUE(session->waitForText("Press Enter to go back."));
      ASSERT_TRUE(session->waitFor(
          [&] { return e2e::WaitingForInput(session->pid()); }));
      session->send("\r");
    }
    const ExitStatus status = session->waitForExit();
    EXPECT_TRUE(status.exited) << Describe(status);
    EXPECT_EQ(status.code, c.status);
    for (const std::string& text : c.says)
      EXPECT_THAT(session->output(), HasSubstr(text));
    if (!c.stdinIsTerminal) {
      EXPECT_THAT(session->output(), Not(HasSubstr("Press Enter")));
    }
  }

  // Ended by a signal, the bridge ends by the same one, and leaves no core
  // of its own even where cores are written (in the test's folder here).
  WriteFile(commands_, "C:\\TG\\TG.BAT = kill -SEGV $$\n");
  PtyOptions options = this->options();
  options.standardInput = "/dev/null";
  struct rlimit before {};
  ASSERT_EQ(getrlimit(RLIMIT_CORE, &before), 0);
  struct rlimit cores = before;
  cores.rlim_cur = cores.rlim_max;
  setrlimit(RLIMIT_CORE, &cores);
  const fs::path folder = fs::current_path();
  fs::current_path(home_);
  auto session = bridge({"-c", "C:\\TG\\TG.BAT"}, options);
  const ExitStatus status = session->waitForExit();
  fs::current_path(folder);
  setrlimit(RLIMIT_CORE, &before);
  EXPECT_TRUE(status.signalled) << Describe(status);
  EXPECT_EQ(status.signal, SIGSEGV);
  EXPECT_FALSE(status.coreDumped);
  EXPECT_THAT(session->output(),
              HasSubstr("which was ended by signal SIGSEGV"));
}

// A commands file that someone else could have written, or that is no
// plain file, runs nothing, and the message says why and how to mend it.
TEST_F(Bridge, RunsNothingFromAFileSomeoneElseCouldHaveWritten) {
  const std::string line = "C:\\TG\\TG.BAT";
  const std::string mapping = line + " = touch '" + ran_.string() + "'\n";
  // A shared sticky folder, and another user's folder in it, as a
  // XDG_CONFIG_HOME there would have it.
  const fs::path shared = home_ / "shared";
  WriteFile(shared / "theirs" / "tdwarden" / "commands", mapping,
            fs::perms::owner_read | fs::perms::owner_write |
                fs::perms::group_read | fs::perms::others_read);
  fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
  const bool root =
      chown((shared / "theirs").c_str(), 12345, -1) == 0 &&
      chown((shared / "theirs" / "tdwarden").c_str(), 12345, -1) == 0 &&
      chown((shared / "theirs" / "tdwarden" / "commands").c_str(), 12345, -1) ==
          0;
  const fs::path fifo = home_ / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", home_ / "zero");
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::optional<std::string>>> variables;
    fs::perms mode;
    std::string says;  // and "To mend it" after it, but for what is no file
  };
  const fs::perms own = fs::perms::owner_read | fs::perms::owner_write;
  std::vector<Case> cases = {
      {"writable by everyone",
       {},
       own | fs::perms::group_write | fs::perms::others_write |
           fs::perms::group_read | fs::perms::others_read,
       "its group and others may write it (mode 0666)"},
      {"writable by its group",
       {},
       own | fs::perms::group_write,
       "its group may write it (mode 0620)"},
      {"a FIFO with no writer",
       {{"TDWARDEN_COMMANDS", fifo.string()}},
       own,
       "it is a FIFO, not a regular file"},
      {"a link to /dev/zero",
       {{"TDWARDEN_COMMANDS", (home_ / "zero").string()}},
       own,
       "it is a character device, not a regular file"},
  };
  if (root)
    cases.push_back({"another user's, in a shared sticky folder",
                     {{"TDWARDEN_COMMANDS", std::nullopt},
                      {"XDG_CONFIG_HOME", (shared / "theirs").string()}},
                     own,
                     "it belongs to uid 12345, neither you nor root"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(commands_, mapping, c.mode);
    PtyOptions options = this->options();
    for (const auto& variable : c.variables)
      options.environment.push_back(variable);
    options.standardInput = "/dev/null";
    auto session = bridge({"-c", line}, options);
    const ExitStatus status = session->waitForExit();
    EXPECT_EQ(status.code, 2) << Describe(status);
    EXPECT_THAT(session->output(), HasSubstr("is not used: " + c.says));
    if (c.variables.empty() || c.variables.size() == 2) {
      EXPECT_THAT(session->output(), HasSubstr("To mend it: "));
    }
    EXPECT_FALSE(fs::exists(ran_));
  }
  if (!root) GTEST_SKIP() << "another user's file needs root to make";
}

// --init's folder maker once went down the path recursively, copying it
// at every level: with 60,000 folders it ended by SIGSEGV.
TEST_F(Bridge, InitRefusesAPathPastTheSystemsLimit) {
  std::string deep = home_.string();
  for (int i = 0; i < 60000; ++i) deep += "/a";
  PtyOptions options = this->options();
  options.environment.push_back({"TDWARDEN_COMMANDS", deep + "/commands"});
  auto session = bridge({"--init"}, options);
  const ExitStatus status = session->waitForExit();
  EXPECT_TRUE(status.exited) << Describe(status);
  EXPECT_EQ(status.code, 1);
  EXPECT_THAT(session->output(), HasSubstr("past the system's limit"));
  EXPECT_FALSE(fs::exists(home_ / "a"));
}

// The output of a run on the pty, its lines ended in LF, the fixture's
// folder written "~H".
std::string Shown(std::string output, const fs::path& home) {
  for (std::size_t at; (at = output.find("\r\n")) != std::string::npos;)
    output.replace(at, 2, "\n");
  for (std::size_t at; (at = output.find(home.string())) != std::string::npos;)
    output.replace(at, home.string().size(), "~H");
  return output;
}

// A sysop's file with one of every mistake: --check names each, says what
// every menu line runs, and ends with 1 until each line runs something.
TEST_F(Bridge, CheckReportsWhatEachLineRunsAndEveryMistake) {
  WriteFile(home_ / "bin" / "dosbox", "#!/bin/sh\nexit 0\n",
            fs::perms::owner_all);
  WriteFile(home_ / "bin" / "tgnode", "#!/bin/sh\nexit 0\n",
            fs::perms::owner_all);
  WriteFile(home_ / "drive" / "TG" / "niteaudt.com", kMarkerProgram);
  WriteFile(home_ / "drive" / "tg" / "TGSYSTEM.EXE", kMarkerProgram);
  WriteFile(home_ / "drive" / "TG" / "tgsystem.exe", kMarkerProgram);
  // The file read, and one it hides.
  const fs::path file = home_ / "xdg" / "tdwarden" / "commands";
  WriteFile(home_ / ".config" / "tdwarden" / "commands", "");
  WriteFile(file,
            "C:\\TG\\TG.BAT = cd ~/tg && ./tg.sh\r\n"
            "C:\\TG\\TGNODE.EXE = tgnode --node 2\r\n"
            "C:\\TG\\TGNODE.EX = tgnode --node 3\r\n"
            "C:\\TG\\TGDOOR.COM = tgdoor\r\n"
            "c:\\tg\\tgdoor.com = tgdoor --new\r\n"
            "C:\\WINDOWS\\COMMAND\\EDIT.COM C:\\TG\\TG.BAT = true\r\n"
            "C:\\DOS\\EDIT.COM C:\\TG\\TG.BAT = edit-not-installed tg.bat\r\n"
            "C:\\TG\\MKTGMENU.EXE\r\n"
            "C: = $TGDRIVE\r\n"
            "D: = ${HOME}/gone\r\n");
  PtyOptions options = this->options();
  options.environment.push_back({"TDWARDEN_COMMANDS", std::nullopt});
  options.environment.push_back({"XDG_CONFIG_HOME", (home_ / "xdg").string()});
  options.environment.push_back({"TGDRIVE", (home_ / "drive").string()});
  options.environment.push_back({"PATH", (home_ / "bin").string() + ":/bin"});
  options.standardInput = "/dev/null";
  auto session = bridge({"--check"}, options);
  EXPECT_EQ(session->waitForExit().code, 1);
  EXPECT_EQ(Shown(session->output(), home_),
            "Commands file: ~H/xdg/tdwarden/commands\n"
            "Hidden by it, so not read: ~H/.config/tdwarden/commands\n"
            "\n"
            "1  C:\\TG\\TG.BAT\n"
            "   runs: cd ~/tg && ./tg.sh\n"
            "   cd is a shell builtin\n"
            "2  C:\\TG\\TGNODE.EXE\n"
            "   runs: tgnode --node 2\n"
            "   tgnode is ~H/bin/tgnode\n"
            "3  C:\\TG\\NITEAUDT.COM\n"
            "   nothing: not in the file; ~H/drive/TG/niteaudt.com is there, "
            "but ~H/drive/TG and ~H/drive/tg are all the one DOS name and "
            "DOSBox sees only one of them, so it does not run: rename all but "
            "one\n"
            "4  C:\\TG\\TGSYSTEM.EXE\n"
            "   nothing: not in the file; ~H/drive/TG/tgsystem.exe and "
            "~H/drive/tg/TGSYSTEM.EXE are all the one DOS name, so none of "
            "them runs\n"
            "5  C:\\TG\\TGDOOR.COM\n"
            "   nothing: mapped more than once, on lines 4 and 5, and none of "
            "them runs; no TGDOOR.COM in ~H/drive/TG or ~H/drive/tg\n"
            "6  C:\\WINDOWS\\COMMAND\\EDIT.COM C:\\TG\\TG.BAT\n"
            "   runs: true\n"
            "   true is a shell builtin\n"
            "6  C:\\DOS\\EDIT.COM C:\\TG\\TG.BAT\n"
            "   runs: edit-not-installed tg.bat\n"
            "   but edit-not-installed is not on PATH\n"
            "7  C:\\TG\\MKTGMENU.EXE\n"
            "   nothing: not in the file; no MKTGMENU.EXE in ~H/drive/TG or "
            "~H/drive/tg\n"
            "\n"
            "Warnings:\n"
            "  line 3: \"C:\\TG\\TGNODE.EX\" is none of the menu's lines; "
            "C:\\TG\\TGNODE.EXE?\n"
            "  line 10: drive D:'s folder ~H/gone is not there\n"
            "\n"
            "Lines not used:\n"
            "  line 5: \"c:\\tg\\tgdoor.com\" is mapped twice, first on line "
            "4: neither runs\n"
            "  line 8: expected \"DOS command line = Unix command line\"\n"
            "\n"
            "3 of the menu's 8 command lines run something; 5 do not.\n");

  // Mended, it ends with 0.
  std::string mended;
  for (const char* line :
       {"C:\\TG\\TG.BAT", "C:\\TG\\TGNODE.EXE", "C:\\TG\\NITEAUDT.COM",
        "C:\\TG\\TGSYSTEM.EXE", "C:\\TG\\TGDOOR.COM",
        "C:\\WINDOWS\\COMMAND\\EDIT.COM C:\\TG\\TG.BAT",
        "C:\\DOS\\EDIT.COM C:\\TG\\TG.BAT", "C:\\TG\\MKTGMENU.EXE"})
    mended += std::string(line) + " = tgnode\n";
  WriteFile(file, mended);
  session = bridge({"--check"}, options);
  EXPECT_EQ(session->waitForExit().code, 0);
  EXPECT_THAT(session->output(),
              HasSubstr("All 8 of the menu's command lines run something."));

  // A file that is not read maps nothing.
  WriteFile(file, mended, fs::perms::all);
  session = bridge({"--check"}, options);
  EXPECT_EQ(session->waitForExit().code, 1);
  EXPECT_THAT(Shown(session->output(), home_),
              HasSubstr("Commands file: ~H/xdg/tdwarden/commands\n"
                        "  not read, so nothing is mapped:\n"
                        "  ~H/xdg/tdwarden/commands is not used: its group "
                        "and others may write it (mode 0777)"));
  EXPECT_THAT(session->output(), HasSubstr("0 of the menu's 8"));
}

TEST_F(Bridge, InitSaysWhichFileItWroteAndWhichItNowHides) {
  WriteFile(home_ / ".config" / "tdwarden" / "commands", "");
  PtyOptions options = this->options();
  options.environment.push_back({"TDWARDEN_COMMANDS", std::nullopt});
  options.environment.push_back({"XDG_CONFIG_HOME", (home_ / "xdg").string()});
  auto session = bridge({"--init"}, options);
  EXPECT_EQ(session->waitForExit().code, 0);
  const std::string system =
      fs::exists("/etc/tdwarden/commands")
          ? "it hides /etc/tdwarden/commands: only the first commands file "
            "found is read\n"
          : "";
  EXPECT_THAT(Shown(session->output(), home_),
              HasSubstr("wrote ~H/xdg/tdwarden/commands"));
  EXPECT_THAT(Shown(session->output(), home_),
              HasSubstr("\nit hides ~H/.config/tdwarden/commands: only the "
                        "first commands file found is read\n" +
                        system));
  EXPECT_THAT(FileText(home_ / "xdg" / "tdwarden" / "commands"),
              HasSubstr("\nC:\\TG\\TGNODE.EXE =\n"));
}

// What DOSBox expands in its start-up commands: a folder written with
// %NAME% would be mounted as another folder, whose program would run.
TEST_F(Bridge, ADriveFolderWithAPercentSignRunsNothingInDosbox) {
  const std::optional<std::string> dosbox = OnPath("dosbox");
  ASSERT_TRUE(dosbox) << "dosbox is not installed";
  WriteFile(home_ / "bin" / "dosbox",
            "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" +
                (home_ / "dosbox-arguments").string() +
                "'\nexec timeout -k 5 60 " + *dosbox + " \"$@\"\n",
            fs::perms::owner_all);
  // %NOSUCH% is nothing to DOSBox: the drive would be "other".
  WriteFile(home_ / "other" / "TG" / "NITEAUDT.COM", kMarkerProgram);
  WriteFile(home_ / "other%NOSUCH%" / "TG" / "NITEAUDT.COM", kMarkerProgram);
  WriteFile(commands_, "C: = " + (home_ / "other%NOSUCH%").string() + "\n");
  PtyOptions options = this->options();
  options.standardInput = "/dev/null";
  auto session = bridge({"-c", "C:\\TG\\NITEAUDT.COM"}, options);
  const ExitStatus status = session->waitForExit();
  EXPECT_EQ(status.code, 127) << Describe(status);
  EXPECT_THAT(session->output(),
              HasSubstr(":1: DOSBox cannot mount a folder named with %"));
  EXPECT_FALSE(fs::exists(home_ / "other" / "OUT.TXT"));
  EXPECT_FALSE(fs::exists(home_ / "other%NOSUCH%" / "OUT.TXT"));
  EXPECT_FALSE(fs::exists(home_ / "dosbox-arguments"));
}

// DOSBox takes \TG for one of TG/ and tg/ only, the first it meets: the
// program in the other would not run, and DOSBox would still end with 0.
TEST_F(Bridge, AProgramPastCaseTwinFoldersIsNamedAndNotRunInDosbox) {
  const std::optional<std::string> dosbox = OnPath("dosbox");
  ASSERT_TRUE(dosbox) << "dosbox is not installed";
  WriteFile(home_ / "bin" / "dosbox",
            "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" +
                (home_ / "dosbox-arguments").string() +
                "'\nexec timeout -k 5 60 " + *dosbox + " \"$@\"\n",
            fs::perms::owner_all);
  const fs::path drive = home_ / "drive";
  WriteFile(drive / "TG" / "NITEAUDT.COM", kMarkerProgram);
  WriteFile(drive / "tg" / "TGDOOR.COM", kMarkerProgram);
  WriteFile(commands_, "C: = " + drive.string() + "\n");
  PtyOptions options = this->options();
  options.standardInput = "/dev/null";
  for (const char* line : {"C:\\TG\\NITEAUDT.COM", "C:\\TG\\TGDOOR.COM"}) {
    SCOPED_TRACE(line);
    auto session = bridge({"-c", line}, options);
    const ExitStatus status = session->waitForExit();
    EXPECT_EQ(status.code, 127) << Describe(status);
    EXPECT_THAT(session->output(),
                HasSubstr(drive.string() + "/TG and " + drive.string() +
                          "/tg are all the one DOS name and DOSBox sees only "
                          "one of them"));
  }
  EXPECT_FALSE(fs::exists(drive / "OUT.TXT"));
  EXPECT_FALSE(fs::exists(home_ / "dosbox-arguments"));
}

// Without TDWARDEN_COMMANDS a missing file only means nothing is mapped;
// the message says where to write one.
TEST_F(Bridge, WithoutACommandsFileTellsWhereToWriteOne) {
  PtyOptions options = this->options();
  options.environment.push_back({"TDWARDEN_COMMANDS", std::nullopt});
  options.standardInput = "/dev/null";
  auto session = bridge({"-c", "C:\\TG\\TGNODE.EXE"}, options);
  EXPECT_EQ(session->waitForExit().code, 127);
  EXPECT_THAT(session->output(),
              HasSubstr("Map it to a Unix command in " + home_.string() +
                        "/.config/tdwarden/commands:"));
  EXPECT_THAT(session->output(),
              HasSubstr("(tdwarden-comspec --init writes that file.)"));

  // With no HOME the system's file is the one looked for, which --init
  // does not write.
  if (fs::exists("/etc/tdwarden/commands")) return;
  options.environment.push_back({"HOME", std::nullopt});
  session = bridge({"-c", "C:\\TG\\TGNODE.EXE"}, options);
  EXPECT_EQ(session->waitForExit().code, 127);
  EXPECT_THAT(session->output(),
              HasSubstr("Map it to a Unix command in /etc/tdwarden/commands:"));
  EXPECT_THAT(session->output(), Not(HasSubstr("--init")));
}

TEST_F(Bridge, WithoutALineStartsTheUsersShell) {
  WriteFile(
      home_ / "bin" / "own-shell",
      "#!/bin/sh\necho \"shell with $# arguments\" > '" + ran_.string() + "'\n",
      fs::perms::owner_all);
  PtyOptions options = this->options();
  options.environment.push_back(
      {"SHELL", (home_ / "bin" / "own-shell").string()});
  EXPECT_EQ(bridge({}, options)->waitForExit().code, 0);
  EXPECT_EQ(ran(), "shell with 0 arguments\n");

  // No SHELL: /bin/sh, taking commands from the terminal.
  options.environment.push_back({"SHELL", std::nullopt});
  auto session = bridge({}, options);
  session->send("echo $((6 * 7)); exit 4\r");
  const ExitStatus status = session->waitForExit();
  EXPECT_EQ(status.code, 4) << Describe(status);
  EXPECT_THAT(session->output(), HasSubstr("42"));
}

TEST_F(Bridge, InitNeverWritesOverAFile) {
  ASSERT_EQ(runBridge({"--init"}).code, 0);
  EXPECT_THAT(FileText(commands_), HasSubstr("\nC:\\TG\\TG.BAT =\n"));
  WriteFile(commands_, "C:\\TG\\TG.BAT = mine\n");
  auto again = bridge({"--init"}, options());
  EXPECT_EQ(again->waitForExit().code, 1);
  EXPECT_THAT(again->output(), HasSubstr("already there"));
  EXPECT_EQ(FileText(commands_), "C:\\TG\\TG.BAT = mine\n");

  auto help = bridge({"--help"}, options());
  EXPECT_EQ(help->waitForExit().code, 0);
  EXPECT_THAT(help->output(), HasSubstr("Usage: tdwarden-comspec [-c LINE]"));
  auto version = bridge({"--version"}, options());
  EXPECT_EQ(version->waitForExit().code, 0);
  EXPECT_THAT(version->output(), HasSubstr("tdwarden-comspec 1.0"));
  EXPECT_NE(runBridge({"-c"}).code, 0);
}

TEST_F(Bridge, VersionNamesTheSameBuildAsTheMenus) {
  auto version = bridge({"--version"}, options());
  ASSERT_EQ(version->waitForExit().code, 0);
  PtySession menu;
  menu.start(TDWARDEN_PATH, {"--version"});
  ASSERT_EQ(menu.waitForExit().code, 0);
  // The pty turns each line end into CR LF.
  const std::string menuOutput = menu.output();
  const std::size_t build = menuOutput.find("\r\nbuild 1.0");
  ASSERT_NE(build, std::string::npos) << menuOutput;
  EXPECT_EQ(version->output(),
            "tdwarden-comspec 1.0" + menuOutput.substr(build));
}

// What a person sees after a choice whose command fails: its own output and
// a line naming the DOS line, the command and how it ended, kept up until
// Enter instead of wiped by the menu's redraw.
TEST_F(Bridge, AFailedRunIsShownWithItsStatusUntilEnter) {
  writeScript("node2", "echo 'node 2 FAILED'\nexit 3\n");
  writeCommands({{"C:\\TG\\TGNODE.EXE", "node2"},
                 {"C:\\TG\\NITEAUDT.COM", "htop-not-here"},
                 {"C:\\TG\\TGSYSTEM.EXE", "htop-not-here --tree 2>&1"},
                 {"C:\\TG\\TGDOOR.COM", "kill -SEGV $$"},
                 {"C:\\TG\\TG.BAT", "true"}});
  struct Case {
    const char* choice;
    std::string shown;  // on the screen, from the command itself
    std::string line;   // the bridge's line
  };
  const Case cases[] = {
      {"2", "node 2 FAILED",
       "tdwarden-comspec: \"C:\\TG\\TGNODE.EXE\" ran \"node2\", which ended "
       "with status 3.\r\n"},
      // Started without a shell: the bridge says it is not there.
      {"3", "",
       "tdwarden-comspec: \"C:\\TG\\NITEAUDT.COM\" could not start "
       "\"htop-not-here\": No such file or directory (status 127).\r\n"},
      // Through the shell, which says so itself.
      {"4", "htop-not-here: not found",
       "tdwarden-comspec: \"C:\\TG\\TGSYSTEM.EXE\" ran \"htop-not-here "
       "--tree 2>&1\", which ended with status 127 (not found).\r\n"},
      {"5", "",
       "tdwarden-comspec: \"C:\\TG\\TGDOOR.COM\" ran \"kill -SEGV $$\", "
       "which was ended by signal SIGSEGV (Segmentation fault).\r\n"},
  };
  startMenu();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("choice ") + c.choice);
    session_->send(std::string(c.choice) + "\r");
    EXPECT_TRUE(session_->waitForOutput(c.line)) << session_->output();
    if (!c.shown.empty()) {
      EXPECT_TRUE(session_->waitForText(c.shown)) << screenText();
    }
    expectPauseThenMenu();
  }
  // A command that succeeds goes straight back to the menu.
  const std::size_t before = session_->output().size();
  session_->send("1\r");
  EXPECT_TRUE(session_->waitFor([&] {
    return session_->output().size() > before + 100 && menuShown();
  })) << screenText();
  EXPECT_THAT(session_->output().substr(before),
              Not(HasSubstr("tdwarden-comspec")));
  quit();
}

// With the menu's errors kept in a file, the note and the pause still come
// on the terminal the wait is on; before, the bridge waited there without a
// word.
TEST_F(Bridge, TheNoteIsOnTheTerminalWhenStandardErrorIsAFile) {
  writeScript("node2", "exit 3\n");
  WriteFile(commands_, "C:\\TG\\TGNODE.EXE = node2\n");
  const fs::path errors = home_ / "errors";
  PtyOptions options = this->options();
  options.standardError = errors.string();
  struct Case {
    const char* line;
    const char* note;
    int status;
  };
  for (const Case& c :
       {Case{"C:\\TG\\TGNODE.EXE",
             "\"C:\\TG\\TGNODE.EXE\" ran \"node2\", which ended with status 3.",
             3},
        Case{"C:\\TG\\TGDOOR.COM", "nothing runs \"C:\\TG\\TGDOOR.COM\".",
             127}}) {
    SCOPED_TRACE(c.line);
    auto session = bridge({"-c", c.line}, options);
    EXPECT_TRUE(session->waitForOutput("Press Enter to go back."))
        << session->output();
    EXPECT_THAT(session->output(), HasSubstr(c.note));
    session->send("\r");
    EXPECT_EQ(session->waitForExit().code, c.status);
  }
}

// Ctrl+C or Ctrl+\ is how a person leaves a program such as tail -f: the
// menu comes back at once, with no note and no pause.
TEST_F(Bridge, CtrlCOrCtrlBackslashEndsARunWithoutAPause) {
  const fs::path log = home_ / "runs.log";
  writeCommands({{"C:\\TG\\TGNODE.EXE", "sleep 60"},
                 {"C:\\TG\\NITEAUDT.COM", "sleep 61"}});
  PtyOptions options = this->options();
  options.environment.push_back({"TDWARDEN_LOG", log.string()});
  start("", kBridge, options);
  for (const auto& [choice, key] : {std::pair{"2", "\x03"}, {"3", "\x1c"}}) {
    SCOPED_TRACE(choice);
    session_->send(std::string(choice) + "\r");
    ASSERT_TRUE(session_->waitFor([&] {
      const std::optional<pid_t> child = bridgeChild();
      return child && ExeOf(*child).ends_with("/sleep");
    }));
    session_->send(key);
    EXPECT_TRUE(waitForMenu()) << screenText();
  }
  EXPECT_THAT(session_->output(), Not(HasSubstr("Press Enter")));
  EXPECT_THAT(session_->output(), Not(HasSubstr("tdwarden-comspec")));
  quit();
  const std::string logged = FileText(log.string());
  EXPECT_THAT(logged,
              HasSubstr("\tC:\\TG\\TGNODE.EXE\tsleep 60\tsignal SIGINT"));
  EXPECT_THAT(logged,
              HasSubstr("\tC:\\TG\\NITEAUDT.COM\tsleep 61\tsignal SIGQUIT"));
}

// menu, bridge, command: a Unix side that needs no shell is started by the
// bridge itself; one that needs a shell gets one.
TEST_F(Bridge, AUnixSideThatNeedsNoShellRunsWithoutOne) {
  writeCommands({{"C:\\TG\\TGNODE.EXE", "sleep 60"},
                 {"C:\\TG\\NITEAUDT.COM", "sleep 61 && true"}});
  startMenu();
  struct Case {
    const char* choice;
    std::string runs;
    bool shell;
  };
  const std::string shell = fs::canonical("/bin/sh").string();
  for (const Case& c : {Case{"2", "/sleep", false}, Case{"3", shell, true}}) {
    SCOPED_TRACE(c.choice);
    session_->send(std::string(c.choice) + "\r");
    std::optional<pid_t> bridge, child;
    ASSERT_TRUE(session_->waitFor([&] {
      bridge = ChildOf(session_->pid());
      child = bridgeChild();
      return child && !ExeOf(*child).ends_with("/tdwarden-comspec");
    }));
    EXPECT_EQ(ExeOf(*bridge), fs::canonical(kBridge).string());
    EXPECT_THAT(ExeOf(*child), ::testing::EndsWith(c.runs));
    // The shell's own child would outlive it.
    ASSERT_TRUE(session_->waitFor([&] { return !c.shell || ChildOf(*child); }));
    if (std::optional<pid_t> sleeper = ChildOf(*child)) kill(*sleeper, SIGKILL);
    kill(*child, SIGKILL);
    // Killed: a failure the bridge shows.
    EXPECT_TRUE(session_->waitForOutput("which was ended by signal SIGKILL"))
        << screenText();
    expectPauseThenMenu();
  }
  quit();
}

// What the child did to the terminal (raw mode, non-blocking handles, a
// process group of its own in the foreground) is undone before the bridge
// reads Enter; and the child got Ctrl+C and Ctrl+\ at their defaults while
// the bridge ignored them.
TEST_F(Bridge, TheTerminalIsTakenBackBeforeThePause) {
  const fs::path childLog = home_ / "child.log";
  WriteFile(commands_, "C:\\TG\\TG.BAT = " + e2e::kInterpreter + "\n");
  PtyOptions options = this->options();
  options.environment.push_back({"TEST_INTERPRETER_LOG", childLog.string()});
  options.environment.push_back(
      {"TEST_INTERPRETER_SCRIPT",
       "signal-report; raw; nonblock; steal-foreground; exit 1"});
  auto session = bridge({"-c", "C:\\TG\\TG.BAT"}, options);
  const termios found = session->terminalSettings();
  ASSERT_TRUE(session->waitForText("Press Enter to go back."))
      << session->output();
  ASSERT_TRUE(
      session->waitFor([&] { return e2e::WaitingForInput(session->pid()); }));
  EXPECT_EQ(session->foregroundGroup(), getpgid(session->pid()));
  EXPECT_TRUE(e2e::SameSettings(session->terminalSettings(), found));
  session->send("\r");
  const ExitStatus status = session->waitForExit();
  EXPECT_TRUE(status.exited) << Describe(status);
  EXPECT_EQ(status.code, 1);
  EXPECT_THAT(FileText(childLog.string()),
              HasSubstr("SIGINT not-ignored not-blocked\n"
                        "SIGQUIT not-ignored not-blocked\n"));
  EXPECT_THAT(FileText(childLog.string()), Not(HasSubstr("steal failed")));
}

// SIGTERM or SIGHUP sent to the bridge while its child runs is passed on;
// the bridge then ends by it, with no pause.
TEST_F(Bridge, ASignalToTheBridgeIsPassedOnToWhatItRuns) {
  const fs::path childLog = home_ / "child.log";
  WriteFile(commands_, "C:\\TG\\TG.BAT = " + e2e::kInterpreter + "\n");
  for (auto [signal, name] : {std::pair{SIGTERM, "TERM"}, {SIGHUP, "HUP"}}) {
    SCOPED_TRACE(name);
    fs::remove(childLog);
    PtyOptions options = this->options();
    options.environment.push_back({"TEST_INTERPRETER_LOG", childLog.string()});
    options.environment.push_back(
        {"TEST_INTERPRETER_SCRIPT", std::string("catch ") + name + "; exit 4"});
    auto session = bridge({"-c", "C:\\TG\\TG.BAT"}, options);
    ASSERT_TRUE(session->waitFor([&] {
      return FileText(childLog.string()).find("ready") != std::string::npos;
    }));
    session->signal(signal);
    const ExitStatus status = session->waitForExit();
    EXPECT_TRUE(status.signalled) << Describe(status);
    EXPECT_EQ(status.signal, signal);
    EXPECT_FALSE(status.coreDumped);
    EXPECT_THAT(FileText(childLog.string()),
                HasSubstr(std::string("got SIG") + name));
    EXPECT_THAT(session->output(), Not(HasSubstr("Press Enter")));
  }
}

// One line per run, in a file made for the user alone.
TEST_F(Bridge, TheLogHasALineForEachRun) {
  const fs::path log = home_ / "logs" / "runs.log";
  fs::create_directories(log.parent_path());
  writeCommands({{"C:\\TG\\TG.BAT", "true"}, {"C:\\TG\\TGNODE.EXE", "exit 3"}});
  PtyOptions options = this->options();
  options.environment.push_back({"TDWARDEN_LOG", log.string()});
  start("", kBridge, options);
  session_->send("1\r");
  EXPECT_TRUE(session_->waitFor(
      [&] { return FileText(log.string()).find('\n') != std::string::npos; }));
  EXPECT_TRUE(waitForMenu()) << screenText();
  session_->send("2\r");
  expectPauseThenMenu();
  quit();
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(FileText(log.string()));
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, '\t');)
      fields.push_back(field);
    lines.push_back(fields);
  }
  ASSERT_EQ(lines.size(), 2u) << FileText(log.string());
  for (const auto& fields : lines) {
    ASSERT_EQ(fields.size(), 5u);
    EXPECT_THAT(fields[0],
                ::testing::MatchesRegex(
                    "[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:]{8}[-+][0-9]{4}"));
    EXPECT_THAT(fields[4], ::testing::MatchesRegex("[0-9]+\\.[0-9]{3} s"));
  }
  EXPECT_EQ(lines[0][1], "C:\\TG\\TG.BAT");
  EXPECT_EQ(lines[0][2], "true");
  EXPECT_EQ(lines[0][3], "status 0");
  EXPECT_EQ(lines[1][1], "C:\\TG\\TGNODE.EXE");
  EXPECT_EQ(lines[1][2], "exit 3");
  EXPECT_EQ(lines[1][3], "status 3");
  EXPECT_EQ(fs::status(log).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  // A symbolic link is never followed: the run goes ahead, and the note
  // why nothing was logged stays up until Enter.
  const fs::path elsewhere = home_ / "elsewhere";
  WriteFile(elsewhere, "");
  fs::remove(log);
  fs::create_symlink(elsewhere, log);
  options.standardInput = std::nullopt;
  auto session = bridge({"-c", "C:\\TG\\TG.BAT"}, options);
  ASSERT_TRUE(session->waitForText("Press Enter to go back."))
      << session->output();
  EXPECT_THAT(session->output(),
              HasSubstr("cannot write the log " + log.string() +
                        ": it is a symbolic link"));
  session->send("\r");
  EXPECT_EQ(session->waitForExit().code, 0);
  EXPECT_EQ(FileText(elsewhere.string()), "");
}

// With no display a DOS line's program is not started into the terminal:
// one line says why and what to do instead, and waits for Enter.
TEST_F(Bridge, ADosLineWithoutADisplaySaysSoAndWaits) {
  WriteFile(home_ / "bin" / "dosbox",
            "#!/bin/sh\necho started > '" + ran_.string() + "'\n",
            fs::perms::owner_all);
  WriteFile(home_ / "drive" / "TG" / "NITEAUDT.COM", kMarkerProgram);
  writeCommands({{"C:\\TG\\TG.BAT", "true"}},
                "C: = " + (home_ / "drive").string() + "\n");
  PtyOptions options = this->options();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
    options.environment.push_back({name, std::nullopt});
  const std::string says =
      "tdwarden-comspec: \"C:\\TG\\NITEAUDT.COM\" is a DOS program on drive "
      "C:, which needs a display here (DISPLAY, WAYLAND_DISPLAY or "
      "SDL_VIDEODRIVER); to run something else, map the line in " +
      commands_.string() + " as \"C:\\TG\\NITEAUDT.COM = your command\".\r\n";
  start("", kBridge, options);
  session_->send("3\r");
  EXPECT_TRUE(session_->waitForOutput(says)) << session_->output();
  expectPauseThenMenu();
  quit();
  EXPECT_EQ(ran(), "");

  options.standardInput = "/dev/null";
  auto alone = bridge({"-c", "C:\\TG\\NITEAUDT.COM"}, options);
  EXPECT_EQ(alone->waitForExit().code, 127);
  EXPECT_THAT(alone->output(), HasSubstr("needs a display here"));
  EXPECT_EQ(ran(), "");
}

// [pause] for every line and for one, DOSBox's key wait as it says, and
// the log that [log] names, relative to the commands file.
TEST_F(Bridge, ThePauseSettingChoosesWhenTheBridgeWaits) {
  const fs::path arguments = home_ / "dosbox-arguments";
  WriteFile(
      home_ / "bin" / "dosbox",
      "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + arguments.string() + "'\n",
      fs::perms::owner_all);
  WriteFile(home_ / "drive" / "TG" / "NITEAUDT.COM", kMarkerProgram);
  WriteFile(home_ / "drive" / "TG" / "TGSYSTEM.EXE", kMarkerProgram);
  writeCommands({{"C:\\TG\\TG.BAT", "true"}, {"C:\\TG\\TGNODE.EXE", "exit 3"}},
                "C: = " + (home_ / "drive").string() +
                    "\n[pause] = always\n"
                    "[pause] C:\\TG\\TGNODE.EXE = never\n"
                    "[pause] C:\\TG\\TGSYSTEM.EXE = never\n"
                    "[log] = runs.log\n");
  startMenu();
  // Always: even a run that succeeds is shown until Enter.
  session_->send("1\r");
  EXPECT_TRUE(session_->waitForOutput(
      "tdwarden-comspec: \"C:\\TG\\TG.BAT\" ran \"true\", which ended with "
      "status 0.\r\n"));
  expectPauseThenMenu();
  // Never: a failure goes straight back to the menu.
  const std::size_t before = session_->output().size();
  session_->send("2\r");
  EXPECT_TRUE(session_->waitFor([&] {
    return FileText((home_ / "config" / "runs.log").string()).find("exit 3") !=
           std::string::npos;
  }));
  EXPECT_TRUE(waitForMenu()) << screenText();

  // In DOSBox the key wait follows the line's own setting, and is DOSBox's:
  // the terminal does not wait again after it.
  session_->send("3\r");
  EXPECT_TRUE(session_->waitFor([&] {
    return FileText(arguments.string()).find("NITEAUDT") != std::string::npos;
  }));
  EXPECT_TRUE(waitForMenu()) << screenText();
  session_->send("4\r");
  EXPECT_TRUE(session_->waitFor([&] {
    return FileText(arguments.string()).find("TGSYSTEM") != std::string::npos;
  }));
  EXPECT_TRUE(waitForMenu()) << screenText();
  EXPECT_THAT(session_->output().substr(before), Not(HasSubstr("Press Enter")));
  quit();
  const std::string given = FileText(arguments.string());
  EXPECT_THAT(given,
              HasSubstr("\n-c\nC:\\TG\\NITEAUDT.COM\n-c\nPAUSE\n-c\nEXIT\n"));
  EXPECT_THAT(given, HasSubstr("\n-c\nC:\\TG\\TGSYSTEM.EXE\n-c\nEXIT\n"));
  std::istringstream log(FileText((home_ / "config" / "runs.log").string()));
  std::vector<std::string> lines;
  for (std::string line; std::getline(log, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_THAT(lines[0], HasSubstr("\tC:\\TG\\TG.BAT\ttrue\tstatus 0\t"));
  EXPECT_THAT(lines[3],
              HasSubstr("\tC:\\TG\\TGSYSTEM.EXE\tdosbox " +
                        (home_ / "drive" / "TG" / "TGSYSTEM.EXE").string() +
                        "\tstatus 0\t"));
}

// With no pause and no log there is nothing for the bridge to do after the
// run: the command takes the bridge's place, the shell only where needed.
TEST_F(Bridge, ALineWithNoPauseAndNoLogRunsInTheBridgesPlace) {
  writeCommands({{"C:\\TG\\TGNODE.EXE", "sleep 60"},
                 {"C:\\TG\\NITEAUDT.COM", "sleep 61 && true"}},
                "[pause] = never\n");
  startMenu();
  const std::string shell = fs::canonical("/bin/sh").string();
  for (const auto& [choice, runs] :
       {std::pair<std::string, std::string>{"2", "/sleep"}, {"3", shell}}) {
    SCOPED_TRACE(choice);
    session_->send(choice + "\r");
    std::optional<pid_t> child;
    ASSERT_TRUE(session_->waitFor([&] {
      // Forked by the menu, then the bridge, then what it runs.
      child = ChildOf(session_->pid());
      return child && !ExeOf(*child).ends_with("/tdwarden") &&
             !ExeOf(*child).ends_with("/tdwarden-comspec");
    }));
    EXPECT_THAT(ExeOf(*child), ::testing::EndsWith(runs));
    if (runs == shell) {
      ASSERT_TRUE(session_->waitFor([&] { return bool(ChildOf(*child)); }));
      kill(*ChildOf(*child), SIGKILL);
    }
    kill(*child, SIGKILL);
    EXPECT_TRUE(waitForMenu()) << screenText();
  }
  EXPECT_THAT(session_->output(), Not(HasSubstr("Press Enter")));
  quit();
}

}  // namespace
