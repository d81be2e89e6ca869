// The answer line's keys as tmux sends them: the built program runs in a
// pane of a private tmux server, keys go in by tmux's own key names
// (send-keys), and the screen comes back from capture-pane. So what is
// checked is what a real terminal sends, not the bytes our decoder's table
// expects. COMSPEC points at the stand-in interpreter, whose log tells which
// choice the answer ran; the pane's output is piped to a file, where the
// bells are counted.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/program_session.h"

extern char** environ;

namespace {

using namespace e2e;
using Clock = std::chrono::steady_clock;

constexpr auto kTimeout = std::chrono::seconds(5);
const std::string kShownPrompt = std::string(kPrompt) + "? ";
constexpr int kEchoColumn = 39;  // the first column behind "? " on row 18

// The client's environment: a UTF-8 locale, so that capture-pane gives the
// PC's symbols as they are, and no TMUX, so that a test run from inside
// tmux still talks to its own server.
std::vector<std::string> ClientEnvironment() {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text = *entry;
    if (text.starts_with("TMUX=") || text.starts_with("LANG=") ||
        text.starts_with("LC_ALL=") || text.starts_with("LC_CTYPE="))
      continue;
    entries.emplace_back(text);
  }
  entries.push_back("LANG=C.UTF-8");
  return entries;
}

struct Run {
  int status = -1;
  std::string out;
};

// Runs tmux with `arguments` and gives its exit status and standard output.
Run RunTmux(const std::vector<std::string>& arguments) {
  std::vector<std::string> environment = ClientEnvironment();
  std::vector<char*> argv{const_cast<char*>("tmux")};
  for (const std::string& a : arguments)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);

  // Its output goes to a file, not a pipe: the server that the first
  // command starts keeps the client's standard output open for its life.
  char outName[] = "/tmp/tdwarden-tmux-out-XXXXXX";
  const int out = mkstemp(outName);
  if (out < 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out, 1);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  const int spawned =
      posix_spawnp(&pid, "tmux", &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out);
  Run run;
  if (spawned == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  run.out = FileText(outName);
  unlink(outName);
  return run;
}

bool TmuxAvailable() { return RunTmux({"-V"}).status == 0; }

// The program alone in a pane of a tmux server of its own, 80x25, with the
// given default-terminal (the TERM the program sees). A shell in the pane
// runs it, writes its exit code to a file and then stays, so that the
// program's last screen can still be read.
class TmuxPane {
 public:
  explicit TmuxPane(const std::string& term) {
    // A fresh directory of its own for the server's socket and files: a
    // name made of the process id alone could meet a server that another
    // run left behind once the id comes round again.
    std::string dir = ::testing::TempDir() + "tdwarden-keys-XXXXXX";
    if (mkdtemp(dir.data()) == nullptr) return;
    dir_ = dir;
    socket_ = dir_ + "/socket";
    log_ = dir_ + "/interpreter.log";
    pipe_ = dir_ + "/pane.out";
    exitCode_ = dir_ + "/exit";
    // escape-time only matters for keys tmux reads from a terminal; it is
    // set anyway, so that nothing of tmux's own timing depends on defaults.
    started_ = tmux({"-f",
                     "/dev/null",
                     "start-server",
                     ";",  //
                     "set",
                     "-s",
                     "escape-time",
                     "0",
                     ";",  //
                     "set",
                     "-g",
                     "default-terminal",
                     term,
                     ";",  //
                     "new-session",
                     "-d",
                     "-s",
                     "tw",
                     "-x",
                     "80",
                     "-y",
                     "25",
                     "-e",
                     "COMSPEC=" + kInterpreter,  //
                     "-e",
                     "TEST_INTERPRETER_LOG=" + log_,  //
                     "-e",
                     "TEST_INTERPRETER_SCRIPT=",  //
                     "-e",
                     "LANG=C.UTF-8",
                     "-e",
                     "COLORTERM=",  //
                     "/bin/sh",
                     "-c",
                     "\"$0\"; echo $? > \"$1\"; exec sleep 3600",
                     TDWARDEN_PATH,
                     exitCode_,
                     ";",  //
                     "pipe-pane",
                     "-o",
                     "-t",
                     "tw",
                     "cat >> '" + pipe_ + "'"})
                   .status == 0;
  }
  ~TmuxPane() {
    if (dir_.empty()) return;
    tmux({"kill-server"});
    // kill-server leaves the socket behind.
    for (const std::string* file : {&socket_, &log_, &pipe_, &exitCode_})
      unlink(file->c_str());
    rmdir(dir_.c_str());
  }
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  bool started() const { return started_; }

  // The window's new size, as a client of another size would give it.
  bool resize(int columns, int rows) const {
    return tmux({"resize-window", "-t", "tw", "-x", std::to_string(columns),
                 "-y", std::to_string(rows)})
               .status == 0;
  }

  // Sends the keys by tmux's key names, all in one send-keys.
  void keys(const std::vector<std::string>& names) const {
    std::vector<std::string> arguments{"send-keys", "-t", "tw"};
    arguments.insert(arguments.end(), names.begin(), names.end());
    EXPECT_EQ(tmux(arguments).status, 0) << "tmux refused a key name";
  }

  // Row 1 to 25 as capture-pane shows it, trailing blanks dropped.
  std::string row(int number) const {
    std::istringstream rows(tmux({"capture-pane", "-p", "-t", "tw"}).out);
    std::string line;
    for (int n = 1; n <= number && std::getline(rows, line); ++n) {
    }
    return line;
  }
  std::string screen() const {
    return tmux({"capture-pane", "-p", "-t", "tw"}).out;
  }
  // The cursor, counted from 1 like the program's screen positions.
  std::pair<int, int> cursor() const {
    std::istringstream in(display("#{cursor_y} #{cursor_x}"));
    int row = -1, column = -1;
    in >> row >> column;
    return {row + 1, column + 1};
  }
  std::string display(const std::string& format) const {
    std::string out = tmux({"display-message", "-p", "-t", "tw", format}).out;
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  // The program's exit code once it has ended.
  std::optional<int> exitCode() const {
    const std::string text = FileText(exitCode_);
    if (text.empty() || text.back() != '\n') return std::nullopt;
    return std::atoi(text.c_str());
  }
  // The program, the only child of the pane's shell.
  pid_t programPid() const {
    const std::string shell = display("#{pane_pid}");
    std::istringstream children(
        FileText("/proc/" + shell + "/task/" + shell + "/children"));
    pid_t pid = -1;
    children >> pid;
    return pid;
  }

  // Everything the program wrote since the pipe was opened.
  std::string output() const { return FileText(pipe_); }
  int bells() const {
    const std::string out = output();
    return static_cast<int>(std::count(out.begin(), out.end(), '\a'));
  }
  std::vector<std::string> log() const {
    std::istringstream in(FileText(log_));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  bool waitFor(const std::function<bool()>& condition) const {
    const auto end = Clock::now() + kTimeout;
    while (!condition()) {
      if (Clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

  // The menu is drawn and the reader waits behind "? " on row 18.
  bool waitForMenu() const {
    return waitFor([&] {
      return row(18) == kShownPrompt.substr(0, kShownPrompt.size() - 1) &&
             cursor() == std::pair{18, kEchoColumn};
    });
  }

 private:
  Run tmux(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), {"-u", "-S", socket_});
    return RunTmux(arguments);
  }

  std::string dir_, socket_, log_, pipe_, exitCode_;
  bool started_ = false;
};

const char* const kTerms[] = {"tmux-256color", "screen"};

// Starts the program in a pane and waits for the menu's question.
class PaneUser {
 protected:
  bool startAtTheMenu(const char* term) {
    pane_ = std::make_unique<TmuxPane>(term);
    EXPECT_TRUE(pane_->started());
    const bool waiting = pane_->started() && pane_->waitForMenu();
    EXPECT_TRUE(waiting) << pane_->screen();
    return waiting;
  }
  TmuxPane& pane() { return *pane_; }

  // The line behind "? " on row 18 and the cursor on it.
  bool waitForLine(const std::string& shown, int column) {
    std::string row = kShownPrompt + shown;
    row.erase(row.find_last_not_of(' ') + 1);
    return pane().waitFor([&] {
      return pane().row(18) == row && pane().cursor() == std::pair{18, column};
    });
  }

  // The choice the answer ran, once the stand-in interpreter has logged it.
  std::string commandLineRun() {
    if (!pane().waitFor([&] { return pane().log().size() >= 4; })) return {};
    return pane().log()[3];
  }

  std::unique_ptr<TmuxPane> pane_;
};

// --- the key table, key by key
// ------------------------------------------------

const char* const kTgBat = "C:\\TG\\TG.BAT";  // choice 1, and a wrong answer
const char* const kTgNode = "C:\\TG\\TGNODE.EXE";
const char* const kNightAudit = "C:\\TG\\NITEAUDT.COM";
const char* const kTgSystem = "C:\\TG\\TGSYSTEM.EXE";
const char* const kTgDoor = "C:\\TG\\TGDOOR.COM";
const char* const kMakeMenus = "C:\\TG\\MKTGMENU.EXE";

struct KeyCase {
  const char* name;
  std::vector<std::string> keys;  // tmux key names
  std::string shown;              // row 18 behind "? ", trailing blanks cut
  int column;                     // the cursor's column on row 18
  int bells;                      // bells the keys sound
  const char* runs;               // the command line the answer runs
  const char* enter = "Enter";    // the key that ends the line
};

std::ostream& operator<<(std::ostream& out, const KeyCase& c) {
  return out << c.name;
}

// Each case is built so that a key that does something else than the table
// says leaves another line, cursor or answer: a wrong answer runs choice 1.
const KeyCase kKeyCases[] = {
    // Enter and the keys that end the line as it does.
    {"EnterEndsTheLine", {"2"}, "2", 40, 0, kTgNode},
    {"CtrlMEndsTheLine", {"2"}, "2", 40, 0, kTgNode, "C-m"},
    // tmux sends LF for the keypad's Enter; Ctrl+J sends the same byte.
    {"KeypadEnterEndsTheLine", {"KP3"}, "3", 40, 0, kNightAudit, "KPEnter"},
    {"CtrlJEndsTheLineAsKeypadEnter", {"3"}, "3", 40, 0, kNightAudit, "C-j"},
    {"EnterFromTheMiddleTakesTheWholeLine",
     {"x", "4", "Home"},
     "x4",
     39,
     0,
     kTgBat},
    // Backspace and Del.
    {"BackspaceDeletesLeft", {"2", "x", "BSpace"}, "2", 40, 0, kTgNode},
    {"CtrlHDeletesLeft", {"2", "x", "C-h"}, "2", 40, 0, kTgNode},
    {"BackspaceAtTheStartDeletesUnderTheCursor",
     {"x", "3", "Home", "BSpace"},
     "3",
     39,
     0,
     kNightAudit},
    {"BackspaceOnAnEmptyLineDoesNothing",
     {"BSpace", "4"},
     "4",
     40,
     0,
     kTgSystem},
    {"DelDeletesUnderTheCursor",
     {"x", "4", "Home", "DC"},
     "4",
     39,
     0,
     kTgSystem},
    {"DelAtTheEndDoesNothing", {"4", "DC"}, "4", 40, 0, kTgSystem},
    // Cursor movement, each key and its Ctrl twin.
    {"LeftThenOverwrite", {"9", "Left", "3"}, "3", 40, 0, kNightAudit},
    {"CtrlBracketIsLeft", {"9", "C-]", "3"}, "3", 40, 0, kNightAudit},
    {"LeftAtTheStartDoesNothing", {"Left", "3"}, "3", 40, 0, kNightAudit},
    {"RightMovesOverACharacter",
     {"x", "5", "Home", "Right", "BSpace"},
     "5",
     39,
     0,
     kTgDoor},
    {"RightAtTheEndPutsInABlank", {"Right", "5"}, " 5", 41, 0, kTgDoor},
    {"CtrlBackslashIsRight", {"C-\\", "5"}, " 5", 41, 0, kTgDoor},
    {"HomeGoesToTheStart", {"x", "4", "Home", "DC"}, "4", 39, 0, kTgSystem},
    {"CtrlKIsHome", {"x", "5", "C-k", "DC"}, "5", 39, 0, kTgDoor},
    {"EndGoesToTheEnd",
     {"5", "x", "Home", "End", "BSpace"},
     "5",
     40,
     0,
     kTgDoor},
    {"CtrlNIsEnd", {"5", "x", "Home", "C-n", "BSpace"}, "5", 40, 0, kTgDoor},
    {"CtrlLeftGoesBackByWords",
     {"x", "Space", "2", "C-Left", "C-Left", "DC"},
     " 2",
     39,
     0,
     kTgNode},
    {"CtrlBIsCtrlLeft",
     {"x", "Space", "2", "C-b", "C-b", "DC"},
     " 2",
     39,
     0,
     kTgNode},
    {"CtrlRightGoesToTheNextWord",
     {"4", "Space", "x", "Home", "C-Right", "DC"},
     "4",
     41,
     0,
     kTgSystem},
    {"CtrlFIsCtrlRight",
     {"4", "Space", "x", "Home", "C-f", "DC"},
     "4",
     41,
     0,
     kTgSystem},
    // Deleting to the end and the whole line.
    {"CtrlEndDeletesToTheEnd",
     {"7", "x", "y", "Left", "Left", "C-End"},
     "7",
     40,
     0,
     kMakeMenus},
    {"CtrlEIsCtrlEnd",
     {"7", "x", "y", "Left", "Left", "C-e"},
     "7",
     40,
     0,
     kMakeMenus},
    {"CtrlUDeletesTheLine",
     {"1", "2", "Left", "C-u", "3"},
     "3",
     40,
     0,
     kNightAudit},
    // Insert mode.
    {"InsInserts", {"7", "Home", "IC", "Space"}, " 7", 40, 0, kMakeMenus},
    {"CtrlRIsIns", {"7", "Home", "C-r", "Space"}, " 7", 40, 0, kMakeMenus},
    {"InsTwiceIsOverwriteAgain",
     {"x", "7", "Home", "IC", "IC", "Space"},
     " 7",
     40,
     0,
     kMakeMenus},
    {"LeftEndsInsertMode",
     {"9", "Home", "IC", "Left", "3"},
     "3",
     40,
     0,
     kNightAudit},
    {"BackspaceKeepsInsertMode",
     {"x", "7", "Home", "IC", "BSpace", "Space"},
     " 7",
     40,
     0,
     kMakeMenus},
    {"DelKeepsInsertMode",
     {"x", "7", "Home", "IC", "DC", "Space"},
     " 7",
     40,
     0,
     kMakeMenus},
    {"TabKeepsInsertMode",
     {"7", "Home", "IC", "Tab"},
     "        7",
     47,
     0,
     kMakeMenus},
    // Tab: blanks up to the next multiple of eight.
    {"TabFromTheStartPutsInEight",
     {"Tab", "3"},
     "        3",
     48,
     0,
     kNightAudit},
    {"CtrlIIsTab", {"C-i", "3"}, "        3", 48, 0, kNightAudit},
    {"TabFromThreePutsInFive",
     {"x", "y", "z", "Tab", "4", "Home", "DC", "DC", "DC"},
     "     4",
     39,
     0,
     kTgSystem},
    // Refused keys: the bell, and the line and mode as they were.
    {"UpIsRefused", {"3", "Up"}, "3", 40, 1, kNightAudit},
    {"DownIsRefused", {"3", "Down"}, "3", 40, 1, kNightAudit},
    {"PageKeysAreRefused", {"3", "PPage", "NPage"}, "3", 40, 2, kNightAudit},
    {"CtrlHomeAndCtrlPageKeysAreRefused",
     {"3", "C-Home", "C-PPage", "C-NPage"},
     "3",
     40,
     3,
     kNightAudit},
    {"ShiftTabIsRefused", {"3", "BTab"}, "3", 40, 1, kNightAudit},
    {"CtrlTwoCtrlGCtrlLAreRefused",
     {"3", "C-2", "C-g", "C-l"},
     "3",
     40,
     3,
     kNightAudit},
    {"CtrlSixAndCtrlMinusAreRefused",
     {"3", "C-^", "C-_"},
     "3",
     40,
     2,
     kNightAudit},
    {"AltLetterAndDigitAreRefused",
     {"3", "M-a", "M-Z", "M-1"},
     "3",
     40,
     3,
     kNightAudit},
    {"AltMinusAndAltEqualsAreRefused",
     {"3", "M--", "M-="},
     "3",
     40,
     2,
     kNightAudit},
    {"ModifiedFunctionKeysAreRefused",
     {"3", "S-F1", "C-F5", "M-F12"},
     "3",
     40,
     3,
     kNightAudit},
    {"RefusedKeyKeepsInsertMode",
     {"7", "Home", "IC", "Up", "Space"},
     " 7",
     40,
     1,
     kMakeMenus},
    // Ignored keys: nothing at all.
    {"FunctionKeysAloneAreIgnored",
     {"3", "F1", "F4", "F5", "F12"},
     "3",
     40,
     0,
     kNightAudit},
    {"CtrlArrowsUpDownCtrlInsCtrlDelAreIgnored",
     {"3", "C-Up", "C-Down", "C-IC", "C-DC"},
     "3",
     40,
     0,
     kNightAudit},
    {"AltBackspaceAltEnterAltPunctuationAreIgnored",
     {"3", "M-BSpace", "M-Enter", "M-."},
     "3",
     40,
     0,
     kNightAudit},
    // Characters: the keypad's digits, the control characters kept in the
    // line (shown as the PC's symbols), a character beyond ASCII.
    {"KeypadDigitsAreDigits", {"KP4"}, "4", 40, 0, kTgSystem},
    {"ControlCharactersGoIntoTheLine",
     {"C-a", "C-d", "C-o", "C-p", "C-q", "C-s", "C-v", "C-w", "C-x", "C-y",
      "C-z"},
     "☺♦☼►◄‼▬↨↑↓→",
     50,
     0,
     kTgBat},
    {"LatinLetterIsItsPcCharacter", {"é", "ü"}, "éü", 41, 0, kTgBat},
};

std::string TermName(const char* term) {
  std::string name = term;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

class TmuxKeyTable
    : public PaneUser,
      public ::testing::TestWithParam<std::tuple<const char*, KeyCase>> {};

TEST_P(TmuxKeyTable, KeyDoesWhatTheTableSays) {
  const auto& [term, c] = GetParam();
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  ASSERT_TRUE(startAtTheMenu(term));
  pane().keys(c.keys);
  ASSERT_TRUE(waitForLine(c.shown, c.column))
      << pane().screen() << "cursor at " << pane().cursor().second;
  // A bell still on its way is waited for; the count is taken again after
  // Enter, by when every earlier key has been acted on.
  EXPECT_TRUE(pane().waitFor([&] { return pane().bells() >= c.bells; }));
  pane().keys({c.enter});
  EXPECT_EQ(commandLineRun(), c.runs) << pane().screen();
  ASSERT_TRUE(pane().waitFor(
      [&] { return pane().output().find("Executing") != std::string::npos; }));
  EXPECT_EQ(pane().bells(), c.bells);
}

INSTANTIATE_TEST_SUITE_P(Keys, TmuxKeyTable,
                         ::testing::Combine(::testing::ValuesIn(kTerms),
                                            ::testing::ValuesIn(kKeyCases)),
                         [](const auto& info) {
                           return std::string(std::get<1>(info.param).name) +
                                  "_" + TermName(std::get<0>(info.param));
                         });

// --- keys that need a test of their own --------------------------------------

class TmuxKeys : public PaneUser, public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    ASSERT_TRUE(startAtTheMenu(GetParam()));
  }
};

// The Esc goes alone: a key behind it within the decoder's pause would make
// Alt with that key, so the next key waits until the line is gone.
TEST_P(TmuxKeys, EscapeErasesTheLine) {
  pane().keys({"1", "2", "Left"});
  ASSERT_TRUE(waitForLine("12", 40)) << pane().screen();
  pane().keys({"Escape"});
  ASSERT_TRUE(pane().waitForMenu()) << pane().screen();
  pane().keys({"3", "Enter"});
  EXPECT_EQ(commandLineRun(), kNightAudit);
  EXPECT_EQ(pane().bells(), 0);
}

TEST_P(TmuxKeys, CtrlTShowsTheFunctionKeyLineFromTheNextMenuOn) {
  pane().keys({"C-t", "3", "BSpace"});
  ASSERT_TRUE(waitForLine("", kEchoColumn));
  EXPECT_EQ(pane().row(25), "") << "nothing is drawn at once";
  pane().keys({"Enter"});
  ASSERT_TRUE(pane().waitFor([&] {
    return pane().row(25) == FunctionKeyLine() && pane().waitForMenu();
  })) << pane().screen();
  pane().keys({"C-t", "Enter"});
  ASSERT_TRUE(pane().waitFor([&] {
    return pane().row(25).empty() && pane().waitForMenu();
  })) << pane().screen();
  EXPECT_TRUE(pane().log().empty()) << "no choice ran";
}

// "*Break*" comes behind the whole line, wherever the cursor stood; the key
// prompt follows, and one key ends the program.
TEST_P(TmuxKeys, CtrlCBreaksBehindTheTypedLine) {
  pane().keys({"1", "2", "Home"});
  ASSERT_TRUE(waitForLine("12", kEchoColumn));
  pane().keys({"C-c"});
  ASSERT_TRUE(pane().waitFor([&] {
    return pane().row(19) == "Hit any key to return to system" &&
           WaitingForInput(pane().programPid());
  })) << pane().screen();
  EXPECT_EQ(pane().row(18), kShownPrompt + "12*Break*") << pane().screen();
  pane().keys({"Space"});
  ASSERT_TRUE(pane().waitFor([&] { return pane().exitCode().has_value(); }))
      << pane().screen();
  EXPECT_EQ(pane().exitCode(), 0);
  EXPECT_TRUE(pane().log().empty()) << "no choice ran";
}

TEST_P(TmuxKeys, EightOnTheKeypadEndsWithTheFarewellScreen) {
  pane().keys({"KP8", "KPEnter"});
  ASSERT_TRUE(pane().waitFor([&] { return pane().exitCode().has_value(); }))
      << pane().screen();
  EXPECT_EQ(pane().exitCode(), 0);
  EXPECT_EQ(pane().row(5), kFarewellTitle) << pane().screen();
}

// The pane holds the menu as a window `columns` wide and `rows` high
// shows it, nothing else, the cursor behind the question.
bool PaneShowsMenu(const TmuxPane& pane, int columns, int rows) {
  const auto cut = [columns](std::string_view row) {
    std::string text(row.substr(0, static_cast<std::size_t>(columns)));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  };
  std::vector<std::string> wanted(static_cast<std::size_t>(rows));
  wanted[3] = cut(kMenuTitle);
  wanted[6] = cut(kMenuCredit);
  for (std::size_t i = 0; i < 8; ++i) wanted[8 + i] = cut(kMenuLines[i]);
  wanted[17] = cut(kShownPrompt.substr(0, kShownPrompt.size() - 1));
  std::istringstream in(pane.screen());
  std::vector<std::string> shown;
  for (std::string line; std::getline(in, line);) shown.push_back(line);
  return shown == wanted && pane.cursor() == std::pair{18, kEchoColumn};
}

// The window shrunk to 60x20, then grown to 120x40, while the menu waits for
// its answer: whatever tmux makes of the pane's lines, the menu is drawn
// again at once, neither double-spaced when smaller nor with its lines
// joined when larger.
TEST_P(TmuxKeys, AResizedPaneShowsTheMenuAtOnce) {
  for (const auto& [columns, rows] : {std::pair{60, 20}, std::pair{120, 40}}) {
    ASSERT_TRUE(pane().resize(columns, rows));
    EXPECT_TRUE(pane().waitFor([&, columns = columns, rows = rows] {
      return PaneShowsMenu(pane(), columns, rows);
    })) << columns << "x" << rows << ":\n"
        << pane().screen();
  }
  pane().keys({"8", "Enter"});
  ASSERT_TRUE(pane().waitFor([&] { return pane().exitCode().has_value(); }));
  EXPECT_EQ(pane().exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Terminals, TmuxKeys, ::testing::ValuesIn(kTerms),
                         [](const auto& info) { return TermName(info.param); });

// The last cursor shape the program asked for, as DECSCUSR's parameter.
int LastCursorShape(const std::string& output) {
  const std::size_t at = output.rfind(" q");
  if (at == std::string::npos) return -1;
  const std::size_t start = output.rfind('[', at);
  return std::atoi(output.substr(start + 1, at - start - 1).c_str());
}

// tmux-256color has DECSCUSR (screen's entry does not): the insert mode's
// half-cell cursor is a block, overwrite mode's thin line an underline.
TEST(TmuxCursorShape, InsSwitchesToTheBlockAndLeftBackToTheUnderline) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TmuxPane pane("tmux-256color");
  ASSERT_TRUE(pane.started());
  ASSERT_TRUE(pane.waitForMenu()) << pane.screen();
  pane.keys({"x", "IC"});
  EXPECT_TRUE(pane.waitFor([&] { return LastCursorShape(pane.output()) == 1; }))
      << LastCursorShape(pane.output());
  pane.keys({"Left"});
  EXPECT_TRUE(pane.waitFor([&] { return LastCursorShape(pane.output()) == 3; }))
      << LastCursorShape(pane.output());
}

}  // namespace
