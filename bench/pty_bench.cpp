// Drives this program and the menus a user would pick instead, each under
// the same 80x25 pseudo-terminal with TERM=xterm-256color, in one run, and
// prints a table of what each sends and how fast: medians, minimum and
// maximum over the runs, ours as a ratio to the best peer and to the floor
// of the first draw. Every program's output goes into an independent
// terminal emulator, which answers its queries as a terminal would.
//
//   pty_bench --ours PATH --child PATH --printf PATH --launchers DIR
//             [--runs N] [--data FILE] [--peers none]
//
// Prints the targets the program must meet and ends with status 1 when one
// is missed; with --peers none only ours runs, and only its byte targets
// are judged.
//
// --printf names a program that prints one byte, linked as ours is: the
// time the harness takes to start it and see its byte is taken off ours.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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
#include <vector>

#include "support/vterm_screen.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// --- one program under a pseudo-terminal -----------------------------------

class Pty {
 public:
  Pty(const std::vector<std::string>& argv,
      const std::vector<std::pair<std::string, std::string>>& environment)
      : screen_(25, 80) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    started_ = Clock::now();
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      // Every program meets the same terminal, whatever the bench's own
      // environment says about colours and the locale.
      for (const char* name : {"COLORTERM", "NO_COLOR", "LC_ALL", "LC_CTYPE",
                               "TERMINFO", "TERMINFO_DIRS"}) {
        unsetenv(name);
      }
      for (const auto& [name, value] : environment) {
        setenv(name.c_str(), value.c_str(), 1);
      }
      std::vector<char*> args;
      for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
      }
      args.push_back(nullptr);
      execv(args[0], args.data());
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

  pid_t pid() const { return pid_; }
  Clock::time_point started() const { return started_; }
  Clock::time_point lastByte() const { return lastByte_; }
  std::size_t received() const { return output_.size(); }
  // Cursor position and device attribute queries sent so far.
  int queries() const {
    int count = 0;
    for (const std::string_view query : {"\x1b[6n", "\x1b[c", "\x1b[0c"}) {
      for (std::size_t at = output_.find(query); at != std::string::npos;
           at = output_.find(query, at + 1)) {
        ++count;
      }
    }
    return count;
  }
  VtermScreen& screen() { return screen_; }

  void send(std::string_view bytes) {
    (void)!write(master_, bytes.data(), bytes.size());
  }

  // Takes in output for up to `ms`; false when none came. Also watches
  // `extra` (a descriptor) when given, and says whether it became readable.
  bool pump(int ms, int extra = -1, bool* extraReady = nullptr) {
    pollfd fds[2] = {{master_, POLLIN, 0}, {extra, POLLIN, 0}};
    if (poll(fds, extra >= 0 ? 2 : 1, ms) <= 0) return false;
    bool got = false;
    if (fds[0].revents & (POLLIN | POLLHUP)) {
      char buffer[65536];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n > 0) {
        lastByte_ = Clock::now();
        output_.append(buffer, static_cast<std::size_t>(n));
        screen_.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
        const std::string answers = screen_.takeAnswers();
        if (!answers.empty()) send(answers);
        got = true;
      }
    }
    if (extraReady != nullptr && extra >= 0) {
      *extraReady = (fds[1].revents & POLLIN) != 0;
    }
    return got;
  }

  bool shows(std::string_view text) const {
    for (int row = 1; row <= 25; ++row) {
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
      if (Clock::now() > deadline) return false;
      pump(10);
    }
    while (pump(quietMs)) {
      if (Clock::now() > deadline) break;
    }
    return true;
  }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  Clock::time_point started_, lastByte_;
  std::string output_;
  VtermScreen screen_;
};

// --- what /proc tells about a process --------------------------------------

std::string ProcFile(pid_t pid, const char* name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

long ProcField(pid_t pid, const char* file, const std::string& field) {
  const std::string text = ProcFile(pid, file);
  const std::size_t at = text.find(field + ":");
  if (at == std::string::npos) return -1;
  return std::atol(text.c_str() + at + field.size() + 1);
}

long WriteCalls(pid_t pid) { return ProcField(pid, "io", "syscw"); }
long PeakResidentKb(pid_t pid) { return ProcField(pid, "status", "VmHWM"); }
long ResidentKb(pid_t pid) { return ProcField(pid, "status", "VmRSS"); }

pid_t ParentOf(pid_t pid) {
  const std::string stat = ProcFile(pid, "stat");
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  char state;
  int parent = -1;
  std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent);
  return parent;
}

// The process named `name` among the descendants of `root` (or root).
std::optional<pid_t> FindProcess(pid_t root, const std::string& name) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string file = entry.path().filename();
    if (file.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = std::stoi(file);
    std::string comm = ProcFile(pid, "comm");
    if (!comm.empty() && comm.back() == '\n') comm.pop_back();
    if (comm != name) continue;
    for (pid_t p = pid; p > 1; p = ParentOf(p)) {
      if (p == root) return pid;
    }
  }
  return std::nullopt;
}

int SharedLibraries(pid_t pid) {
  std::set<std::string> libraries;
  std::istringstream maps(ProcFile(pid, "maps"));
  for (std::string line; std::getline(maps, line);) {
    const std::size_t slash = line.find('/');
    if (slash == std::string::npos) continue;
    const std::string path = line.substr(slash);
    if (path.find(".so") != std::string::npos) libraries.insert(path);
  }
  return static_cast<int>(libraries.size());
}

// --- the floor of a draw ----------------------------------------------------

bool Blank(const ShownCell& cell) {
  return cell.text.empty() || cell.text == U" ";
}

std::string ColourParameter(const ShownColour& colour, bool foreground) {
  const int base = foreground ? 30 : 40;
  if (colour.isDefault) return std::to_string(base + 9);
  if (!colour.indexed) {
    return std::to_string(base + 8) + ";2;" + std::to_string(colour.red) +
           ";" + std::to_string(colour.green) + ";" +
           std::to_string(colour.blue);
  }
  if (colour.index < 8) return std::to_string(base + colour.index);
  if (colour.index < 16) return std::to_string(base + 60 + colour.index - 8);
  return std::to_string(base + 8) + ";5;" + std::to_string(colour.index);
}

struct Pen {
  std::optional<ShownColour> foreground, background;
  bool blink = false, bold = false;
};

// The bytes of one SGR that takes `pen` to show `cell` (a blank needs only
// its background).
std::size_t ColourChange(Pen& pen, const ShownCell& cell) {
  std::vector<std::string> parameters;
  if (pen.background != cell.background) {
    parameters.push_back(ColourParameter(cell.background, false));
    pen.background = cell.background;
  }
  if (!Blank(cell)) {
    if (pen.foreground != cell.foreground) {
      parameters.push_back(ColourParameter(cell.foreground, true));
      pen.foreground = cell.foreground;
    }
    if (pen.blink != cell.blink) parameters.push_back(cell.blink ? "5" : "25");
    if (pen.bold != cell.bold) parameters.push_back(cell.bold ? "1" : "22");
    pen.blink = cell.blink;
    pen.bold = cell.bold;
  }
  if (parameters.empty()) return 0;
  std::size_t length = 3 + parameters.size() - 1;  // CSI ... m, semicolons
  for (const std::string& p : parameters) length += p.size();
  return length;
}

std::size_t CursorMove(int row, int column) {
  if (row == 1 && column == 1) return 3;
  std::string parameters = std::to_string(row);
  if (column > 1) parameters += ";" + std::to_string(column);
  return 3 + parameters.size();
}

struct Floor {
  std::size_t glyphBytes = 0, runs = 0, moveBytes = 0, colourChanges = 0,
              colourBytes = 0, eraseBytes = 0;
  std::size_t total() const {
    return glyphBytes + moveBytes + colourBytes + eraseBytes;
  }
};

// What a draw of `screen` must send at least, on a terminal that erases in
// colour: one erase of the display in its commonest blank background, each
// run of cells that differ from that blank as its glyphs after one cursor
// move (short gaps inside a run written, as they cost less than a move),
// one colour change wherever the colour changes, and the cursor placed.
Floor FloorOf(const VtermScreen& screen) {
  std::map<std::vector<int>, int> backgrounds;
  std::optional<ShownCell> commonest;
  int most = 0;
  for (int row = 1; row <= screen.rows(); ++row) {
    for (int column = 1; column <= screen.columns(); ++column) {
      const ShownCell cell = screen.cell(row, column);
      if (!Blank(cell)) continue;
      const ShownColour& b = cell.background;
      const int count = ++backgrounds[{b.isDefault, b.indexed, b.index, b.red,
                                       b.green, b.blue}];
      if (count > most) {
        most = count;
        commonest = cell;
      }
    }
  }
  Floor floor;
  Pen pen;
  // The erase's colour change sets the first text's colours too.
  if (commonest) {
    ShownCell first = *commonest;
    for (int i = 0; i < screen.rows() * screen.columns(); ++i) {
      const ShownCell cell =
          screen.cell(i / screen.columns() + 1, i % screen.columns() + 1);
      if (!Blank(cell)) {
        first = cell;
        first.background = commonest->background;
        break;
      }
    }
    floor.colourBytes += ColourChange(pen, first);
  }
  floor.colourChanges = 1;
  floor.eraseBytes = 4;  // CSI 2 J
  const auto differs = [&](const ShownCell& cell) {
    return !Blank(cell) || cell.background != commonest->background;
  };
  for (int row = 1; row <= screen.rows(); ++row) {
    int column = 1;
    while (column <= screen.columns()) {
      if (!differs(screen.cell(row, column))) {
        ++column;
        continue;
      }
      ++floor.runs;
      floor.moveBytes += CursorMove(row, column);
      int gap = 0;
      for (; column <= screen.columns(); ++column) {
        const ShownCell cell = screen.cell(row, column);
        if (!differs(cell)) {
          ++gap;
          int next = column + 1;
          while (next <= screen.columns() &&
                 !differs(screen.cell(row, next))) {
            ++next;
          }
          // A gap is written when that is no longer than a move over it.
          if (next > screen.columns() || next - column > 4) break;
          continue;
        }
        const std::size_t change = ColourChange(pen, cell);
        if (change > 0) {
          floor.colourBytes += change;
          ++floor.colourChanges;
        }
        floor.glyphBytes += gap + Utf8(cell.text).size();
        gap = 0;
      }
    }
  }
  floor.moveBytes += CursorMove(screen.cursorRow(), screen.cursorColumn());
  return floor;
}

// --- the figures ------------------------------------------------------------

struct Program {
  std::string name;
  std::vector<std::string> argv;
  std::string process;  // the menu's process name, to find it among the
                        // launcher's children
  bool ours = false;
};

// Figure name -> program name -> one value per run.
using Samples = std::map<std::string, std::map<std::string, std::vector<double>>>;

struct Fifos {
  std::string directory, started, go;
  int startedFd = -1;
};

Fifos MakeFifos() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "tidewarden-bench-XXXXXX")
          .string();
  const std::string dir = mkdtemp(pattern.data());
  Fifos fifos{dir, dir + "/started", dir + "/go"};
  mkfifo(fifos.started.c_str(), 0600);
  mkfifo(fifos.go.c_str(), 0600);
  fifos.startedFd = open(fifos.started.c_str(), O_RDONLY | O_NONBLOCK);
  // Our own writer keeps the reading end from seeing an end of file.
  open(fifos.started.c_str(), O_WRONLY | O_NONBLOCK);
  return fifos;
}

const std::string kMenuShown = "Quit";
const std::string kOurPrompt = "8]?";

class Bench {
 public:
  Bench(std::string child, Fifos fifos)
      : child_(std::move(child)), fifos_(std::move(fifos)) {}

  Samples samples;

  void add(const std::string& figure, const Program& program, double value) {
    samples[figure][program.name].push_back(value);
  }

  std::vector<std::pair<std::string, std::string>> environment() const {
    return {{"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"},
            {"COMSPEC", child_},        {"BENCH_CHILD", child_},
            {"BENCH_STARTED", fifos_.started}, {"BENCH_GO", fifos_.go}};
  }

  // How long the harness takes to start a program that writes one byte.
  void baseline(const std::string& figure, std::vector<std::string> argv) {
    Pty pty(argv, environment());
    if (!pty.settle([&] { return pty.received() > 0; }, 30)) return;
    samples[figure]["printf"].push_back(
        MillisecondsSince(pty.started(), pty.lastByte()));
  }

  void run(const Program& program) {
    Pty pty(program.argv, environment());
    const std::string marker = program.ours ? kOurPrompt : kMenuShown;
    if (!pty.settle([&] { return pty.shows(marker); }, 80)) {
      std::fprintf(stderr, "%s: no menu shown\n", program.name.c_str());
      return;
    }
    const pid_t menu = menuProcess(pty, program);
    add("first draw, bytes", program, pty.received());
    add("first draw, write() calls", program, WriteCalls(menu));
    add("start to complete first draw, ms", program,
        MillisecondsSince(pty.started(), pty.lastByte()));
    add("shared libraries", program, SharedLibraries(menu));
    if (program.ours) firstDrawFloor_ = FloorOf(pty.screen());
    long peak = PeakResidentKb(menu);

    if (program.ours) {
      add("redraw after the empty answer, bytes", program,
          respond(pty, "\r", 0, nullptr));
    }
    double ms = 0;
    const double typed = respond(pty, "5", 1, &ms);
    add("typed character, bytes", program, typed);
    if (typed > 0) add("key to echo, ms", program, ms);
    add("Backspace, bytes", program, respond(pty, "\x7f", 0, nullptr));
    if (program.ours) {
      respond(pty, "123", 3, nullptr);
      add("Esc clear, bytes", program, respond(pty, "\x1b", 1, &ms));
      add("Esc to reply, ms", program, ms);
      respond(pty, "2", 1, nullptr);
    }
    peak = std::max(peak, PeakResidentKb(menu));
    childRun(pty, program, menu);
    const pid_t again = menuProcess(pty, program);
    peak = std::max(peak, PeakResidentKb(again));
    add("peak resident memory, KiB", program, peak);
    add("cursor or device queries", program, pty.queries());
  }

  const Floor& floor() const { return firstDrawFloor_; }

 private:
  pid_t menuProcess(Pty& pty, const Program& program) {
    if (program.ours) return pty.pid();
    for (int tries = 0; tries < 100; ++tries) {
      if (auto pid = FindProcess(pty.pid(), program.process)) return *pid;
      pty.pump(10);
    }
    return pty.pid();
  }

  // The bytes sent for `keys`: waits for at least `atLeast` bytes (or a
  // quiet spell when 0 are expected), then for the output to settle.
  double respond(Pty& pty, std::string_view keys, std::size_t atLeast,
                 double* ms) {
    const std::size_t before = pty.received();
    const auto sent = Clock::now();
    pty.send(keys);
    pty.settle([&] { return pty.received() >= before + atLeast; }, 60);
    if (ms != nullptr) *ms = MillisecondsSince(sent, pty.lastByte());
    return static_cast<double>(pty.received() - before);
  }

  // Enter at the menu: the chosen command runs; while it waits, the
  // memory of what waits for it is read; then it ends, and the redraw is
  // measured from there.
  void childRun(Pty& pty, const Program& program, pid_t menu) {
    pty.send("\r");
    bool started = false;
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (!started && Clock::now() < deadline) {
      pty.pump(10, fifos_.startedFd, &started);
    }
    if (!started) {
      std::fprintf(stderr, "%s: the command never ran\n",
                   program.name.c_str());
      return;
    }
    char byte;
    (void)!read(fifos_.startedFd, &byte, 1);
    while (pty.pump(20)) {
    }
    const pid_t waiting = program.ours ? menu : pty.pid();
    add("resident while a child runs, KiB", program, ResidentKb(waiting));
    const long writesBefore = program.ours ? WriteCalls(menu) : 0;
    const std::size_t before = pty.received();
    const int go = open(fifos_.go.c_str(), O_WRONLY);
    (void)!write(go, "g", 1);
    close(go);
    const auto ended = Clock::now();
    const std::string marker = program.ours ? kOurPrompt : kMenuShown;
    pty.settle(
        [&] { return pty.received() > before && pty.shows(marker); }, 80);
    add("redraw after a child, bytes", program, pty.received() - before);
    add("child's end to complete redraw, ms", program,
        MillisecondsSince(ended, pty.lastByte()));
    const pid_t again = menuProcess(pty, program);
    // A process's count takes in the children it has reaped: the quick
    // command's one write is not ours.
    add("redraw after a child, write() calls", program,
        WriteCalls(again) - writesBefore - (program.ours ? 1 : 0));
  }

  std::string child_;
  Fifos fifos_;
  Floor firstDrawFloor_;
};

// --- the table ----------------------------------------------------------------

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
  if (value == static_cast<long>(value) && std::abs(value) >= 10) {
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(value));
  } else {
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
  return text;
}

std::string Cell(const Summary& s) {
  if (!s.any) return "–";
  if (s.min == s.max) return Number(s.median);
  return Number(s.median) + " (" + Number(s.min) + "–" + Number(s.max) + ")";
}

}  // namespace

int main(int argc, char** argv) {
  std::string ours, child, printf, launchers, data;
  int runs = 12;
  bool withPeers = true;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--ours") ours = argv[i + 1];
    if (option == "--child") child = argv[i + 1];
    if (option == "--printf") printf = argv[i + 1];
    if (option == "--launchers") launchers = argv[i + 1];
    if (option == "--runs") runs = std::atoi(argv[i + 1]);
    if (option == "--data") data = argv[i + 1];
    if (option == "--peers") withPeers = std::string(argv[i + 1]) != "none";
  }
  if (ours.empty() || child.empty() || printf.empty() || launchers.empty()) {
    std::fprintf(stderr,
                 "usage: pty_bench --ours PATH --child PATH --printf PATH "
                 "--launchers DIR [--runs N] [--data FILE]\n");
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);

  std::vector<Program> programs = {{"tdwarden", {ours}, "tdwarden", true}};
  std::vector<std::string> notes;
  for (const char* peer : {"whiptail", "dialog", "fzf", "pdmenu"}) {
    if (!withPeers) break;
    const std::string binary = std::string("/usr/bin/") + peer;
    if (access(binary.c_str(), X_OK) != 0) {
      notes.push_back(std::string(peer) + " is not installed (not in this "
                      "distribution's archive): left out");
      continue;
    }
    programs.push_back(
        {peer, {"/bin/sh", launchers + "/" + peer + ".sh"}, peer, false});
  }

  const Fifos fifos = MakeFifos();
  Bench bench(child, fifos);
  for (int run = 0; run < runs; ++run) {
    bench.baseline("harness: printf started directly, ms", {printf});
    bench.baseline("harness: printf through sh, ms",
                   {"/bin/sh", "-c", "printf x"});
    for (const Program& program : programs) bench.run(program);
  }

  const auto median = [&](const std::string& figure, const std::string& name) {
    return Summarise(bench.samples[figure][name]).median;
  };
  // Each program's own start: the harness's cost of starting a program
  // the same way taken off.
  for (const Program& program : programs) {
    const double harness =
        median(program.ours ? "harness: printf started directly, ms"
                            : "harness: printf through sh, ms",
               "printf");
    for (double value :
         bench.samples["start to complete first draw, ms"][program.name]) {
      bench.samples["own start to complete first draw, ms"][program.name]
          .push_back(value - harness);
    }
  }
  for (const Program& program : programs) {
    std::error_code error;
    const auto binary = program.ours ? std::filesystem::path(ours)
                                     : std::filesystem::path("/usr/bin") /
                                           program.name;
    bench.samples["binary size, KiB"][program.name].push_back(
        static_cast<double>(std::filesystem::file_size(binary, error)) / 1024);
  }

  const Floor floor = bench.floor();
  const std::vector<std::string> figures = {
      "first draw, bytes",
      "first draw, write() calls",
      "redraw after a child, bytes",
      "redraw after a child, write() calls",
      "redraw after the empty answer, bytes",
      "typed character, bytes",
      "Backspace, bytes",
      "Esc clear, bytes",
      "start to complete first draw, ms",
      "own start to complete first draw, ms",
      "child's end to complete redraw, ms",
      "key to echo, ms",
      "Esc to reply, ms",
      "peak resident memory, KiB",
      "resident while a child runs, KiB",
      "binary size, KiB",
      "shared libraries",
      "cursor or device queries",
  };
  // Lower is better everywhere; the best peer is the one with the lowest
  // median.
  std::printf("| figure |");
  for (const Program& p : programs) std::printf(" %s |", p.name.c_str());
  std::printf(" floor | ours / best peer | ours / floor |\n|---|");
  for (std::size_t i = 0; i < programs.size() + 3; ++i) std::printf("---|");
  std::printf("\n");
  for (const std::string& figure : figures) {
    std::printf("| %s |", figure.c_str());
    std::optional<double> bestPeer;
    std::string bestName;
    for (const Program& p : programs) {
      const Summary s = Summarise(bench.samples[figure][p.name]);
      std::printf(" %s |", Cell(s).c_str());
      if (!p.ours && s.any && (!bestPeer || s.median < *bestPeer)) {
        bestPeer = s.median;
        bestName = p.name;
      }
    }
    const Summary ourSummary = Summarise(bench.samples[figure]["tdwarden"]);
    const bool floored = figure.rfind("first draw, bytes", 0) == 0 ||
                         figure.rfind("redraw after a child, bytes", 0) == 0;
    std::printf(" %s |", floored ? Number(floor.total()).c_str() : "");
    if (bestPeer && *bestPeer > 0 && ourSummary.any) {
      std::printf(" %s (%s) |", Number(ourSummary.median / *bestPeer).c_str(),
                  bestName.c_str());
    } else {
      std::printf(" |");
    }
    std::printf(" %s |\n",
                floored ? Number(ourSummary.median / floor.total()).c_str()
                        : "");
  }
  std::printf("\nFloor of the first draw: %zu B = %zu glyph bytes in %zu "
              "runs, %zu B of cursor moves, %zu colour changes (%zu B), one "
              "erase (%zu B).\n",
              floor.total(), floor.glyphBytes, floor.runs, floor.moveBytes,
              floor.colourChanges, floor.colourBytes, floor.eraseBytes);
  std::printf("Harness: printf started directly %s ms, through sh %s ms "
              "(medians; taken off the start times).\n",
              Number(median("harness: printf started directly, ms", "printf"))
                  .c_str(),
              Number(median("harness: printf through sh, ms", "printf"))
                  .c_str());
  std::printf("%d runs of each program, interleaved.\n", runs);
  for (const std::string& note : notes) std::printf("Note: %s.\n", note.c_str());

  // The targets, from the same run.
  const auto ours_ = [&](const std::string& figure) {
    return Summarise(bench.samples[figure]["tdwarden"]);
  };
  struct Target {
    std::string what;
    bool met;
  };
  const double limit = 1.10 * static_cast<double>(floor.total());
  std::vector<Target> targets = {
      {"first draw at most 1.10x the floor, in one write",
       ours_("first draw, bytes").max <= limit &&
           ours_("first draw, write() calls").max == 1},
      {"redraw after a child at most 1.10x the floor, in one write",
       ours_("redraw after a child, bytes").max <= limit &&
           ours_("redraw after a child, write() calls").max == 1},
      {"redraw after the empty answer 0 B",
       ours_("redraw after the empty answer, bytes").max == 0},
      {"a typed character its glyph's byte alone",
       ours_("typed character, bytes").max == 1},
      {"Backspace at most 3 B", ours_("Backspace, bytes").max <= 3},
      {"the Esc clear at most 12 B", ours_("Esc clear, bytes").max <= 12},
      {"no cursor or device query on the menu's usual path",
       ours_("cursor or device queries").max == 0},
  };
  // Memory and time depend on how the program was built and linked; they
  // are judged with the peers, on the release build.
  if (withPeers) {
    // 1.0 MB as the figures the target came with count it (dialog's
    // 3,280 KiB given as 3.2 MB): 1,024 KiB.
    targets.push_back(
        {"peak resident memory at most 1.0 MB (1,024 KiB), also while a "
         "child runs",
         ours_("peak resident memory, KiB").max <= 1024 &&
             ours_("resident while a child runs, KiB").max <= 1024});
    std::optional<double> fastest;
    for (const Program& p : programs) {
      if (p.ours) continue;
      const double start =
          median("own start to complete first draw, ms", p.name);
      if (!fastest || start < *fastest) fastest = start;
    }
    targets.push_back(
        {"own start at most 0.5x the fastest peer's",
         fastest && ours_("own start to complete first draw, ms").median <=
                        0.5 * *fastest});
  }
  unlink(fifos.started.c_str());
  unlink(fifos.go.c_str());
  rmdir(fifos.directory.c_str());

  bool allMet = true;
  std::printf("\nTargets:\n");
  for (const Target& t : targets) {
    std::printf("- %s: %s\n", t.what.c_str(), t.met ? "met" : "NOT MET");
    allMet = allMet && t.met;
  }

  if (!data.empty()) {
    // For the chart: name, first draw bytes, redraw bytes, start to
    // complete first draw in ms (harness included).
    std::ofstream out(data);
    for (const Program& p : programs) {
      out << p.name << ' ' << median("first draw, bytes", p.name) << ' '
          << median("redraw after a child, bytes", p.name) << ' '
          << median("start to complete first draw, ms", p.name) << '\n';
    }
    out << "floor " << floor.total() << ' ' << floor.total() << " 0\n";
    out << "printf 0 0 "
        << median("harness: printf started directly, ms", "printf") << '\n';
  }
  return allMet ? 0 : 1;
}
