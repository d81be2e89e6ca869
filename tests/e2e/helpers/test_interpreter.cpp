// A stand-in command interpreter for the end-to-end tests, which point
// COMSPEC at it. Run as `test_interpreter -c LINE` or alone (the empty
// command line).
//
// Every run appends to the file named by TEST_INTERPRETER_LOG (if set) a
// line "run", then its arguments, one per line, then what the script asks
// to report.
//
// The script: the command line itself when its first word is one of the
// verbs below, otherwise TEST_INTERPRETER_SCRIPT (the menu's own command
// lines are fixed, so a test chooses the behaviour there). Steps are
// separated by ';' (not "\;") and run in order:
//   draw TEXT      write TEXT to standard output; \e \r \n \\ \; are escapes
//   wait           read what standard input holds (in line mode the whole
//                  line, so nothing is left for the menu); logs its first
//                  byte as "got XX" (hex), or "got end" when input has ended
//   take N         read N bytes of standard input, one at a time, and log
//                  them as "took BYTES" (CR and LF as \r and \n), or fewer
//                  when input ends first
//   row25          leave the cursor on the last row (CSI 25;1H)
//   raw            leave the terminal in raw mode with echo off
//   sleep MS       pause MS milliseconds
//   signal-report  log whether SIGINT and SIGQUIT are ignored and blocked
//   tty-report     log the terminal's ICANON, ECHO and ISIG flags
//   exit N         end at once with status N
//   sigint-wait    catch SIGINT, log "ready", wait until it arrives, log
//                  "got SIGINT"
//   catch NAME     catch SIGNAME (TERM or HUP), log "ready", wait until it
//                  arrives, log "got SIGNAME"
//   flags-report   log whether standard input and output are non-blocking
//   nonblock       set O_NONBLOCK on standard input and output, and leave it
//   steal-foreground  make a process group of its own the terminal's
//                  foreground group, and leave it so
//   on WORD STEP   run STEP only when the command line's first word is WORD
//                  (so one script can treat choice 6's two editors apart)
// The interpreter ends with status 0 after the last step.
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace {

void log(const std::string& line) {
  const char* path = std::getenv("TEST_INTERPRETER_LOG");
  if (path == nullptr) return;
  if (FILE* file = std::fopen(path, "a")) {
    std::fprintf(file, "%s\n", line.c_str());
    std::fclose(file);
  }
}

std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

// An escaped "\;" stays in its step (a colour sequence needs it).
std::size_t separatorFrom(std::string_view script, std::size_t at) {
  for (; at < script.size(); ++at) {
    if (script[at] == '\\')
      ++at;
    else if (script[at] == ';')
      return at;
  }
  return script.size();
}

std::vector<std::string> steps(std::string_view script) {
  std::vector<std::string> result;
  std::size_t start = 0;
  while (start <= script.size()) {
    const std::size_t end = separatorFrom(script, start);
    if (std::string step = trimmed(script.substr(start, end - start));
        !step.empty())
      result.push_back(step);
    start = end + 1;
  }
  return result;
}

std::string unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char next = text[++i];
    out += next == 'e'   ? '\x1b'
           : next == 'r' ? '\r'
           : next == 'n' ? '\n'
                         : next;
  }
  return out;
}

void writeOut(const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(1, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

void waitForInput() {
  unsigned char bytes[256];
  if (read(0, bytes, sizeof bytes) > 0) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02X", bytes[0]);
    log(std::string("got ") + hex);
  } else {
    log("got end");
  }
}

void take(int count) {
  std::string taken;
  unsigned char byte = 0;
  while (count-- > 0 && read(0, &byte, 1) == 1) {
    taken += byte == '\r' ? std::string("\\r")
             : byte == '\n' ? std::string("\\n")
                            : std::string(1, static_cast<char>(byte));
  }
  log("took " + taken);
}

void leaveRaw() {
  termios settings{};
  if (tcgetattr(0, &settings) != 0) return;
  cfmakeraw(&settings);
  tcsetattr(0, TCSANOW, &settings);
}

void signalReport() {
  sigset_t blocked;
  sigprocmask(SIG_SETMASK, nullptr, &blocked);
  for (auto [signal, name] :
       {std::pair{SIGINT, "SIGINT"}, {SIGQUIT, "SIGQUIT"}}) {
    struct sigaction now {};
    sigaction(signal, nullptr, &now);
    log(std::string(name) +
        (now.sa_handler == SIG_IGN ? " ignored" : " not-ignored") +
        (sigismember(&blocked, signal) ? " blocked" : " not-blocked"));
  }
}

void ttyReport() {
  termios settings{};
  if (tcgetattr(0, &settings) != 0) {
    log("tty none");
    return;
  }
  auto flag = [&](const char* name, tcflag_t bit) {
    return std::string(" ") + name + ((settings.c_lflag & bit) ? "=1" : "=0");
  };
  log("tty" + flag("icanon", ICANON) + flag("echo", ECHO) + flag("isig", ISIG));
}

volatile sig_atomic_t caught = 0;

// Logs "ready" once the handler is in place, so a test knows when to send.
void waitForSignal(int number, const std::string& name) {
  sigset_t awaited, before;
  sigemptyset(&awaited);
  sigaddset(&awaited, number);
  sigprocmask(SIG_BLOCK, &awaited, &before);
  struct sigaction catcher {};
  catcher.sa_handler = [](int) { caught = 1; };
  sigemptyset(&catcher.sa_mask);
  sigaction(number, &catcher, nullptr);
  log("ready");
  while (!caught) sigsuspend(&before);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  log("got SIG" + name);
}

void flagsReport() {
  auto state = [](int handle) {
    const int flags = fcntl(handle, F_GETFL);
    return std::string(flags >= 0 && (flags & O_NONBLOCK) ? "non-blocking"
                                                           : "blocking");
  };
  log("stdin " + state(0) + " stdout " + state(1));
}

void leaveNonBlocking() {
  for (int handle : {0, 1}) {
    const int flags = fcntl(handle, F_GETFL);
    if (flags >= 0) fcntl(handle, F_SETFL, flags | O_NONBLOCK);
  }
}

void stealForeground() {
  signal(SIGTTOU, SIG_IGN);
  if (setpgid(0, 0) != 0 || tcsetpgrp(0, getpgrp()) != 0) log("steal failed");
}

std::string firstWord(std::string_view text) {
  const std::string line = trimmed(text);
  return line.substr(0, line.find(' '));
}

void runStep(const std::string& step, const std::string& commandLine) {
  const auto blank = step.find(' ');
  const std::string verb = step.substr(0, blank);
  const std::string argument =
      blank == std::string::npos ? "" : step.substr(blank + 1);
  if (verb == "draw")
    writeOut(unescaped(argument));
  else if (verb == "wait")
    waitForInput();
  else if (verb == "take")
    take(std::atoi(argument.c_str()));
  else if (verb == "row25")
    writeOut("\x1b[25;1H");
  else if (verb == "raw")
    leaveRaw();
  else if (verb == "sleep")
    std::this_thread::sleep_for(
        std::chrono::milliseconds(std::atoi(argument.c_str())));
  else if (verb == "signal-report")
    signalReport();
  else if (verb == "tty-report")
    ttyReport();
  else if (verb == "exit")
    std::exit(std::atoi(argument.c_str()));
  else if (verb == "sigint-wait")
    waitForSignal(SIGINT, "INT");
  else if (verb == "catch")
    waitForSignal(argument == "HUP" ? SIGHUP : SIGTERM, argument);
  else if (verb == "flags-report")
    flagsReport();
  else if (verb == "nonblock")
    leaveNonBlocking();
  else if (verb == "steal-foreground")
    stealForeground();
  else if (verb == "on") {
    const auto space = argument.find(' ');
    if (space != std::string::npos &&
        argument.substr(0, space) == firstWord(commandLine))
      runStep(argument.substr(space + 1), commandLine);
  }
}

bool isVerb(const std::string& word) {
  for (const char* verb :
       {"draw", "wait", "take", "row25", "raw", "sleep", "signal-report",
        "tty-report", "exit", "sigint-wait", "catch", "flags-report",
        "nonblock", "steal-foreground", "on"})
    if (word == verb) return true;
  return false;
}

std::string scriptFor(int argc, char** argv) {
  if (argc >= 3 && std::string_view(argv[1]) == "-c") {
    const std::string line = trimmed(argv[2]);
    if (isVerb(line.substr(0, line.find_first_of(" ;")))) return line;
  }
  const char* fromEnvironment = std::getenv("TEST_INTERPRETER_SCRIPT");
  return fromEnvironment == nullptr ? "" : fromEnvironment;
}

}  // namespace

int main(int argc, char** argv) {
  log("run");
  for (int i = 0; i < argc; ++i) log(argv[i]);
  const std::string commandLine =
      argc >= 3 && std::string_view(argv[1]) == "-c" ? argv[2] : "";
  for (const std::string& step : steps(scriptFor(argc, argv)))
    runStep(step, commandLine);
  return 0;
}
