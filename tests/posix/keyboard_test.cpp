#include "platform/posix/keyboard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "support/key_names.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// A pseudo-terminal in raw mode: the keyboard reads the terminal side, the
// test types on the other.
class PtyKeyboard : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&typist_, &terminal_, nullptr, nullptr, nullptr), 0);
    termios raw{};
    ASSERT_EQ(tcgetattr(terminal_, &raw), 0);
    cfmakeraw(&raw);
    ASSERT_EQ(tcsetattr(terminal_, TCSANOW, &raw), 0);
  }
  void TearDown() override {
    if (typist_ >= 0) close(typist_);
    close(terminal_);
  }

  void type(std::string_view bytes) {
    ASSERT_EQ(write(typist_, bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
  }
  // Waits until what was typed can be read on the terminal side.
  void waitUntilReadable() {
    pollfd p{terminal_, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 2000), 1);
  }
  // readKey itself, blocking; if it gives nothing within a second the other
  // end is closed to free it, and the test fails.
  std::string blockingReadKey(Keyboard& keyboard) {
    std::promise<KeyEvent> read;
    std::future<KeyEvent> event = read.get_future();
    std::thread reader([&] { read.set_value(keyboard.readKey()); });
    const bool came =
        event.wait_for(std::chrono::seconds(1)) == std::future_status::ready;
    if (!came) hangUp();
    reader.join();
    const KeyEvent e = event.get();
    if (!came) return "nothing";
    return e.status == KeyStatus::HangUp ? "hang-up" : keyName(e.key);
  }
  void hangUp() {
    close(typist_);
    typist_ = -1;
  }

  // Reads `count` keys, each within a second, so that a key that never
  // comes fails the test instead of hanging it.
  std::vector<std::string> readKeys(Keyboard& keyboard, int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back(readKeyWithin(keyboard));
    return names;
  }
  static std::string readKeyWithin(Keyboard& keyboard) {
    const auto deadline = steady_clock::now() + std::chrono::seconds(1);
    while (!keyboard.keyWaiting()) {
      if (steady_clock::now() > deadline) return "nothing";
      std::this_thread::sleep_for(milliseconds(1));
    }
    const KeyEvent e = keyboard.readKey();
    return e.status == KeyStatus::HangUp ? "hang-up" : keyName(e.key);
  }

  int typist_ = -1;
  int terminal_ = -1;
};

using Names = std::vector<std::string>;

TEST_F(PtyKeyboard, ReadsWholeKeysInTheOrderTyped) {
  Keyboard keyboard(terminal_);
  type("\x1b[1;5Da\xc3\xa9\x1b[3~\r");
  EXPECT_EQ(readKeys(keyboard, 5),
            (Names{"Ctrl+Left", "a", keyName({0x82, 0}), "Del", "Enter"}));
}

TEST_F(PtyKeyboard, LoneEscArrivesAfterTheShortPause) {
  Keyboard keyboard(terminal_);
  type("\x1b");
  const auto start = steady_clock::now();
  EXPECT_EQ(blockingReadKey(keyboard), "Esc");
  const auto waited = steady_clock::now() - start;
  EXPECT_GE(waited, milliseconds(KeyDecoder::kEscPauseMilliseconds - 5));
  EXPECT_LT(waited, milliseconds(500));
}

// The pause is counted on the keyboard's clock from the byte's arrival: one
// millisecond short of it the Esc may still begin a sequence, at it the Esc
// is a key.
TEST_F(PtyKeyboard, LoneEscIsAKeyExactlyWhenThePauseHasRunOut) {
  Keyboard keyboard(terminal_);
  std::int64_t now = 5000;
  keyboard.setClock([&] { return now; });
  type("\x1b");
  waitUntilReadable();
  EXPECT_FALSE(keyboard.keyWaiting());
  now += KeyDecoder::kEscPauseMilliseconds - 1;
  EXPECT_FALSE(keyboard.keyWaiting());
  now += 1;
  EXPECT_TRUE(keyboard.keyWaiting());
  EXPECT_EQ(readKeys(keyboard, 1), Names{"Esc"});
}

// A character's bytes in two reads further apart than the Esc pause, as a
// slow link delivers them: still the character.
TEST_F(PtyKeyboard, CharacterSplitAcrossSlowReadsIsKept) {
  Keyboard keyboard(terminal_);
  type("\xe2\x98");
  waitUntilReadable();
  EXPECT_FALSE(keyboard.keyWaiting());
  std::this_thread::sleep_for(
      milliseconds(3 * KeyDecoder::kEscPauseMilliseconds));
  EXPECT_FALSE(keyboard.keyWaiting());
  type("\xba");
  EXPECT_EQ(blockingReadKey(keyboard), "Ctrl+A");
}

TEST_F(PtyKeyboard, KeysTypedAheadWaitAndAreKeptInOrder) {
  Keyboard keyboard(terminal_);
  EXPECT_FALSE(keyboard.keyWaiting());
  type("12\x1b[A\r");
  waitUntilReadable();
  EXPECT_TRUE(keyboard.keyWaiting());
  EXPECT_EQ(readKeys(keyboard, 4), (Names{"1", "2", "Up", "Enter"}));
  EXPECT_FALSE(keyboard.keyWaiting());
}

// The keyboard's clock stands still between the two parts, so however
// slowly the machine runs them the pause has not run out.
TEST_F(PtyKeyboard, PartOfASequenceIsNoKeyWaiting) {
  Keyboard keyboard(terminal_);
  keyboard.setClock([] { return std::int64_t{1000}; });
  type("\x1b[1;");
  waitUntilReadable();
  EXPECT_FALSE(keyboard.keyWaiting());
  type("5C");
  waitUntilReadable();
  EXPECT_TRUE(keyboard.keyWaiting());
  EXPECT_EQ(readKeys(keyboard, 1), Names{"Ctrl+Right"});
}

TEST_F(PtyKeyboard, DiscardThrowsAwayKeysReadAndUnread) {
  Keyboard keyboard(terminal_);
  type("ab\x1b[1;");
  waitUntilReadable();
  ASSERT_TRUE(keyboard.keyWaiting());  // a, b and the start of a sequence
  type("cd");                          // still in the terminal, unread
  waitUntilReadable();
  keyboard.discardTypeAhead();
  EXPECT_FALSE(keyboard.keyWaiting());
  type("5Dx");  // the rest of the discarded sequence is plain text now
  EXPECT_EQ(readKeys(keyboard, 3), (Names{"5", "D", "x"}));
}

TEST_F(PtyKeyboard, HangUpIsReportedPromptlyAndOnEveryLaterRead) {
  Keyboard keyboard(terminal_);
  std::thread closer([this] { hangUp(); });
  const auto start = steady_clock::now();
  EXPECT_EQ(blockingReadKey(keyboard), "hang-up");
  closer.join();
  EXPECT_LT(steady_clock::now() - start, milliseconds(1000));
  EXPECT_EQ(readKeys(keyboard, 2), (Names{"hang-up", "hang-up"}));
  EXPECT_TRUE(keyboard.keyWaiting());  // so a polling reader reads it
}

TEST_F(PtyKeyboard, KeysBeforeTheHangUpAreStillRead) {
  Keyboard keyboard(terminal_);
  type("a");
  waitUntilReadable();
  ASSERT_TRUE(keyboard.keyWaiting());
  hangUp();
  EXPECT_EQ(readKeys(keyboard, 2), (Names{"a", "hang-up"}));
}

TEST(PipeKeyboard, ClosedWriterIsAHangUp) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  Keyboard keyboard(fds[0]);
  ASSERT_EQ(write(fds[1], "\r", 1), 1);
  close(fds[1]);
  EXPECT_EQ(keyboard.readKey().key, key("Enter"));
  EXPECT_EQ(keyboard.readKey().status, KeyStatus::HangUp);
  EXPECT_EQ(keyboard.readKey().status, KeyStatus::HangUp);
  close(fds[0]);
}

TEST(PipeKeyboard, DiscardDrainsAPipe) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  Keyboard keyboard(fds[0]);
  ASSERT_EQ(write(fds[1], "abc", 3), 3);
  keyboard.discardTypeAhead();
  ASSERT_EQ(write(fds[1], "d", 1), 1);
  EXPECT_EQ(keyboard.readKey().key, key("d"));
  close(fds[1]);
  close(fds[0]);
}

// --- signals during a wait --------------------------------------------------

void ignoreSignal(int) {}

TEST_F(PtyKeyboard, SignalRunsTheWakeHookAndTheWaitGoesOn) {
  struct sigaction action {};
  action.sa_handler = ignoreSignal;  // no SA_RESTART: poll sees EINTR
  struct sigaction previous {};
  ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);

  std::atomic<int> wakes{0};
  Keyboard keyboard(terminal_, TextEncoding::Utf8, [&] { ++wakes; });
  const pthread_t reader = pthread_self();
  std::thread signaller([&] {
    while (wakes == 0) {
      pthread_kill(reader, SIGUSR1);
      std::this_thread::sleep_for(milliseconds(2));
    }
    type("k");
  });
  EXPECT_EQ(keyboard.readKey().key, key("k"));
  EXPECT_GE(wakes, 1);
  signaller.join();
  sigaction(SIGUSR1, &previous, nullptr);
}

// A signal just before a wait leaves only a byte on the wake descriptor. A
// look without waiting leaves that byte for the next wait, keys first; the
// wait drains it and runs the hook once.
TEST_F(PtyKeyboard, WakeWaitsForTheNextWaitAndRunsTheHookOnce) {
  int wake[2];
  ASSERT_EQ(pipe2(wake, O_NONBLOCK), 0);
  std::atomic<int> wakes{0};
  const auto typeBOnTheFirstWake = [&] {
    if (++wakes == 1) type("b");
  };
  Keyboard keyboard(terminal_, TextEncoding::Utf8, typeBOnTheFirstWake,
                    wake[0]);
  ASSERT_EQ(write(wake[1], "", 1), 1);
  type("a");
  waitUntilReadable();
  EXPECT_TRUE(keyboard.keyWaiting());
  EXPECT_EQ(keyboard.readKey().key, key("a"));
  keyboard.discardTypeAhead();
  EXPECT_EQ(wakes, 0);

  EXPECT_EQ(blockingReadKey(keyboard), "b");
  EXPECT_EQ(wakes, 1);
  // A wake left undrained would run the hook again and again meanwhile.
  std::thread later([&] {
    std::this_thread::sleep_for(milliseconds(50));
    type("c");
  });
  EXPECT_EQ(blockingReadKey(keyboard), "c");
  later.join();
  EXPECT_EQ(wakes, 1);
  close(wake[0]);
  close(wake[1]);
}

// --- the cursor position query ----------------------------------------------

// Plays the terminal: reads what the program writes until the query is
// complete, then types `answer`.
class Responder {
 public:
  Responder(int typist, std::string answer)
      : thread_([typist, answer] {
          std::string seen;
          char byte;
          while (seen.find("\x1b[6n\x1b[c") == std::string::npos &&
                 read(typist, &byte, 1) == 1)
            seen += byte;
          if (!answer.empty() &&
              write(typist, answer.data(), answer.size()) < 0)
            return;
        }) {}
  ~Responder() { thread_.join(); }

 private:
  std::thread thread_;
};

Keyboard::Writer writerTo(int fd) {
  return [fd](std::string_view bytes) {
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
  };
}

TEST_F(PtyKeyboard, CursorQueryTakesTheReportAndKeepsKeysTypedMeanwhile) {
  Keyboard keyboard(terminal_);
  std::optional<ScreenPosition> at;
  {
    Responder terminal(typist_, "x\x1b[1;2Ry\x1b\x1b[?64;1;2cz");
    at = keyboard.queryCursorPosition(writerTo(terminal_));
  }
  ASSERT_TRUE(at.has_value());
  EXPECT_EQ(*at, (ScreenPosition{1, 2}));  // not taken for Shift+F3
  EXPECT_EQ(readKeys(keyboard, 4), (Names{"x", "y", "Esc", "z"}));
  type("\x1b[1;2R");  // once the query is over, these bytes are Shift+F3
  EXPECT_EQ(readKeys(keyboard, 1), Names{"Shift+F3"});
}

TEST_F(PtyKeyboard, KeysTypedBeforeTheQueryComeFirst) {
  Keyboard keyboard(terminal_);
  type("7");
  waitUntilReadable();
  ASSERT_TRUE(keyboard.keyWaiting());
  std::optional<ScreenPosition> at;
  {
    Responder terminal(typist_, "\x1b[24;80R\x1b[?1;2c");
    at = keyboard.queryCursorPosition(writerTo(terminal_));
  }
  EXPECT_EQ(at, (ScreenPosition{24, 80}));
  EXPECT_EQ(readKeys(keyboard, 1), Names{"7"});
}

TEST_F(PtyKeyboard, TerminalWithoutPositionReportsIsUnknownAtOnce) {
  Keyboard keyboard(terminal_);
  const auto start = steady_clock::now();
  std::optional<ScreenPosition> at;
  {
    Responder terminal(typist_, "\x1b[?6c");
    at = keyboard.queryCursorPosition(writerTo(terminal_));
  }
  EXPECT_EQ(at, std::nullopt);
  EXPECT_LT(steady_clock::now() - start,
            milliseconds(Keyboard::kQueryTimeoutMilliseconds / 2));
}

TEST_F(PtyKeyboard, SilentTerminalIsUnknownAfterTheTimeoutWithKeysKept) {
  Keyboard keyboard(terminal_);
  keyboard.setQueryTimeout(100);
  std::optional<ScreenPosition> at;
  {
    Responder terminal(typist_, "q");
    at = keyboard.queryCursorPosition(writerTo(terminal_));
  }
  EXPECT_EQ(at, std::nullopt);
  EXPECT_EQ(readKeys(keyboard, 1), Names{"q"});
}

// Each unanswered query would cost the whole timeout again.
TEST_F(PtyKeyboard, SilentTerminalIsNotAskedAgainAfterOneTimeout) {
  Keyboard keyboard(terminal_);
  keyboard.setQueryTimeout(100);
  int queriesSent = 0;
  const Keyboard::Writer counted = [&](std::string_view bytes) {
    ++queriesSent;
    writerTo(terminal_)(bytes);
  };
  EXPECT_EQ(keyboard.queryCursorPosition(counted), std::nullopt);
  const auto start = steady_clock::now();
  EXPECT_EQ(keyboard.queryCursorPosition(counted), std::nullopt);
  EXPECT_EQ(keyboard.queryCursorPosition(counted), std::nullopt);
  // Asking again would cost the timeout twice: 200 ms.
  EXPECT_LT(steady_clock::now() - start, milliseconds(150));
  EXPECT_EQ(queriesSent, 1);
  type("k");
  EXPECT_EQ(blockingReadKey(keyboard), "k");
}

// A terminal that answers, even without a position, is asked each time.
TEST_F(PtyKeyboard, TerminalThatAnswersIsAskedEachTime) {
  Keyboard keyboard(terminal_);
  for (const char* answer : {"\x1b[?6c", "\x1b[3;4R\x1b[?6c"}) {
    Responder terminal(typist_, answer);
    keyboard.queryCursorPosition(writerTo(terminal_));
  }
  Responder terminal(typist_, "\x1b[5;6R\x1b[?6c");
  EXPECT_EQ(keyboard.queryCursorPosition(writerTo(terminal_)),
            (ScreenPosition{5, 6}));
}

TEST_F(PtyKeyboard, HangUpDuringTheQueryIsUnknownAndAHangUp) {
  Keyboard keyboard(terminal_);
  const std::optional<ScreenPosition> at =
      keyboard.queryCursorPosition([&](std::string_view bytes) {
        writerTo(terminal_)(bytes);
        hangUp();
      });
  EXPECT_EQ(at, std::nullopt);
  EXPECT_EQ(keyboard.readKey().status, KeyStatus::HangUp);
}

}  // namespace
