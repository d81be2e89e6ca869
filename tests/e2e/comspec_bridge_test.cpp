// The interpreter bridge, build/tdwarden-comspec, as the menu's COMSPEC: a
// commands file written by --init and filled in, every choice run through
// it, a DOS program on a mapped drive run in DOSBox (headless), and the
// message of a line nothing runs, kept until Enter.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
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

class Bridge : public ChoicesTest {
 protected:
  Bridge() {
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
                (home_ / "dosbox-arguments").string() + "'\nexec timeout -k 5 60 " +
                *dosbox + " \"$@\"\n",
            fs::perms::owner_all);
  // The folder as a drive: named relative to the commands file, its names
  // in lower case.
  WriteFile(home_ / "config" / "drive c" / "tg" / "niteaudt.com",
            kMarkerProgram);
  // A batch file too: DOSBox must close after it as after a program.
  WriteFile(home_ / "config" / "drive c" / "tg" / "tg.bat",
            "@ECHO OFF\r\nC:\\TG\\NITEAUDT.COM\r\nREN OUT.TXT BATCH.TXT\r\n");
  writeCommands({{"C:\\TG\\TGNODE.EXE", "true"}}, "C: = drive c\n");
  startMenu();
  session_->send("3\r");
  const fs::path out = home_ / "config" / "drive c" / "OUT.TXT";
  EXPECT_TRUE(session_->waitFor([&] { return FileText(out) == "MARKER"; },
                                std::chrono::seconds(60)));
  EXPECT_TRUE(waitForMenu()) << screenText();
  EXPECT_EQ(FileText((home_ / "dosbox-arguments").string()),
            "-c\nMOUNT C \"" + (home_ / "config" / "drive c").string() +
                "\"\n-c\nC:\n-c\nC:\\TG\\NITEAUDT.COM\n-c\nEXIT\n");
  session_->send("1\r");
  const fs::path renamed = home_ / "config" / "drive c" / "BATCH.TXT";
  EXPECT_TRUE(session_->waitFor([&] { return FileText(renamed) == "MARKER"; },
                                std::chrono::seconds(60)));
  EXPECT_TRUE(waitForMenu()) << screenText();
  quit();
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
      {"mapped", "c:\\tg\\tg.bat = exit 3\n", "  C:\\TG\\TG.BAT ", true, {}, 3},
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
       {file + ":2: expected"},
       2},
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
    if (c.stdinIsTerminal && c.status != 3) {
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
  EXPECT_EQ(version->output(), "tdwarden-comspec 1.0" + menuOutput.substr(build));
}

}  // namespace
