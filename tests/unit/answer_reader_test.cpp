#include "services/answer_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "services/services.h"
#include "support/fake_platform.h"
#include "support/key_names.h"
#include "support/screen_text.h"

namespace {

using Keys = std::vector<std::string>;

Keys chars(std::string_view s) {
  Keys keys;
  for (char c : s) keys.emplace_back(1, c);
  return keys;
}

Keys operator+(Keys a, const Keys& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string text(const AnswerString& s) { return std::string(s.text()); }

AnswerString answerOf(std::string_view s) {
  AnswerString a;
  std::copy(s.begin(), s.end(), a.bytes.begin());
  a.length = static_cast<std::uint8_t>(s.size());
  return a;
}

constexpr CallSite kSite{0x1234, 0x0056};

// StartUp takes a plain function; the test's cycle is handed over here.
std::function<void(Services&)> runningCycle;

enum class Ending { Returned, ProgramEnded, WaitingForKey };

// One run of the program on a fake platform, its menu cycle given by the
// test.
struct Session {
  // Runs the program with `cycle` as its menu cycle; the program ends after
  // it, or inside it.
  Ending run(std::function<void(Services&)> cycle) {
    bool returned = false;
    runningCycle = [&](Services& s) {
      cycle(s);
      returned = true;
    };
    try {
      services.lifecycle.StartUp(services,
                                 [](Services& s) { runningCycle(s); });
    } catch (const ProgramEnded&) {
      return returned ? Ending::Returned : Ending::ProgramEnded;
    } catch (const ScriptExhausted&) {
      return Ending::WaitingForKey;
    }
    return Ending::Returned;
  }

  // The menu's call, behind `before`: "?" and a blank, a line end, one item.
  Ending read(std::string before = "") {
    return run([this, before](Services& s) {
      s.console.writeText(before);
      readInto(s);
    });
  }

  void readInto(Services& s, AnswerRequest request = {}) {
    AnswerString* items[] = {&answer};
    s.answerReader.readAnswer(kSite, request, items);
    after = s.console.cursor();
  }

  void type(const Keys& keys) {
    for (const std::string& name : keys) platform.typeKey(key(name));
  }

  void feed(std::string_view bytes) {
    platform.inputRedirected = true;
    for (char c : bytes)
      platform.standardInput.push_back(static_cast<std::uint8_t>(c));
  }

  // The first `count` rows of the screen as text.
  std::string rows(int count) const {
    const std::string screen = ScreenText(platform);
    std::size_t end = 0;
    for (int i = 0; i < count; ++i) end = screen.find('\n', end) + 1;
    return screen.substr(0, end);
  }

  FakePlatform platform;
  Services services{platform};
  AnswerString answer = answerOf("old");
  ScreenPosition after;
};

struct AnswerCase {
  Keys keys;
  std::string answer;
};

TEST(AnswerReader, EditedLinesGiveTheirAnswer) {
  const AnswerCase cases[] = {
      {{}, ""},
      {chars("   "), ""},
      {chars("  1  "), "1"},
      {chars("1 2"), "1 2"},
      {chars("\"1,2\""), "1,2"},
      {chars("\"abc"), "abc"},
      {chars("\"8\"  "), "8"},
      {chars("a\"b"), "a\"b"},
      {chars("1") + Keys{"Right"}, "1"},
      {Keys{"Tab"}, ""},
      {chars("12") + Keys{"Home", "x"}, "x2"},
      {chars("12") + Keys{"Home", "Ins", "x"}, "x12"},
      {chars("12") + Keys{"Home", "Backspace"}, "2"},
      {chars("123") + Keys{"Home", "Right", "Ctrl+End"}, "1"},
      {chars("abc") + Keys{"Esc"} + chars("d"), "d"},
      {Keys{"Ctrl+A", "F1", "Up", "Alt+A"}, "\x01"},
      {chars("ab") + Keys{"Ctrl+Enter"} + chars("c"), "abc"},
  };
  for (const AnswerCase& c : cases) {
    Session s;
    s.type(c.keys + Keys{"Enter"});
    EXPECT_EQ(s.read(), Ending::Returned);
    EXPECT_EQ(text(s.answer), c.answer) << "after " << c.keys.size() << " keys";
  }
}

}  // namespace
