// Terminals that can do less: a glass teletype (TERM=dumb) gets plain lines
// and no escape sequence at all; a terminal without colours (vt100), or any
// terminal with NO_COLOR set, gets no colour sequence.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/choices_fixture.h"

namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using namespace choices;

const std::string kLineEnd = "\r\n";

std::string Lines(std::initializer_list<std::string_view> rows) {
  std::string text;
  for (std::string_view row : rows) text += std::string(row) + kLineEnd;
  return text;
}

// The menu as a teletype prints it: each row to the prompt's as a line.
std::string MenuPage() {
  std::string page =
      Lines({"", "", "", e2e::kMenuTitle, "", "", e2e::kMenuCredit, ""});
  for (std::string_view choice : e2e::kMenuLines) page += Lines({choice});
  return page + kLineEnd + std::string(e2e::kPrompt) + "? ";
}

std::string FarewellPage() {
  return Lines({"", "", "", "", e2e::kFarewellTitle, "", e2e::kFarewellCredit,
                "", "", e2e::kFarewellAuthor, "", e2e::kFarewellDocumentation,
                ""});
}

// Control bytes by name, for a failure message.
std::string Visible(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    if (c == '\b')
      text += "<BS>";
    else if (c == '\r')
      text += "<CR>";
    else if (c == '\n')
      text += "<LF>\n";
    else
      text += c;
  }
  return text;
}

PtyOptions Teletype() {
  PtyOptions options;
  options.environment = {{"TERM", "dumb"}, {"LANG", "C.UTF-8"}};
  return options;
}

class PlainTerminals : public ChoicesTest {
 protected:
  bool waitForOutputEnd(const std::string& end) {
    return session_->waitFor([&] { return session_->output().ends_with(end); });
  }
};

TEST_F(PlainTerminals, ATeletypeGetsPlainLinesAndTheAnswerAsTyped) {
  start("draw CHILD\\r\\n", kInterpreter, Teletype());
  ASSERT_TRUE(waitForOutputEnd(MenuPage())) << Visible(session_->output());
  EXPECT_EQ(session_->output(), MenuPage()) << "nothing before the page";

  // Typed, rubbed out by backspace, typed again.
  std::string expected = MenuPage();
  for (const auto& [key, echo] :
       std::vector<std::pair<std::string, std::string>>{{"1", "1"},
                                                        {"7", "7"},
                                                        {"\x7f", "\b \b"},
                                                        {"\x7f", "\b \b"},
                                                        {"2", "2"}}) {
    expected += echo;
    session_->send(key);
    ASSERT_TRUE(waitForOutputEnd(expected)) << Visible(session_->output());
  }
  // Enter: the announcement as a line (sent with the terminal lent to the
  // child, whose output processing adds a CR to each LF), the child's own
  // output, then the menu again on a fresh line.
  session_->send("\r");
  expected += "\r\r\n Executing TG-Node....\r\r\nCHILD\r\r\n\r\n" + MenuPage();
  ASSERT_TRUE(waitForOutputEnd(expected)) << Visible(session_->output());
  EXPECT_EQ(logLines(), (std::vector<std::string>{"run", kInterpreter, "-c",
                                                  "C:\\TG\\TGNODE.EXE"}));
  // An empty answer redraws: the page again, on the next line.
  session_->send("\r");
  expected += "\r\n" + MenuPage();
  ASSERT_TRUE(waitForOutputEnd(expected)) << Visible(session_->output());

  session_->send("8");
  expected += "8";
  ASSERT_TRUE(waitForOutputEnd(expected)) << Visible(session_->output());
  session_->send("\r");
  expected += "\r\n" + FarewellPage();
  expectCleanEnd();
  EXPECT_EQ(session_->output(), expected);
  EXPECT_EQ(session_->output().find('\x1b'), std::string::npos);
}

// Standard output is still the terminal: the error report waits for a key.
TEST_F(PlainTerminals, ATeletypeKeepsTheKeyPrompt) {
  start("", "/nonexistent/interpreter", Teletype());
  ASSERT_TRUE(waitForOutputEnd(MenuPage())) << Visible(session_->output());
  session_->send("2\r");
  ASSERT_TRUE(session_->waitForText("Hit any key to return to system"))
      << session_->output();
  EXPECT_THAT(session_->output(),
              HasSubstr("\r\r\n Executing TG-Node....\r\r\n\r\n\r\nIllegal "
                        "function call in module TDWARDEN at address "));
  pressAKeyAtThePrompt();
  expectCleanEnd();
  EXPECT_EQ(session_->output().find('\x1b'), std::string::npos);
}

// Every SGR parameter of a stream, and whether it showed or hid the cursor.
struct Sequences {
  std::set<std::string> sgr;
  bool cursorVisibility = false;
  bool bracketedPaste = false;
};
Sequences SequencesOf(std::string_view out) {
  Sequences found;
  for (std::size_t i = 0; i + 1 < out.size(); ++i) {
    if (out[i] != '\x1b' || out[i + 1] != '[') continue;
    std::size_t end = i + 2;
    while (end < out.size() && (out[end] < 0x40 || out[end] > 0x7E)) ++end;
    const std::string sequence(out.substr(i + 2, end - i - 2));
    if (end < out.size() && out[end] == 'm') {
      std::istringstream parameters(sequence);
      for (std::string p; std::getline(parameters, p, ';');)
        found.sgr.insert(p);
    }
    if (sequence == "?25" && end < out.size()) found.cursorVisibility = true;
    if (sequence == "?2004" && end < out.size()) found.bracketedPaste = true;
    i = end;
  }
  return found;
}

TEST_F(PlainTerminals, NoColourWhereTheTerminalHasNoneOrTheUserAsks) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::optional<std::string>>> environment;
    bool cursorVisibility;
    bool bracketedPaste;
  };
  const Case cases[] = {
      // COLORTERM (truecolor, as every test here sets it) loses to terminfo.
      {"vt100", {{"TERM", "vt100"}}, false, false},
      {"NO_COLOR", {{"TERM", "xterm-256color"}, {"NO_COLOR", "1"}}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyOptions options;
    for (const auto& variable : c.environment)
      options.environment.push_back(variable);
    start("draw CHILD\\r\\n", kInterpreter, options);
    EXPECT_EQ(session_->screen().rowText(4), e2e::kMenuTitle);
    // The blinking of the farewell screen's credit line is kept.
    quit();
    EXPECT_TRUE(session_->screen().cell(7, 20).blink);
    EXPECT_TRUE(session_->screen().cell(5, 30).bold) << "bright as bold";
    EXPECT_TRUE(session_->screen().cell(5, 30).foreground.isDefault);
    const Sequences sent = SequencesOf(session_->output());
    for (const std::string& p : sent.sgr)
      EXPECT_THAT((std::set<std::string>{"", "0", "1", "5"}),
                  ::testing::Contains(p))
          << "SGR " << p;
    EXPECT_EQ(sent.cursorVisibility, c.cursorVisibility);
    EXPECT_EQ(sent.bracketedPaste, c.bracketedPaste);
  }
}

}  // namespace
