// Drives this program and the menus a user would pick instead, each under
// a pseudo-terminal whose output goes into an independent terminal
// emulator (libvterm, which answers queries as a terminal would), and
// prints what each sends and how fast: medians, minimum and maximum over
// the runs, ours as a ratio to the best peer and to the floor.
//
//   pty_bench --ours PATH --bridge PATH --child PATH --printf PATH
//             --launchers DIR [--pdmenu PATH] [--runs N] [--data DIR]
//             [--quick TERM,...]
//
// Every program is exec'd directly by the harness with one environment
// built from nothing, and the programs take turns in an order that rotates
// each round. After each measured action the emulator's screen is held to
// the picture that must be shown, so that no figure counts where the work
// was not done. Ends with status 1 when a target is missed.
//
// --quick measures this program alone, once, with every screen check, and
// judges the floor only on the terminals named (the byte targets at
// xterm-256color, 80x25, always): the test in make test.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "floor.h"
#include "menu_picture.h"
#include "processes.h"
#include "screen_check.h"
#include "support/vterm_screen.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

const std::vector<std::string> kTerms = {
    "xterm-256color", "linux",           "rxvt-unicode-256color",
    "tmux-256color",  "screen-256color", "vt100"};
struct Size {
  int rows, columns;
  std::string text() const {
    return std::to_string(columns) + "x" + std::to_string(rows);
  }
};
const Size kSmall{25, 80}, kLarge{60, 200}, kHuge{1023, 1023};

const std::vector<std::pair<std::string, std::string>> kItems = {
    {"1", "Execute TideGate 3.51"},
    {"2", "TG Node"},
    {"3", "Night Audit"},
    {"4", "TG System"},
    {"5", "TG Door"},
    {"6", "Modify TG.BAT"},
    {"7", "Compile Menu's (Need MKTGMENU.EXE)"},
    {"8", "Quit"}};

// --- the place the bench works in -------------------------------------------

// A folder of its own: the home every program gets, the fifos the quick
// command talks through, the commands file of ours, fzf's list and
// pdmenu's rc file.
struct Workspace {
  std::string dir, home, started, go, commands, items, pdmenuRc;
  int startedFd = -1;

  Workspace(const std::string& child) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tidewarden-bench-XXXXXX")
            .string();
    dir = mkdtemp(pattern.data());
    home = dir + "/home";
    std::filesystem::create_directory(home);
    started = dir + "/started";
    go = dir + "/go";
    mkfifo(started.c_str(), 0600);
    mkfifo(go.c_str(), 0600);
    startedFd = open(started.c_str(), O_RDONLY | O_NONBLOCK);
    // Our own writer keeps the reading end from seeing an end of file.
    (void)open(started.c_str(), O_WRONLY | O_NONBLOCK);
    // Every choice of ours runs the quick command through the bridge.
    commands = dir + "/commands";
    {
      std::ofstream out(commands);
      for (const char* line :
           {"C:\\TG\\TG.BAT", "C:\\TG\\TGNODE.EXE", "C:\\TG\\NITEAUDT.COM",
            "C:\\TG\\TGSYSTEM.EXE", "C:\\TG\\TGDOOR.COM",
            "C:\\WINDOWS\\COMMAND\\EDIT.COM C:\\TG\\TG.BAT",
            "C:\\DOS\\EDIT.COM C:\\TG\\TG.BAT", "C:\\TG\\MKTGMENU.EXE"}) {
        out << line << " = " << child << "\n";
      }
    }
    chmod(commands.c_str(), 0600);
    items = dir + "/items";
    {
      std::ofstream out(items);
      for (const auto& [key, label] : kItems)
        out << key << " " << label << "\n";
    }
    pdmenuRc = dir + "/pdmenurc";
    {
      std::ofstream out(pdmenuRc);
      out << "menu:main:TIDEWARDEN:Make A Selection\n";
      for (const auto& [key, label] : kItems) {
        if (key == "8") {
          out << "exit:" << key << " " << label << "\n";
        } else {
          out << "exec:" << key << " " << label << "::" << child << "\n";
        }
      }
    }
  }
  ~Workspace() { std::filesystem::remove_all(dir); }
};

// The one environment every program is started with, built from nothing:
// nothing the bench was started with (COLUMNS, LINES, FZF_DEFAULT_OPTS,
// DIALOGRC, NEWT_COLORS, COLORTERM, the locale, TERMINFO, ...) reaches
// them.
std::vector<std::string> Environment(const Workspace& w,
                                     const std::string& term,
                                     const std::string& bridge,
                                     const std::string& child) {
  return {"PATH=/usr/local/bin:/usr/bin:/bin",
          "HOME=" + w.home,
          "TERM=" + term,
          "LANG=C.UTF-8",
          "COMSPEC=" + bridge,
          "TDWARDEN_COMMANDS=" + w.commands,
          "BENCH_CHILD=" + child,
          "BENCH_ITEMS=" + w.items,
          "BENCH_STARTED=" + w.started,
          "BENCH_GO=" + w.go};
}

// --- one program under a pseudo-terminal -----------------------------------

class Pty {
 public:
  Pty(const std::vector<std::string>& argv, const std::vector<std::string>& env,
      Size size, bool colourErase, const std::string& stdinFile = "")
      : size_(size), screen_(size.rows, size.columns) {
    if (!colourErase) screen_.eraseInDefaultBackground();
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(size.rows);
    ws.ws_col = static_cast<unsigned short>(size.columns);
    std::vector<char*> args, envp;
    for (const std::string& a : argv)
      args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env)
      envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    started_ = Clock::now();
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      if (!stdinFile.empty()) {
        const int in = open(stdinFile.c_str(), O_RDONLY);
        dup2(in, 0);
        close(in);
      }
      execve(args[0], args.data(), envp.data());
      _exit(127);
    }
    lastByte_ = started_;
  }
  ~Pty() {
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    close(master_);
    waitpid(pid_, nullptr, 0);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  pid_t pid() const { return pid_; }
  Clock::time_point started() const { return started_; }
  Clock::time_point lastByte() const { return lastByte_; }
  std::size_t received() const { return output_.size(); }
  const std::string& output() const { return output_; }
  VtermScreen& screen() { return screen_; }

  // Cursor position and device attribute queries sent from `from` on.
  int queries(std::size_t from = 0) const {
    int count = 0;
    for (const std::string_view query : {"\x1b[6n", "\x1b[c", "\x1b[0c"}) {
      for (std::size_t at = output_.find(query, from); at != std::string::npos;
           at = output_.find(query, at + 1)) {
        ++count;
      }
    }
    return count;
  }

  void send(std::string_view bytes) {
    (void)!write(master_, bytes.data(), bytes.size());
  }

  // Takes in output for up to `ms`; false when none came. Also watches
  // `extra` when given, and says whether it became readable.
  bool pump(int ms, int extra = -1, bool* extraReady = nullptr) {
    pollfd fds[2] = {{master_, POLLIN, 0}, {extra, POLLIN, 0}};
    if (poll(fds, extra >= 0 ? 2 : 1, ms) <= 0) return false;
    bool got = false;
    if (fds[0].revents & (POLLIN | POLLHUP)) {
      static char buffer[1 << 16];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n > 0) {
        lastByte_ = Clock::now();
        const std::string_view bytes(buffer, static_cast<std::size_t>(n));
        output_.append(bytes);
        screen_.feed(bytes);
        const std::string answers = screen_.takeAnswers();
        if (!answers.empty()) send(answers);
        got = true;
      } else {
        hungUp_ = true;
      }
    }
    if (extraReady != nullptr && extra >= 0) {
      *extraReady = (fds[1].revents & POLLIN) != 0;
    }
    return got;
  }
  bool hungUp() const { return hungUp_; }

  bool shows(std::string_view text) {
    for (int row = 1; row <= std::min(size_.rows, 80); ++row) {
      if (screen_.rowText(row).find(text) != std::string::npos) return true;
    }
    return false;
  }

  // Waits for `condition`, then until the output has been quiet for
  // `quietMs`; false when the condition never held.
  bool settle(const std::function<bool()>& condition, int quietMs = 60,
              int timeoutMs = 5000) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
      if (Clock::now() > deadline || hungUp_) return false;
      pump(10);
    }
    while (pump(quietMs)) {
      if (Clock::now() > deadline) break;
    }
    return true;
  }

 private:
  Size size_;
  int master_ = -1;
  pid_t pid_ = -1;
  Clock::time_point started_, lastByte_;
  std::string output_;
  VtermScreen screen_;
  bool hungUp_ = false;
};

// --- the figures ------------------------------------------------------------

// Figure -> program -> one value per run.
using Samples =
    std::map<std::string, std::map<std::string, std::vector<double>>>;

struct Summary {
  double median = 0, min = 0, max = 0;
  bool any = false;
};

Summary Summarise(std::vector<double> values) {
  Summary s;
  if (values.empty()) return s;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  s.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  s.min = values.front();
  s.max = values.back();
  s.any = true;
  return s;
}

std::string Number(double value) {
  char text[32];
  if (value == std::floor(value) && std::abs(value) >= 10) {
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
  }
  std::snprintf(text, sizeof text, "%.2f", value);
  std::string s = text;
  while (s.find('.') != std::string::npos &&
         (s.back() == '0' || s.back() == '.')) {
    const bool dot = s.back() == '.';
    s.pop_back();
    if (dot) break;
  }
  return s;
}

std::string Cell(const Summary& s) {
  if (!s.any) return "–";
  if (s.min == s.max) return Number(s.median);
  return Number(s.median) + " (" + Number(s.min) + "–" + Number(s.max) + ")";
}

// What the screen checks found wrong, by the action they followed.
struct Checks {
  std::vector<std::string> failures;
  void expect(bool held, const std::string& what) {
    if (!held) failures.push_back(what);
  }
  void screen(const std::string& differences, const std::string& what) {
    if (!differences.empty()) failures.push_back(what + ": " + differences);
  }
};

// --- the programs -----------------------------------------------------------

struct Program {
  std::string name;
  std::vector<std::string> menu;      // the menu alone, exec'd directly
  std::string stdinFile;              // fzf reads its list there
  std::vector<std::string> launcher;  // what runs the menu, a choice, and
                                      // the menu again; empty for ours and
                                      // pdmenu, which do so themselves
  std::string key;                    // a key it acts on at the menu
  bool ours = false;
  std::string binary;
};

std::vector<std::string> DialogArgs(const std::string& binary) {
  std::vector<std::string> args = {
      binary, "--title", "TIDEWARDEN", "--menu", "Make A Selection",
      "18",   "60",      "8"};
  for (const auto& [key, label] : kItems) {
    args.push_back(key);
    args.push_back(label);
  }
  return args;
}

class Bench {
 public:
  Bench(std::string ours, std::string bridge, std::string child, Workspace& w)
      : ours_(std::move(ours)),
        bridge_(std::move(bridge)),
        child_(std::move(child)),
        w_(w) {}

  Samples samples;
  Checks checks;

  void add(const std::string& figure, const std::string& program,
           double value) {
    samples[figure][program].push_back(value);
  }
  std::vector<std::string> env(const std::string& term) const {
    return Environment(w_, term, bridge_, child_);
  }

  // How long the harness takes to start a program that writes one byte.
  void baseline(const std::string& printfPath) {
    Pty pty({printfPath}, env("xterm-256color"), kSmall, true);
    if (!pty.settle([&] { return pty.received() > 0; }, 30)) return;
    add("harness: a static printf's start", "printf",
        MillisecondsSince(pty.started(), pty.lastByte()));
  }

  // Ours, through every action measured, at `term` and `size`. With `all`
  // false only the first draw and the redraw after a child.
  void runOurs(const Program& p, const std::string& term, Size size, bool all,
               const std::string& prefix) {
    const TerminalForms forms = FormsOf(term);
    const Picture menu = MenuPicture(size.rows, size.columns, forms);
    const std::string where = term + " " + size.text() + ": ";
    Pty pty({ours_}, env(term), size, forms.backgroundColourErase);
    if (!pty.settle([&] { return pty.shows("8]?"); }, 80)) {
      checks.expect(false, where + "the menu was never shown");
      return;
    }
    const pid_t pid = pty.pid();
    add(prefix + "first draw, bytes", p.name, pty.received());
    add(prefix + "first draw, write() calls", p.name, OwnWriteCalls(pid));
    checks.screen(ScreenDifferences(pty.screen(), menu, forms),
                  where + "the first draw");
    if (all) {
      add("start to complete first draw, ms", p.name,
          MillisecondsSince(pty.started(), pty.lastByte()));
      add("shared libraries", p.name, SharedLibraries(pid));
      answers(pty, p, menu, forms, where);
    }
    childRun(
        pty, p, pid, "2\r", [&] { return pty.shows("8]?"); }, prefix);
    checks.screen(ScreenDifferences(pty.screen(), menu, forms),
                  where + "the redraw after a child");
    if (all) {
      add("peak resident memory, KiB", p.name, PeakResidentKb(pid));
      add("cursor or device queries", p.name, pty.queries());
    }
  }

  // A peer: its menu exec'd directly (the start, the first draw, a key),
  // then the launcher that runs it in a loop (a child, the menu again).
  void runPeer(const Program& p, const std::string& term, Size size, bool all,
               const std::string& prefix) {
    const TerminalForms forms = FormsOf(term);
    const std::string where = p.name + " at " + term + " " + size.text() + ": ";
    {
      Pty pty(p.menu, env(term), size, forms.backgroundColourErase,
              p.stdinFile);
      if (!pty.settle([&] { return showsMenu(pty); }, 80)) {
        checks.expect(false, where + "the menu was never shown");
        return;
      }
      add(prefix + "first draw, bytes", p.name, pty.received());
      add(prefix + "first draw, write() calls", p.name,
          OwnWriteCalls(pty.pid()));
      if (!all) return;
      add("start to complete first draw, ms", p.name,
          MillisecondsSince(pty.started(), pty.lastByte()));
      add("shared libraries", p.name, SharedLibraries(pty.pid()));
      const std::string before = screenText(pty);
      double ms = 0;
      const double typed = respond(pty, p.key, 1, &ms);
      checks.expect(typed > 0 && screenText(pty) != before,
                    where + "the key " + p.name + " acts on changed nothing");
      add("typed character, bytes", p.name, typed);
      if (typed > 0) add("key to echo, ms", p.name, ms);
      if (p.name == "fzf") {
        add("Backspace, bytes", p.name, respond(pty, "\x7f", 1, nullptr));
        checks.expect(screenText(pty) == before,
                      where + "Backspace did not take the key back");
      }
      add("peak resident memory, KiB", p.name, PeakResidentKb(pty.pid()));
      add("cursor or device queries", p.name, pty.queries());
    }
    if (!all) return;
    Pty pty(p.launcher.empty() ? p.menu : p.launcher, env(term), size,
            forms.backgroundColourErase, p.launcher.empty() ? p.stdinFile : "");
    if (!pty.settle([&] { return showsMenu(pty); }, 80)) {
      checks.expect(false, where + "the launcher never showed the menu");
      return;
    }
    childRun(
        pty, p, pty.pid(), "\r", [&] { return showsMenu(pty); }, prefix);
    checks.expect(showsMenu(pty) && !showsMess(pty),
                  where + "the menu was not drawn again after a child");
  }

 private:
  static bool showsMess(Pty& pty) {
    for (int row = 1; row <= 25; ++row) {
      if (pty.screen().rowText(row).find_first_of("#$%") != std::string::npos) {
        return true;
      }
    }
    return false;
  }
  static bool showsMenu(Pty& pty) {
    for (const auto& [key, label] : kItems) {
      if (!pty.shows(label)) return false;
    }
    return true;
  }
  // The screen's cells with their colours, to tell whether a key changed
  // anything (a highlight that moves changes colours alone).
  static std::string screenText(Pty& pty) {
    std::string text;
    VtermScreen& screen = pty.screen();
    for (int row = 1; row <= screen.rows(); ++row) {
      for (int column = 1; column <= screen.columns(); ++column) {
        const ShownCell c = screen.cell(row, column);
        text += Utf8(c.text) + "/" + std::to_string(c.foreground.index) + "," +
                std::to_string(c.foreground.red) + "," +
                std::to_string(c.background.index) + "," +
                std::to_string(c.background.red) + (c.reverse ? "r" : "") + " ";
      }
    }
    return text + std::to_string(screen.cursorRow()) + "," +
           std::to_string(screen.cursorColumn());
  }

  // The menu at the prompt, with `text` typed behind it.
  static Picture Typed(Picture picture, const std::string& text,
                       const TerminalForms& forms) {
    const FloorPen prompt = PenForAttribute(0x01, DepthOf(forms), forms);
    picture.write(18, 39, text, prompt);
    picture.cursorColumn = 39 + static_cast<int>(text.size());
    return picture;
  }

  // The keys at our prompt: an empty answer, a digit, Backspace, three
  // digits and Esc.
  void answers(Pty& pty, const Program& p, const Picture& menu,
               const TerminalForms& forms, const std::string& where) {
    const pid_t pid = pty.pid();
    const long consumed = OwnBytesRead(pid);
    add("redraw after the empty answer, bytes", p.name,
        respond(pty, "\r", 0, nullptr));
    // No byte is the right answer only if the program took the Enter and
    // still answers: the digit that follows must show.
    checks.expect(OwnBytesRead(pid) > consumed,
                  where + "the empty answer was never read");
    checks.screen(ScreenDifferences(pty.screen(), menu, forms),
                  where + "the empty answer");
    double ms = 0;
    const double typed = respond(pty, "5", 1, &ms);
    add("typed character, bytes", p.name, typed);
    add("key to echo, ms", p.name, ms);
    checks.screen(
        ScreenDifferences(pty.screen(), Typed(menu, "5", forms), forms),
        where + "a typed digit");
    add("Backspace, bytes", p.name, respond(pty, "\x7f", 1, nullptr));
    checks.screen(ScreenDifferences(pty.screen(), menu, forms),
                  where + "Backspace");
    respond(pty, "123", 3, nullptr);
    checks.screen(
        ScreenDifferences(pty.screen(), Typed(menu, "123", forms), forms),
        where + "three digits");
    add("Esc clear, bytes", p.name, respond(pty, "\x1b", 1, &ms));
    add("Esc to reply, ms", p.name, ms);
    checks.screen(ScreenDifferences(pty.screen(), menu, forms),
                  where + "the Esc clear");
  }

  // The bytes sent for `keys`: waits for at least `atLeast` bytes (or a
  // quiet spell when 0 are expected), then for the output to settle.
  static double respond(Pty& pty, std::string_view keys, std::size_t atLeast,
                        double* ms) {
    const std::size_t before = pty.received();
    const auto sent = Clock::now();
    pty.send(keys);
    pty.settle([&] { return pty.received() >= before + atLeast; }, 60);
    if (ms != nullptr) *ms = MillisecondsSince(sent, pty.lastByte());
    return static_cast<double>(pty.received() - before);
  }

  // `keys` start the quick command; while it waits, the memory of all that
  // waits for it is read; then it ends, and the redraw is measured from
  // there. `menuPid` is the process whose own writes are the redraw's
  // (for a launcher, the menu it starts again is found anew).
  void childRun(Pty& pty, const Program& p, pid_t menuPid,
                std::string_view keys, const std::function<bool()>& shown,
                const std::string& prefix) {
    pty.send(keys);
    bool started = false;
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (!started && Clock::now() < deadline) {
      pty.pump(10, w_.startedFd, &started);
    }
    if (!started) {
      checks.expect(false, p.name + ": the command never ran");
      return;
    }
    char byte;
    (void)!read(w_.startedFd, &byte, 1);
    while (pty.pump(20)) {
    }
    if (prefix.empty()) {
      add("resident while a child runs, the whole chain, KiB", p.name,
          TreeResidentKb(pty.pid(), "bench_child"));
      chains[p.name] = TreeNames(pty.pid(), "bench_child");
    }
    const bool relaunched = !p.launcher.empty();
    const long writesBefore = relaunched ? 0 : OwnWriteCalls(menuPid);
    const std::size_t before = pty.received();
    const int go = open(w_.go.c_str(), O_WRONLY);
    (void)!write(go, "g", 1);
    close(go);
    const auto ended = Clock::now();
    pty.settle([&] { return pty.received() > before && shown(); }, 80);
    add(prefix + "redraw after a child, bytes", p.name,
        pty.received() - before);
    if (prefix.empty()) {
      add("child's end to complete redraw, ms", p.name,
          MillisecondsSince(ended, pty.lastByte()));
    }
    const pid_t again =
        relaunched ? FindInTree(pty.pid(), p.name).value_or(-1) : menuPid;
    if (again > 0) {
      add(prefix + "redraw after a child, write() calls", p.name,
          OwnWriteCalls(again) - writesBefore);
    }
  }

 public:
  // The processes that wait while a child runs, by program.
  std::map<std::string, std::string> chains;

 private:
  std::string ours_, bridge_, child_;
  Workspace& w_;
};

// --- redirected input and output
// ------------------------------------------------

// The system calls of ours with standard input a file of `turns` answers
// and standard output a file, counted by strace; -1 when it cannot run,
// kDidNotEnd when it had not ended within kRedirectedLimitMs.
constexpr long kDidNotEnd = -2;
constexpr int kRedirectedLimitMs = 30000;
long SystemCalls(const std::string& ours, const std::string& answer, int turns,
                 const Workspace& w) {
  const std::string input = w.dir + "/answers";
  {
    std::ofstream out(input);
    for (int i = 0; i < turns; ++i) out << answer << "\n";
  }
  const std::string counts = w.dir + "/counts";
  const std::optional<int> status =
      RunWithin({"/usr/bin/strace", "-f", "-c", "-o", counts, "--", ours},
                {"TERM=xterm-256color", "LANG=C.UTF-8", "PATH=/usr/bin:/bin",
                 "HOME=" + w.home},
                input, w.dir + "/output", kRedirectedLimitMs);
  if (!status) return kDidNotEnd;
  if (!WIFEXITED(*status) || WEXITSTATUS(*status) == 127) return -1;
  std::ifstream in(counts);
  for (std::string line; std::getline(in, line);) {
    if (line.find(" total") == std::string::npos) continue;
    std::istringstream fields(line);
    std::vector<std::string> words;
    for (std::string word; fields >> word;) words.push_back(word);
    // % time, seconds, usecs/call, calls, [errors], "total"
    if (words.size() >= 5) return std::atol(words[3].c_str());
  }
  return -1;
}

// --- a window of a million cells ---------------------------------------------

struct Cycles {
  double command = -1;  // an answer that runs a command, and the redraw
  double empty = -1;    // an empty answer, and a digit after it
  long peakKb = -1;
  std::string failure;
};

// The median of `times` cycles of `keys`, each until `done` holds and the
// output has settled; `undo` after each.
std::optional<double> TimeCycles(Pty& pty, std::string_view keys,
                                 const std::function<bool()>& done,
                                 std::string_view undo,
                                 const std::function<bool()>& undone) {
  std::vector<double> times;
  for (int i = 0; i < 7; ++i) {
    const std::size_t before = pty.received();
    const auto sent = Clock::now();
    pty.send(keys);
    if (!pty.settle([&] { return pty.received() > before && done(); }, 40,
                    20000)) {
      return std::nullopt;
    }
    times.push_back(MillisecondsSince(sent, pty.lastByte()));
    if (!undo.empty()) {
      pty.send(undo);
      pty.settle(undone, 40, 20000);
    }
  }
  return Summarise(times).median;
}

// Ours at `size`, its command a program that ends at once without a byte:
// the time of the answer-and-redraw cycles, then the peak memory.
Cycles AnswerCycles(const std::string& ours, std::vector<std::string> env,
                    const std::string& quiet, Size size) {
  Cycles result;
  for (std::string& entry : env) {
    if (entry.rfind("COMSPEC=", 0) == 0) entry = "COMSPEC=" + quiet;
    if (entry.rfind("BENCH_", 0) == 0) entry = "BENCH_UNUSED=";
  }
  const TerminalForms forms = FormsOf("xterm-256color");
  const Picture menu = MenuPicture(size.rows, size.columns, forms);
  Pty pty({ours}, env, size, true);
  if (!pty.settle([&] { return pty.shows("8]?"); }, 80, 20000)) {
    result.failure = size.text() + ": the menu was never shown";
    return result;
  }
  const auto prompt = [&] {
    return pty.screen().cursorRow() == 18 &&
           pty.screen().cursorColumn() == 39 && pty.shows("8]?");
  };
  const auto digit = [&] { return pty.screen().cell(18, 39).text == U"5"; };
  const auto noDigit = [&] { return !digit(); };
  const std::optional<double> command =
      TimeCycles(pty, "2\r", prompt, "", prompt);
  std::string differences = ScreenDifferences(pty.screen(), menu, forms);
  const std::optional<double> empty =
      TimeCycles(pty, "\r5", digit, "\x7f", noDigit);
  if (!command || !empty) {
    result.failure = size.text() + ": an answer was never followed by the menu";
    return result;
  }
  if (differences.empty())
    differences = ScreenDifferences(pty.screen(), menu, forms);
  if (!differences.empty()) result.failure = size.text() + ": " + differences;
  result.command = *command;
  result.empty = *empty;
  result.peakKb = PeakResidentKb(pty.pid());
  return result;
}

// --- the tables
// ------------------------------------------------------------------

void PrintTable(const Samples& samples, const std::vector<Program>& programs,
                const std::vector<std::string>& figures,
                const std::map<std::string, double>& floors) {
  std::printf("| figure |");
  for (const Program& p : programs) std::printf(" %s |", p.name.c_str());
  std::printf(" floor | ours / best peer | ours / floor |\n|---|");
  for (std::size_t i = 0; i < programs.size() + 3; ++i) std::printf("---|");
  std::printf("\n");
  for (const std::string& figure : figures) {
    const auto found = samples.find(figure);
    if (found == samples.end()) continue;
    std::printf("| %s |", figure.c_str());
    std::optional<double> bestPeer;
    std::string bestName;
    for (const Program& p : programs) {
      const auto values = found->second.find(p.name);
      const Summary s =
          values == found->second.end() ? Summary{} : Summarise(values->second);
      std::printf(" %s |", Cell(s).c_str());
      if (!p.ours && s.any && (!bestPeer || s.median < *bestPeer)) {
        bestPeer = s.median;
        bestName = p.name;
      }
    }
    const auto oursValues = found->second.find("tdwarden");
    const Summary ours = oursValues == found->second.end()
                             ? Summary{}
                             : Summarise(oursValues->second);
    const auto floor = floors.find(figure);
    std::printf(" %s |",
                floor == floors.end() ? "" : Number(floor->second).c_str());
    if (bestPeer && *bestPeer > 0 && ours.any) {
      std::printf(" %s (%s) |", Number(ours.median / *bestPeer).c_str(),
                  bestName.c_str());
    } else {
      std::printf(" |");
    }
    std::printf(" %s |\n", floor == floors.end() || !ours.any
                               ? ""
                               : Number(ours.median / floor->second).c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string ours, bridge, child, printfPath, launchers, pdmenu, data;
  int runs = 12;
  std::optional<std::set<std::string>> quick;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i], value = argv[i + 1];
    if (option == "--ours") ours = value;
    if (option == "--bridge") bridge = value;
    if (option == "--child") child = value;
    if (option == "--printf") printfPath = value;
    if (option == "--launchers") launchers = value;
    if (option == "--pdmenu") pdmenu = value;
    if (option == "--runs") runs = std::atoi(value.c_str());
    if (option == "--data") data = value;
    if (option == "--quick") {
      quick.emplace();
      std::istringstream names(value);
      for (std::string name; std::getline(names, name, ',');)
        quick->insert(name);
    }
  }
  if (ours.empty() || bridge.empty() || child.empty() || printfPath.empty() ||
      launchers.empty()) {
    std::fprintf(stderr,
                 "usage: pty_bench --ours PATH --bridge PATH --child PATH "
                 "--printf PATH --launchers DIR [--pdmenu PATH] [--runs N] "
                 "[--data DIR] [--quick TERM,...]\n");
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  if (quick) runs = 1;

  Workspace workspace(child);
  std::vector<Program> programs = {
      {"tdwarden", {ours}, "", {}, "5", true, ours}};
  std::vector<std::string> notes;
  const auto peer = [&](const std::string& name, const std::string& binary) {
    if (access(binary.c_str(), X_OK) == 0) return true;
    notes.push_back(name + " is missing (" + binary + "): left out");
    return false;
  };
  if (!quick) {
    if (peer("whiptail", "/usr/bin/whiptail")) {
      programs.push_back({"whiptail",
                          DialogArgs("/usr/bin/whiptail"),
                          "",
                          {launchers + "/dialog.sh"},
                          "\x1b[B",
                          false,
                          "/usr/bin/whiptail"});
      for (const std::string& a : DialogArgs("/usr/bin/whiptail")) {
        programs.back().launcher.push_back(a);
      }
    }
    if (peer("dialog", "/usr/bin/dialog")) {
      programs.push_back({"dialog",
                          DialogArgs("/usr/bin/dialog"),
                          "",
                          {launchers + "/dialog.sh"},
                          "5",
                          false,
                          "/usr/bin/dialog"});
      for (const std::string& a : DialogArgs("/usr/bin/dialog")) {
        programs.back().launcher.push_back(a);
      }
    }
    if (peer("fzf", "/usr/bin/fzf")) {
      programs.push_back({"fzf",
                          {"/usr/bin/fzf", "--prompt", "Make A Selection "},
                          workspace.items,
                          {launchers + "/fzf.sh", "/usr/bin/fzf", "--prompt",
                           "Make A Selection "},
                          "5",
                          false,
                          "/usr/bin/fzf"});
    }
    if (pdmenu.empty()) {
      notes.push_back(
          "pdmenu is missing (its source, ../shared/peers/"
          "pdmenu-1.3.2.tar.gz, was not there to build): left out");
    } else if (peer("pdmenu", pdmenu)) {
      programs.push_back({"pdmenu",
                          {pdmenu, "-c", workspace.pdmenuRc},
                          "",
                          {},
                          "\x1b[B",
                          false,
                          pdmenu});
    }
  }

  Bench bench(ours, bridge, child, workspace);
  // The figures at xterm-256color, 80x25, round after round.
  for (int round = 0; round < runs; ++round) {
    for (int k = 0; k < 3; ++k) bench.baseline(printfPath);
    for (std::size_t i = 0; i < programs.size(); ++i) {
      const Program& p =
          programs[(i + static_cast<std::size_t>(round)) % programs.size()];
      if (p.ours) {
        bench.runOurs(p, "xterm-256color", kSmall, true, "");
      } else {
        bench.runPeer(p, "xterm-256color", kSmall, true, "");
      }
    }
  }
  // Every terminal and both sizes: the draws, against their floors.
  const int termRuns = quick ? 1 : std::max(1, runs / 4);
  std::map<std::string, FloorParts> floors;
  for (const std::string& term : kTerms) {
    for (const Size size : {kSmall, kLarge}) {
      if (quick && size.columns != kSmall.columns) continue;
      const std::string prefix = term + " " + size.text() + ": ";
      const TerminalForms forms = FormsOf(term);
      floors[prefix] =
          *FloorOf(MenuPicture(size.rows, size.columns, forms), forms);
      for (int round = 0; round < termRuns; ++round) {
        for (std::size_t i = 0; i < programs.size(); ++i) {
          const Program& p =
              programs[(i + static_cast<std::size_t>(round)) % programs.size()];
          if (p.ours) {
            bench.runOurs(p, term, size, false, prefix);
          } else {
            bench.runPeer(p, term, size, false, prefix);
          }
        }
      }
    }
  }
  // Redirected input and output, and the largest window.
  struct Turns {
    std::string answer, what;
    double perTurn = -1;
  };
  std::vector<Turns> turns = {
      {"abcdefgh,i", "`abcdefgh,i` (\"Redo from start\")"},
      {"", "an empty answer (the menu again)"}};
  Cycles small, huge;
  if (!quick) {
    for (Turns& t : turns) {
      const long none = SystemCalls(ours, t.answer, 0, workspace);
      const long many = SystemCalls(ours, t.answer, 200, workspace);
      if (none >= 0 && many >= 0)
        t.perTurn = static_cast<double>(many - none) / 200;
      bench.checks.expect(none != kDidNotEnd && many != kDidNotEnd,
                          "redirected, " + t.what + ": the program had not " +
                              "ended after " +
                              std::to_string(kRedirectedLimitMs / 1000) + " s");
    }
    small = AnswerCycles(ours, bench.env("xterm-256color"), child, kSmall);
    huge = AnswerCycles(ours, bench.env("xterm-256color"), child, kHuge);
    for (const Cycles* c : {&small, &huge}) {
      if (!c->failure.empty()) bench.checks.expect(false, c->failure);
    }
  }

  Samples& samples = bench.samples;
  const auto median = [&](const std::string& figure, const std::string& name) {
    return Summarise(samples[figure][name]).median;
  };
  // Each program's own start: the harness's fastest start of a static
  // printf taken off, so that it cannot come out below zero unless the
  // program starts faster than a program that only writes a byte.
  const Summary harness =
      Summarise(samples["harness: a static printf's start"]["printf"]);
  for (const Program& p : programs) {
    for (double value : samples["start to complete first draw, ms"][p.name]) {
      samples["own start to complete first draw, ms"][p.name].push_back(
          value - harness.min);
    }
    std::error_code error;
    const auto bytes = std::filesystem::file_size(p.binary, error);
    if (!error) {
      samples["binary size, KiB"][p.name].push_back(static_cast<double>(bytes) /
                                                    1024);
    }
  }

  const std::string main = "xterm-256color " + kSmall.text() + ": ";
  const FloorParts& mainFloor = floors[main];
  std::printf("### xterm-256color, 80x25: every figure\n\n");
  PrintTable(
      samples, programs,
      {"first draw, bytes", "first draw, write() calls",
       "redraw after a child, bytes", "redraw after a child, write() calls",
       "redraw after the empty answer, bytes", "typed character, bytes",
       "Backspace, bytes", "Esc clear, bytes",
       "start to complete first draw, ms",
       "own start to complete first draw, ms",
       "child's end to complete redraw, ms", "key to echo, ms",
       "Esc to reply, ms", "peak resident memory, KiB",
       "resident while a child runs, the whole chain, KiB", "binary size, KiB",
       "shared libraries", "cursor or device queries"},
      {{"first draw, bytes", mainFloor.total()},
       {"redraw after a child, bytes", mainFloor.total()}});
  // The per-terminal figures are kept under the terminal's prefix; the
  // first table's draws are those at xterm-256color.
  std::printf("\nThe processes that wait while a child runs: ");
  for (const Program& p : programs) {
    std::printf(
        "%s: %s; ", p.name.c_str(),
        bench.chains.count(p.name) ? bench.chains[p.name].c_str() : "–");
  }
  std::printf(
      "\nHarness: a static printf exec'd directly, fastest of %zu: %s ms "
      "(taken off the start times for \"own start\").\n",
      samples["harness: a static printf's start"]["printf"].size(),
      Number(harness.min).c_str());
  std::printf("%d rounds, the programs' order rotating each round.\n", runs);

  std::printf(
      "\n### Every terminal: the first draw and the redraw after a child\n\n");
  std::printf(
      "| TERM | size | ours, first draw (writes) | ours, redraw after a "
      "child (writes) | floor | ours / floor | cheapest drawing in "
      "reading order | best peer, first draw |\n"
      "|---|---|---|---|---|---|---|---|\n");
  struct TermTarget {
    std::string term, size;
    bool met;
  };
  std::vector<TermTarget> termTargets;
  std::ofstream chart;
  if (!data.empty()) chart.open(data + "/terms.dat");
  for (const std::string& term : kTerms) {
    for (const Size size : {kSmall, kLarge}) {
      const std::string prefix = term + " " + size.text() + ": ";
      if (!floors.count(prefix)) continue;
      const FloorParts& floor = floors[prefix];
      const Summary first =
          Summarise(samples[prefix + "first draw, bytes"]["tdwarden"]);
      const Summary firstWrites =
          Summarise(samples[prefix + "first draw, write() calls"]["tdwarden"]);
      const Summary redraw = Summarise(
          samples[prefix + "redraw after a child, bytes"]["tdwarden"]);
      const Summary redrawWrites = Summarise(
          samples[prefix + "redraw after a child, write() calls"]["tdwarden"]);
      std::optional<double> best;
      std::string bestName;
      for (const Program& p : programs) {
        const Summary s =
            Summarise(samples[prefix + "first draw, bytes"][p.name]);
        if (!p.ours && s.any && (!best || s.median < *best)) {
          best = s.median;
          bestName = p.name;
        }
      }
      const double worst = std::max(first.max, redraw.max);
      std::printf("| %s | %s | %s (%s) | %s (%s) | %d | %s | %d | %s |\n",
                  term.c_str(), size.text().c_str(), Cell(first).c_str(),
                  Cell(firstWrites).c_str(), Cell(redraw).c_str(),
                  Cell(redrawWrites).c_str(), floor.total(),
                  first.any ? Number(worst / floor.total()).c_str() : "–",
                  floor.readingOrderTotal(),
                  best ? (Number(*best) + " (" + bestName + ")").c_str() : "–");
      termTargets.push_back(
          {term, size.text(),
           first.any && redraw.any && worst <= 1.10 * floor.total() &&
               firstWrites.max == 1 && redrawWrites.max == 1});
      if (chart.is_open() && size.columns == kSmall.columns) {
        chart << term << ' ' << first.median << ' ' << floor.total() << ' '
              << (best ? *best : 0) << '\n';
      }
    }
  }
  std::printf(
      "\nThe floors, in bytes: modes + colour changes + glyphs, moves "
      "and erases (the cheapest drawing in reading order's): ");
  for (const auto& [prefix, floor] : floors) {
    std::printf("%s%d + %d + %d (%d); ", prefix.c_str(), floor.modes,
                floor.colour, floor.draw, floor.readingOrderDraw);
  }
  std::printf("\n");

  if (!quick) {
    std::printf("\n### Redirected input and output\n\n");
    std::printf("| 200 turns of | system calls a turn |\n|---|---|\n");
    for (const Turns& t : turns) {
      std::printf("| %s | %s |\n", t.what.c_str(),
                  t.perTurn < 0
                      ? "– (strace did not run, or the program did not end)"
                      : Number(t.perTurn).c_str());
    }
    std::printf("\n### A window of 1023x1023\n\n");
    std::printf("| | 80x25 | 1023x1023 |\n|---|---|---|\n");
    std::printf(
        "| an answer that runs a command, and the redraw after it, ms | %s | "
        "%s |\n",
        Number(small.command).c_str(), Number(huge.command).c_str());
    std::printf("| an empty answer, and a digit after it, ms | %s | %s |\n",
                Number(small.empty).c_str(), Number(huge.empty).c_str());
    std::printf("| peak resident memory, KiB | %ld | %ld |\n", small.peakKb,
                huge.peakKb);
  }
  std::printf("\n");
  for (const std::string& note : notes)
    std::printf("Note: %s.\n", note.c_str());

  // The targets, from this run.
  struct Target {
    std::string what;
    bool met;
  };
  const auto oursOf = [&](const std::string& figure) {
    return Summarise(samples[figure]["tdwarden"]);
  };
  std::vector<Target> targets;
  for (const TermTarget& t : termTargets) {
    if (quick && t.term != "xterm-256color" && !quick->count(t.term)) continue;
    targets.push_back(
        {"first draw and redraw after a child at most 1.10x the "
         "floor, one write each: " +
             t.term + " " + t.size,
         t.met});
  }
  targets.push_back({"redraw after the empty answer 0 B",
                     oursOf("redraw after the empty answer, bytes").max == 0});
  targets.push_back({"a typed character its glyph's byte alone",
                     oursOf("typed character, bytes").max == 1});
  targets.push_back(
      {"Backspace at most 3 B", oursOf("Backspace, bytes").max <= 3});
  targets.push_back(
      {"the Esc clear at most 12 B", oursOf("Esc clear, bytes").max <= 12});
  targets.push_back({"no cursor or device query on the menu's usual path",
                     oursOf("cursor or device queries").max == 0});
  if (!quick) {
    for (const Turns& t : turns) {
      targets.push_back(
          {"at most 10 system calls a turn, redirected, for " + t.what,
           t.perTurn >= 0 && t.perTurn <= 10});
    }
    targets.push_back(
        {"an answer and redraw at 1023x1023 within 3x the time at 80x25",
         small.command > 0 && huge.command > 0 &&
             huge.command <= 3 * small.command});
    targets.push_back({"peak memory at 1023x1023 at most 4 MB (4,096 KiB)",
                       huge.peakKb > 0 && huge.peakKb <= 4096});
    // 1.0 MB as the figures the target came with count it (dialog's
    // 3,280 KiB given as 3.2 MB): 1,024 KiB, in the worst round.
    const Summary peak = oursOf("peak resident memory, KiB");
    targets.push_back({"peak resident memory at most 1.0 MB (1,024 KiB)",
                       peak.any && peak.max <= 1024});
    // Like with like: each chain is all that waits while a child runs
    // (ours: the menu and the bridge; a peer's: the shell of the loop
    // around it, and pdmenu itself). The lightest peer's is what a user
    // could have instead, so ours in its worst round weighs no more than
    // that in its usual one.
    const std::string chainFigure =
        "resident while a child runs, the whole chain, KiB";
    std::optional<std::pair<double, std::string>> lightest;
    for (const Program& p : programs) {
      if (p.ours) continue;
      const Summary chain = Summarise(samples[chainFigure][p.name]);
      if (chain.any && (!lightest || chain.median < lightest->first))
        lightest = {chain.median, p.name};
    }
    const Summary chain = oursOf(chainFigure);
    targets.push_back(
        {"the whole chain while a child runs at most the lightest peer's (" +
             (lightest
                  ? lightest->second + ", " + Number(lightest->first) + " KiB"
                  : std::string("no peer measured")) +
             ")",
         lightest && chain.any && chain.max <= lightest->first});
    // Each program's fastest round: the start least disturbed by the
    // machine's other work.
    const auto fastestStart = [&](const std::string& name) {
      return Summarise(samples["own start to complete first draw, ms"][name])
          .min;
    };
    std::optional<double> fastest;
    for (const Program& p : programs) {
      if (p.ours) continue;
      const double start = fastestStart(p.name);
      if (!fastest || start < *fastest) fastest = start;
    }
    targets.push_back(
        {"own start at most 0.5x the fastest peer's (each program's "
         "fastest round)",
         fastest && fastestStart("tdwarden") <= 0.5 * *fastest});
  }
  targets.push_back(
      {"every screen checked after each action shows what it must",
       bench.checks.failures.empty()});

  bool allMet = true;
  std::printf("Targets:\n");
  for (const Target& t : targets) {
    std::printf("- %s: %s\n", t.what.c_str(), t.met ? "met" : "NOT MET");
    allMet = allMet && t.met;
  }
  if (!bench.checks.failures.empty()) {
    std::printf("\nWhat the screen checks found:\n");
    for (const std::string& f : bench.checks.failures)
      std::printf("- %s\n", f.c_str());
  }

  if (!data.empty()) {
    // For the chart: name, first draw bytes, redraw bytes, own start in ms.
    std::ofstream out(data + "/programs.dat");
    for (const Program& p : programs) {
      out << p.name << ' ' << median("first draw, bytes", p.name) << ' '
          << median("redraw after a child, bytes", p.name) << ' '
          << median("own start to complete first draw, ms", p.name) << '\n';
    }
  }
  return allMet ? 0 : 1;
}
