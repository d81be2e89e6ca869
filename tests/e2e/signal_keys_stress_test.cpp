// Signal keys in type-ahead while the terminal changes hands: a flood of
// "1", Enter, a signal key and random bytes keeps the program launching
// children, so the kernel meets unread Ctrl+\ and Ctrl+C in every mode the
// terminal passes through. Whatever instant a signal lands on, the program
// must not die of a key meant for a child, and every end must give the
// terminal back as it was found.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <ostream>
#include <random>
#include <string>

#include "e2e/program_session.h"
#include "support/pty_session.h"

namespace {

using namespace e2e;

// Bytes a user could type that neither end the program nor hold up the
// test: no '8' (the farewell), no Ctrl+C (the break key, which the Ctrl+C
// flood sends on purpose), no Ctrl+Z (it would stop the job) and no Ctrl+S
// (it would hold the output back).
std::string RandomBytes(std::mt19937& random, int count) {
  std::uniform_int_distribution<int> byte(0, 255);
  std::string bytes;
  while (static_cast<int>(bytes.size()) < count) {
    const int b = byte(random);
    if (b == '8' || b == 0x03 || b == 0x1a || b == 0x13) continue;
    bytes += static_cast<char>(b);
  }
  return bytes;
}

// The last time the program switched a mode of its own on, it switched it
// off again later.
bool SwitchedOffAfterLastOn(const std::string& out, std::string_view on,
                            std::string_view off) {
  const std::size_t lastOn = out.rfind(on);
  if (lastOn == std::string::npos) return true;
  const std::size_t lastOff = out.rfind(off);
  return lastOff != std::string::npos && lastOff > lastOn;
}

struct Flood {
  const char* name;
  // Every chunk brings a Ctrl+\; one in so many also a Ctrl+C, which ends
  // the run when the menu reads it (0: none).
  int ctrlCEvery;
  friend void PrintTo(const Flood& flood, std::ostream* out) {
    *out << flood.name;
  }
};

class SignalKeysInTypeAhead : public ::testing::TestWithParam<Flood> {
 protected:
  void SetUp() override {
    // Children killed by Ctrl+\ would leave core files behind.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
  }

  // Ends a run that outlived its flood through the break key and the key
  // prompt, once the program has caught up with what was sent.
  static void EndByTheBreakKey(PtySession& pty) {
    for (int tries = 0; tries < 20 && pty.output().find("*Break*") == std::string::npos;
         ++tries) {
      pty.waitFor([&] { return WaitingForInput(pty.pid()); });
      pty.send("\x03");  // lost when a child takes it as its SIGINT
      pty.waitForOutput("*Break*", std::chrono::milliseconds(500));
    }
    pty.waitFor([&] {
      return pty.screen().rowText(19) == "Hit any key to return to system" &&
             WaitingForInput(pty.pid());
    });
    pty.send(" ");
  }
};

TEST_P(SignalKeysInTypeAhead, NeverKillTheProgramAndEveryEndGivesTheTerminalBack) {
  constexpr int kRuns = 12;
  constexpr int kChunksPerRun = 150;
  const auto budget = std::chrono::seconds(12);
  const auto started = std::chrono::steady_clock::now();
  std::mt19937 random(20261223);
  int launchesSeen = 0;
  for (int run = 0; run < kRuns; ++run) {
    if (std::chrono::steady_clock::now() - started > budget) break;
    SCOPED_TRACE("run " + std::to_string(run));
    PtyOptions options;
    options.environment.push_back({"COMSPEC", kInterpreter});
    PtySession pty(options);
    pty.setTerminalSettings(UserSettings(pty.terminalSettings()));
    const termios found = pty.terminalSettings();
    pty.start(TDWARDEN_PATH);
    ASSERT_TRUE(WaitForMenu(pty)) << ScreenText(pty.screen());

    for (int chunk = 0; chunk < kChunksPerRun; ++chunk) {
      const int every = GetParam().ctrlCEvery;
      const bool ctrlC = every > 0 && chunk % every == every - 1;
      pty.send("1\r\x1c" + std::string(ctrlC ? "\x03" : "") +
               RandomBytes(random, 6));
      if (!pty.waitForExit(std::chrono::milliseconds(0)).timedOut) break;
    }
    if (pty.waitForExit(std::chrono::milliseconds(0)).timedOut)
      EndByTheBreakKey(pty);
    const ExitStatus status = pty.waitForExit();

    const std::string& out = pty.output();
    // A run that the flood itself brought to its end may meet a signal key
    // once the terminal has its signal keys again: then the program has
    // already given everything back.
    const bool endHadBegun = out.find("*Break*") != std::string::npos;
    EXPECT_TRUE((status.exited && status.code == 0) ||
                (status.signalled && endHadBegun &&
                 (status.signal == SIGINT || status.signal == SIGQUIT)))
        << Describe(status) << "\n" << ScreenText(pty.screen());
    EXPECT_TRUE(SameSettings(pty.terminalSettings(), found))
        << "terminal settings not as found after " << Describe(status);
    EXPECT_TRUE(SwitchedOffAfterLastOn(out, "\x1b[?7l", "\x1b[?7h"))
        << "autowrap left off";
    EXPECT_TRUE(SwitchedOffAfterLastOn(out, "\x1b[?2004h", "\x1b[?2004l"))
        << "bracketed paste left on";
    std::size_t at = 0;
    while ((at = out.find("Executing TideGate", at)) != std::string::npos) {
      ++launchesSeen;
      ++at;
    }
    if (HasFailure()) break;
  }
  EXPECT_GT(launchesSeen, 40) << "the flood must keep the program launching";
}

INSTANTIATE_TEST_SUITE_P(
    Floods, SignalKeysInTypeAhead,
    ::testing::Values(Flood{"CtrlBackslash", 0},
                      Flood{"CtrlBackslashAndCtrlC", 8}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
