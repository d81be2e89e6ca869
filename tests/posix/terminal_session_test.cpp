// The terminal session in a child under a pseudo-terminal: raw mode while it
// owns the terminal, the settings found given back exactly on every end, and
// the signals that end, stop, continue or resize it.
#include "platform/posix/terminal_session.h"

#include <gtest/gtest.h>
#include <dirent.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ostream>
#include <string>

#include "platform/posix/keyboard.h"
#include "support/pty_session.h"

namespace {

constexpr std::string_view kGiveBack = "<given back>";

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
         a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) &&
         cfgetospeed(&a) == cfgetospeed(&b);
}

bool IsRaw(const termios& t) {
  return !(t.c_lflag & (ECHO | ICANON | ISIG | IEXTEN)) &&
         !(t.c_iflag & (ICRNL | IXON | INLCR | IGNCR)) &&
         !(t.c_oflag & OPOST) && t.c_cc[VMIN] == 1;
}

// Settings a user might have: not the pty's defaults, so that "given back"
// cannot pass by chance.
termios UnusualSettings(termios t) {
  t.c_lflag &= ~ECHOCTL;
  t.c_cc[VERASE] = 0x08;
  t.c_cc[VINTR] = 0x18;
  return t;
}

// A continue after a stop and a new size, told to the test as taken.
void ReportFlags(TerminalSession& session) {
  if (session.takeResumed()) session.write("<resumed>");
  if (session.takeSizeChanged()) {
    const ScreenSize size = session.size();
    session.write("<size " + std::to_string(size.width) + "x" +
                  std::to_string(size.height) + ">");
  }
}

// Waits for one key as the program does, reporting the flags whenever a
// signal wakes the wait. The key's character code is the answer, -1 a
// hang-up.
int ReadKeyReporting(TerminalSession& session) {
  Keyboard keyboard(
      session.fd(), TextEncoding::Utf8, [&session] { ReportFlags(session); },
      session.wakeFd());
  const KeyEvent event = keyboard.readKey();
  return event.status == KeyStatus::HangUp ? -1 : event.key.character;
}

// The program's life in small: take everything, say so, wait for a key,
// give everything back. The exit code is the key.
int OwnTheTerminalUntilAKey() {
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);  // SIGQUIT would leave a core file
  TerminalSession session;
  session.open();
  session.takeSignals();
  session.takeTerminal();
  session.setGiveBackBytes(kGiveBack);
  session.write(session.modesOn());
  session.write("<ready>");
  const int key = ReadKeyReporting(session);
  session.restoreTerminal();
  session.restoreSignals();
  return key;
}

class TerminalSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pty.setTerminalSettings(UnusualSettings(pty.terminalSettings()));
    before = pty.terminalSettings();
  }
  void StartOwning() {
    pty.startFunction(OwnTheTerminalUntilAKey);
    ASSERT_TRUE(pty.waitForOutput("<ready>"));
  }

  PtySession pty;
  termios before{};
};

TEST_F(TerminalSessionTest, RunsRawAndGivesBackExactlyWhatItFound) {
  StartOwning();
  const termios during = pty.terminalSettings();
  EXPECT_TRUE(IsRaw(during));
  EXPECT_EQ(pty.output().find("\x1b[?2004h"), 0u) << "bracketed paste on";

  pty.send("q");
  const ExitStatus status = pty.waitForExit();
  ASSERT_TRUE(status.exited) << Describe(status);
  EXPECT_EQ(status.code, 'q');
  EXPECT_TRUE(SameSettings(pty.terminalSettings(), before));
  EXPECT_NE(pty.output().find("\x1b[?2004l"), std::string::npos);
}

TEST_F(TerminalSessionTest, SignalKeysArriveAsBytes) {
  StartOwning();
  pty.send("\x03");  // Ctrl+C: no SIGINT while the signal keys are off
  const ExitStatus status = pty.waitForExit();
  ASSERT_TRUE(status.exited) << Describe(status);
  EXPECT_EQ(status.code, 3);
}

TEST_F(TerminalSessionTest, KeysTypedBeforeTheStartAreKept) {
  pty.send("k");
  pty.startFunction(OwnTheTerminalUntilAKey);
  const ExitStatus status = pty.waitForExit();
  ASSERT_TRUE(status.exited) << Describe(status);
  EXPECT_EQ(status.code, 'k');
}

class EndingSignal : public TerminalSessionTest,
                     public ::testing::WithParamInterface<int> {};

TEST_P(EndingSignal, GivesTheTerminalBackAndEndsByTheSameSignal) {
  StartOwning();
  pty.signal(GetParam());
  const ExitStatus status = pty.waitForExit();
  ASSERT_TRUE(status.signalled) << Describe(status);
  EXPECT_EQ(status.signal, GetParam());
  EXPECT_TRUE(SameSettings(pty.terminalSettings(), before));
  const std::string& out = pty.output();
  EXPECT_NE(out.find(std::string(kGiveBack) + "\x1b[?2004l"),
            std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(FromOutside, EndingSignal,
                         ::testing::Values(SIGTERM, SIGHUP, SIGINT, SIGQUIT),
                         [](const auto& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

// The program's own faults, made the way they happen.
struct Fault {
  const char* name;
  int signal;
  void (*make)();
  friend void PrintTo(const Fault& fault, std::ostream* out) {
    *out << fault.name;
  }
};

const Fault kFaults[] = {
    {"abort", SIGABRT, [] { abort(); }},
    {"write_to_read_only_page", SIGSEGV,
     [] {
       // Not a null pointer: UBSan would stop that write before it faults.
       void* page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS,
                         -1, 0);
       *static_cast<volatile char*>(page) = 1;
     }},
    {"bus_error", SIGBUS, [] { raise(SIGBUS); }},
    {"arithmetic", SIGFPE, [] { raise(SIGFPE); }},
    {"trap", SIGILL, [] { __builtin_trap(); }},
};

// Where a dump goes (the pattern "core" writes into the working directory)
// and how big it may be; the default action under the same limits is what
// the program's end is compared with.
void AllowCoreDumpIn(const std::string& directory) {
  const rlimit someCore{64 << 20, 64 << 20};
  setrlimit(RLIMIT_CORE, &someCore);
  if (chdir(directory.c_str()) != 0) _exit(126);
}

class FaultInTheProgram : public TerminalSessionTest,
                          public ::testing::WithParamInterface<Fault> {
 protected:
  FaultInTheProgram()
      : dumps(::testing::TempDir() + "tdwarden_dumps_" +
              std::to_string(getpid())) {
    mkdir(dumps.c_str(), 0700);
  }
  ~FaultInTheProgram() override {
    if (DIR* dir = opendir(dumps.c_str())) {
      while (dirent* entry = readdir(dir))
        if (entry->d_name[0] != '.') unlink((dumps + "/" + entry->d_name).c_str());
      closedir(dir);
    }
    rmdir(dumps.c_str());
  }
  std::string dumps;
};

TEST_P(FaultInTheProgram, GivesTheTerminalBackAndEndsByItWithTheDumpDue) {
  static const Fault* fault;
  static const std::string* directory;
  fault = &GetParam();
  directory = &dumps;

  PtySession plain;
  plain.startFunction([] {
    AllowCoreDumpIn(*directory);
    fault->make();
    return 0;
  });
  const ExitStatus byDefault = plain.waitForExit();
  ASSERT_TRUE(byDefault.signalled) << Describe(byDefault);

  pty.startFunction([] {
    AllowCoreDumpIn(*directory);
    TerminalSession session;
    session.open();
    session.takeSignals();
    session.takeTerminal();
    session.setGiveBackBytes(kGiveBack);
    session.write("<ready>");
    fault->make();
    return 0;
  });
  const ExitStatus status = pty.waitForExit();
  ASSERT_TRUE(status.signalled) << Describe(status);
  EXPECT_EQ(status.signal, GetParam().signal);
  EXPECT_EQ(status.coreDumped, byDefault.coreDumped);
  EXPECT_TRUE(SameSettings(pty.terminalSettings(), before));
  EXPECT_NE(pty.output().find(std::string(kGiveBack) + "\x1b[?2004l"),
            std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultInTheProgram, ::testing::ValuesIn(kFaults),
                         [](const auto& info) {
                           return std::string(info.param.name);
                         });

// With nothing of the caller's to give back, the session's own modes still go.
TEST_F(TerminalSessionTest, EmptyGiveBackBytesStillSwitchTheModesOff) {
  pty.startFunction([] {
    TerminalSession session;
    session.open();
    session.takeSignals();
    session.takeTerminal();
    session.setGiveBackBytes({});
    session.write(session.modesOn());
    session.write("<ready>");
    return ReadKeyReporting(session);
  });
  ASSERT_TRUE(pty.waitForOutput("<ready>"));
  pty.signal(SIGTERM);
  const ExitStatus status = pty.waitForExit();
  ASSERT_TRUE(status.signalled) << Describe(status);
  EXPECT_EQ(pty.output().substr(pty.output().find("<ready>")),
            "<ready>\x1b[?2004l");
  EXPECT_TRUE(SameSettings(pty.terminalSettings(), before));
}

TEST_F(TerminalSessionTest, StopGivesBackAndContinueTakesAgainAndAsksRepaint) {
  StartOwning();
  pty.signal(SIGTSTP);
  const ExitStatus stopped = pty.waitForExit(PtySession::kTimeout, true);
  ASSERT_TRUE(stopped.stopped) << Describe(stopped);
  EXPECT_EQ(stopped.signal, SIGTSTP);
  EXPECT_TRUE(SameSettings(pty.terminalSettings(), before));
  EXPECT_TRUE(pty.waitForOutput(kGiveBack));

  pty.signal(SIGCONT);
  ASSERT_TRUE(pty.waitForOutput("<resumed>"));
  EXPECT_TRUE(IsRaw(pty.terminalSettings()));

  pty.send("q");  // and it still reads keys
  const ExitStatus status = pty.waitForExit();
  ASSERT_TRUE(status.exited) << Describe(status);
  EXPECT_EQ(status.code, 'q');
}

TEST_F(TerminalSessionTest, ContinueAfterAnUnseenStopTakesRawModeAgain) {
  StartOwning();
  pty.signal(SIGSTOP);
  ASSERT_TRUE(pty.waitForExit(PtySession::kTimeout, true).stopped);
  pty.setTerminalSettings(before);  // as a shell does while the job is stopped
  pty.signal(SIGCONT);
  ASSERT_TRUE(pty.waitForOutput("<resumed>"));
  EXPECT_TRUE(IsRaw(pty.terminalSettings()));
  pty.send("q");
  EXPECT_TRUE(pty.waitForExit().exited);
}

TEST_F(TerminalSessionTest, NewSizeIsReportedOnce) {
  StartOwning();
  pty.resize(30, 100);
  ASSERT_TRUE(pty.waitForOutput("<size 100x30>"));
  pty.send("q");
  EXPECT_TRUE(pty.waitForExit().exited);
  EXPECT_EQ(pty.output().find("<size", pty.output().find("<size") + 1),
            std::string::npos);
}

// The signal lands after the last look at the flags and before the wait
// begins: raise() runs its handler before it returns, so there is no signal
// left to break into the wait, only the flag and the wake it leaves.
int SignalJustBeforeTheKeyWait(int number) {
  TerminalSession session;
  session.open();
  session.takeSignals();
  session.takeTerminal();
  session.write("<ready>");
  raise(number);
  const int key = ReadKeyReporting(session);
  session.restoreTerminal();
  session.restoreSignals();
  return key;
}

struct LateSignal {
  std::string_view name;
  int number;
  std::string_view report;
  friend void PrintTo(const LateSignal& late, std::ostream* out) {
    *out << late.name;
  }
};

class SignalBeforeTheWait : public TerminalSessionTest,
                            public ::testing::WithParamInterface<LateSignal> {};

TEST_P(SignalBeforeTheWait, WakesTheWaitWithoutAKey) {
  const LateSignal late = GetParam();
  pty.startFunction([&] { return SignalJustBeforeTheKeyWait(late.number); });
  ASSERT_TRUE(pty.waitForOutput("<ready>"));
  if (late.number == SIGTSTP) {
    ASSERT_TRUE(pty.waitForExit(PtySession::kTimeout, true).stopped);
    pty.signal(SIGCONT);
  }
  EXPECT_TRUE(pty.waitForOutput(late.report)) << "seen only after a key";
  pty.send("q");
  const ExitStatus status = pty.waitForExit();
  ASSERT_TRUE(status.exited) << Describe(status);
  EXPECT_EQ(status.code, 'q');
}

constexpr LateSignal kLateSignals[] = {
    {"Resize", SIGWINCH, "<size 80x25>"},
    {"Continue", SIGCONT, "<resumed>"},
    {"StopThenContinue", SIGTSTP, "<resumed>"},
};

INSTANTIATE_TEST_SUITE_P(JustBeforeTheWait, SignalBeforeTheWait,
                         ::testing::ValuesIn(kLateSignals),
                         [](const auto& info) {
                           return std::string(info.param.name);
                         });

TEST(TerminalSessionStart, SignalIgnoredAtStartStaysIgnoredAlsoForTheChild) {
  PtyOptions options;
  options.ignoredSignals = {SIGHUP};
  PtySession pty(options);
  pty.startFunction([] {
    TerminalSession session;
    session.open();
    session.takeSignals();
    session.takeTerminal();
    session.write("<ready>");
    const int key = ReadKeyReporting(session);
    const bool hupToDefault = sigismember(&session.signalsToDefault(), SIGHUP);
    const bool intToDefault = sigismember(&session.signalsToDefault(), SIGINT);
    session.restoreTerminal();
    return key == 'q' && !hupToDefault && intToDefault ? 0 : 1;
  });
  ASSERT_TRUE(pty.waitForOutput("<ready>"));
  pty.signal(SIGHUP);
  pty.send("q");
  const ExitStatus status = pty.waitForExit();
  ASSERT_TRUE(status.exited) << Describe(status);
  EXPECT_EQ(status.code, 0);
}

// While a launched program runs: the settings found at start, Ctrl+C the
// child's (ignored here), and a stop that simply stops.
TEST_F(TerminalSessionTest, LentForALaunchAndTakenBackAfterwards) {
  pty.startFunction([] {
    TerminalSession session;
    session.open();
    session.takeSignals();
    session.takeTerminal();
    session.lendTerminal();
    session.lendSignals();
    session.write("<lent>");
    char line[16];
    if (read(session.fd(), line, sizeof line) <= 0) return 1;  // one line
    session.reclaimSignals();
    session.reclaimTerminal();
    session.write("<reclaimed>");
    const int key = ReadKeyReporting(session);
    session.restoreTerminal();
    return key;
  });
  ASSERT_TRUE(pty.waitForOutput("<lent>"));
  EXPECT_TRUE(SameSettings(pty.terminalSettings(), before));
  pty.signal(SIGINT);
  pty.signal(SIGQUIT);
  pty.signal(SIGTSTP);
  ASSERT_TRUE(pty.waitForExit(PtySession::kTimeout, true).stopped);
  pty.signal(SIGCONT);
  pty.send("x\n");
  ASSERT_TRUE(pty.waitForOutput("<reclaimed>"));
  EXPECT_TRUE(IsRaw(pty.terminalSettings()));
  pty.send("q");
  const ExitStatus status = pty.waitForExit();
  ASSERT_TRUE(status.exited) << Describe(status);
  EXPECT_EQ(status.code, 'q');
}

TEST(TerminalSessionStart, WithoutControllingTerminalTouchesNothing) {
  PtyOptions options;
  options.noControllingTerminal = true;
  PtySession pty(options);
  pty.startFunction([] {
    TerminalSession session;
    session.open();
    session.takeSignals();
    session.takeTerminal();
    const bool ok = !session.hasTerminal() && !session.ownsTerminal() &&
                    session.size() == ScreenSize{80, 25} &&
                    session.modesOn().empty();
    session.write("never shown");
    session.restoreTerminal();
    session.restoreSignals();
    return ok ? 0 : 1;
  });
  const ExitStatus status = pty.waitForExit();
  ASSERT_TRUE(status.exited) << Describe(status);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(pty.output(), "");
}

}  // namespace
