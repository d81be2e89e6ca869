// The answer line of the built program, keys sent as xterm sends them, and
// answers read from a redirected standard input. COMSPEC points at the
// stand-in interpreter, so a choice that runs is only logged.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "e2e/program_session.h"
#include "support/pty_session.h"

namespace {

using namespace e2e;

// The prompt without the blank behind its "?"; tests that expect typed text on the row add that
// blank themselves.
const std::string kShownPrompt = std::string(kPrompt) + "?";

class AnswerLine : public ::testing::Test {
 protected:
  AnswerLine()
      : log_(::testing::TempDir() + "answer_line_" + std::to_string(getpid()) +
             ".log") {
    // The process id keeps runs side by side apart, but ids come round again: a log left under the
    // same name would count as launches of this test.
    unlink(log_.c_str());
  }
  ~AnswerLine() override { unlink(log_.c_str()); }

  PtyOptions options() const {
    PtyOptions options;
    options.environment.push_back({"COMSPEC", kInterpreter});
    options.environment.push_back({"TEST_INTERPRETER_LOG", log_});
    options.environment.push_back({"TEST_INTERPRETER_SCRIPT", ""});
    return options;
  }

  // EXPECT rather than ASSERT, since a fatal assertion needs a function returning void. After a
  // failure the test goes on with a valid session.
  PtySession& startAtTheMenu() {
    pty_ = std::make_unique<PtySession>(options());
    pty_->start(TDWARDEN_PATH);
    EXPECT_TRUE(WaitForMenu(*pty_)) << ScreenText(pty_->screen());
    return *pty_;
  }

  // A log that was never written reads as no lines, which is how the tests tell that no choice
  // ran.
  std::vector<std::string> logLines() const {
    std::ifstream in(log_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // Ends through choice 8, from a fresh line at the menu.
  void quit() {
    pty_->send("8\r");
    const ExitStatus status = pty_->waitForExit();
    EXPECT_TRUE(status.exited && status.code == 0) << Describe(status);
  }

  std::string log_;
  std::unique_ptr<PtySession> pty_;
};

struct Editing {
  const char* name;
  std::string keys;   // as xterm sends them
  std::string shown;  // the line on row 18 behind "? " before Enter
  // Counted from 1; the answer starts in column 39, behind "? ", so 40 means the cursor stands
  // after one character.
  int cursorColumn;
};

// GoogleTest finds this by the argument's namespace and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const Editing& value, std::ostream* out) { *out << value.name; }

// Each edit leaves a line that gives the answer 8 only when every key did
// what it should; a key that misbehaves leaves some other answer.
const Editing kEditing[] = {
    {"LeftThenOverwrite", "9\x1b[D8", "8", 40},
    {"HomeThenDel", "x8\x1b[H\x1b[3~", "8", 39},
    {"BackspaceAsXtermSendsIt", "8x\x7f", "8", 40},
    {"EndAfterHome", "8x\x1b[H\x1b[F\x7f", "8", 40},
    {"InsThenTypingInserts", "8\"\x1b[H\x1b[2~\"", "\"8\"", 40},
    {"CtrlLeftGoesByWords", "x 8\x1b[1;5D\x1b[1;5D\x1b[3~", " 8", 39},
    {"CtrlRightThenCtrlEnd", "8 x\x1b[H\x1b[1;5C\x1b[1;5F", "8", 41},
};

// TEST_P needs a fixture with a parameter; a class of its own leaves AnswerLine usable with
// TEST_F.
class AnswerLineEditing : public AnswerLine,
                          public ::testing::WithParamInterface<Editing> {};

TEST_P(AnswerLineEditing, GivesTheEditedAnswer) {
  PtySession& pty = startAtTheMenu();
  const Editing& edit = GetParam();
  pty.send(edit.keys);
  // Row and cursor are waited for together because the screen may be seen between two pieces of
  // output. In LeftThenOverwrite, 9 moves the cursor to 40, Left back to 39, and 8 replaces the 9
  // and ends at 40.
  ASSERT_TRUE(pty.waitFor([&] {
    return pty.screen().rowText(18) == kShownPrompt + " " + edit.shown &&
           pty.screen().cursorColumn() == edit.cursorColumn;
  })) << ScreenText(pty.screen())
      << "cursor at column " << pty.screen().cursorColumn();
  pty.send("\r");
  const ExitStatus status = pty.waitForExit();
  ASSERT_TRUE(status.exited) << Describe(status) << ScreenText(pty.screen());
  EXPECT_EQ(pty.screen().rowText(5), kFarewellTitle);
  EXPECT_TRUE(logLines().empty()) << "no choice ran";
}

// The names become part of the test names, so they must be unique and free of blanks and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Keys, AnswerLineEditing, ::testing::ValuesIn(kEditing),
                         [](const auto& info) { return info.param.name; });

// A lone Esc is told from the start of a sequence by the pause behind it.
TEST_F(AnswerLine, EscAloneErasesTheLine) {
  PtySession& pty = startAtTheMenu();
  pty.send("123");
  // Without this wait the menu as it stood before the digits could already satisfy the wait after
  // Esc.
  ASSERT_TRUE(pty.waitForText(kShownPrompt + " 123"));
  pty.send("\x1b");
  ASSERT_TRUE(pty.waitFor([&] { return MenuWaiting(pty.screen()); }))
      << ScreenText(pty.screen());
  quit();
}

TEST_F(AnswerLine, AWrongAnswerRunsChoiceOne) {
  PtySession& pty = startAtTheMenu();
  pty.send("x\r");
  // One launch logs four lines, so waiting for all four avoids comparing a log that is still being
  // written. The exact comparison then also rules out a second launch.
  ASSERT_TRUE(pty.waitFor([&] { return logLines().size() >= 4; }));
  EXPECT_EQ(logLines(), (std::vector<std::string>{"run", kInterpreter, "-c",
                                                  "C:\\TG\\TG.BAT"}));
  ASSERT_TRUE(WaitForMenu(pty)) << ScreenText(pty.screen());
  quit();
}

TEST_F(AnswerLine, ACommaGivesRedoFromStartBelowASkippedRow) {
  PtySession& pty = startAtTheMenu();
  pty.send("1,2\r");
  ASSERT_TRUE(pty.waitForText("Redo from start")) << ScreenText(pty.screen());
  // The message can be on the screen before the new "?" is, so the rows are read only once the
  // cursor has reached row 21.
  ASSERT_TRUE(pty.waitFor([&] { return pty.screen().cursorRow() == 21; }));
  VtermScreen& screen = pty.screen();
  EXPECT_EQ(screen.rowText(18), kShownPrompt + " 1,2");
  EXPECT_EQ(screen.rowText(19), "");
  EXPECT_EQ(screen.rowText(20), "Redo from start");
  EXPECT_EQ(screen.rowText(21), "?");
  EXPECT_EQ(screen.cursorColumn(), 3);
  // The new line starts empty, in overwrite mode.
  pty.send("9\x1b[D8\r");
  const ExitStatus status = pty.waitForExit();
  ASSERT_TRUE(status.exited) << Describe(status) << ScreenText(screen);
  EXPECT_TRUE(logLines().empty()) << "no choice ran";
}

TEST_F(AnswerLine, CtrlTShowsTheFunctionKeyLineOnTheNextMenuAndHidesItAgain) {
  PtySession& pty = startAtTheMenu();
  const std::string keys = FunctionKeyLine();
  // Checks the expected text itself before the screen is compared with it: key 10 starts at offset
  // 72 and has nothing behind its number, so the line is 74 characters long.
  ASSERT_EQ(keys.substr(72), "10");
  // Two literals, because a hex escape takes every hex digit that follows: "\x149" would be one
  // character. The 9 is there to be waited for: once it shows, Ctrl+T has been handled and row 25
  // can be checked.
  pty.send(
      "\x14"
      "9");
  ASSERT_TRUE(pty.waitForText(kShownPrompt + " 9"));
  EXPECT_EQ(pty.screen().rowText(25), "") << "nothing drawn at once";
  // Backspace takes the 9 away again, so Enter gives an empty answer, and that draws the menu anew
  // without a launch being waited for.
  pty.send("\x7f\r");
  ASSERT_TRUE(pty.waitFor([&] {
    return pty.screen().rowText(25) == keys && MenuWaiting(pty.screen());
  })) << ScreenText(pty.screen());
  EXPECT_EQ(pty.screen().rowText(19), "") << "a fresh menu";
  pty.send("\x14\r");
  ASSERT_TRUE(pty.waitFor([&] {
    return pty.screen().rowText(25).empty() && MenuWaiting(pty.screen());
  })) << ScreenText(pty.screen());
  quit();
}

// --- answers from a redirected standard input --------------------------------

// What the menu writes to a redirected standard output, up to its "? ".
std::string MenuAsWritten() {
  std::string menu = "\r\n\r\n\r\n" + std::string(kMenuTitle) + "\r\n\r\n\r\n" +
                     std::string(kMenuCredit) + "\r\n\r\n";
  for (std::string_view line : kMenuLines) menu += std::string(line) + "\r\n";
  return menu + "\r\n" + std::string(kPrompt) + "? ";
}

// Members are destroyed in reverse order, so the session goes before the files its program was
// given.
struct Redirected {
  std::unique_ptr<TempFile> input, output;
  std::unique_ptr<PtySession> pty;
  ExitStatus status;
};

// Returns only after waiting for the program's exit, so the input has to bring it to an end, by
// the answer 8 or by running out. Without outputToo the output file is made but not used, and the
// screen holds the output.
Redirected RunWithInput(std::string_view input, bool outputToo,
                        const PtyOptions& base) {
  Redirected run;
  run.input = std::make_unique<TempFile>(input);
  run.output = std::make_unique<TempFile>();
  PtyOptions options = base;
  options.standardInput = run.input->path();
  if (outputToo) options.standardOutput = run.output->path();
  run.pty = std::make_unique<PtySession>(options);
  run.pty->start(TDWARDEN_PATH);
  run.status = run.pty->waitForExit();
  return run;
}

TEST_F(AnswerLine, EachCrLfLineOfRedirectedInputIsOneAnswer) {
  Redirected run = RunWithInput("9\r\n8\r\n", false, options());
  ASSERT_TRUE(run.status.exited) << Describe(run.status);
  EXPECT_EQ(run.status.code, 0);
  // The 9 is no choice and runs choice one, as x does above; the 8 then ends the program. Four
  // lines mean a single launch.
  EXPECT_EQ(logLines(), (std::vector<std::string>{"run", kInterpreter, "-c",
                                                  "C:\\TG\\TG.BAT"}));
  EXPECT_EQ(run.pty->screen().rowText(5), kFarewellTitle);
}

TEST_F(AnswerLine, RedirectedOutputGetsEachFinishedLineOnce) {
  Redirected run = RunWithInput("8\r\n", true, options());
  ASSERT_TRUE(run.status.exited) << Describe(run.status);
  const std::string farewell = "\r\n\r\n\r\n\r\n" +
                               std::string(kFarewellTitle) + "\r\n\r\n" +
                               std::string(kFarewellCredit) + "\r\n\r\n\r\n" +
                               std::string(kFarewellAuthor) + "\r\n\r\n" +
                               std::string(kFarewellDocumentation) + "\r\n\r\n";
  // The whole file is compared, so a line written twice or a stray control sequence fails the
  // test. The answer is written out too, between the prompt and the farewell.
  EXPECT_EQ(run.output->text(), MenuAsWritten() + "8\r\n" + farewell);
}

// The file ends inside a line: the report, no key prompt, code 0.
TEST_F(AnswerLine, InputEndingInsideALineEndsWithTheReport) {
  for (const bool outputToo : {true, false}) {
    SCOPED_TRACE(outputToo ? "standard output redirected too"
                           : "standard output on the terminal");
    Redirected run = RunWithInput("12", outputToo, options());
    ASSERT_TRUE(run.status.exited) << Describe(run.status);
    EXPECT_EQ(run.status.code, 0);
    const std::regex report(
        "\r\nInput past end of file in module TDWARDEN at address "
        "[0-9A-F]{4}:[0-9A-F]{4}\r\n");
    if (outputToo) {
      const std::string text = run.output->text();
      ASSERT_TRUE(text.starts_with(MenuAsWritten())) << text;
      // The report has to follow the "? " directly: the unfinished 12 is not written to the file,
      // though on the terminal it stays visible on row 18.
      const std::string rest = text.substr(MenuAsWritten().size());
      EXPECT_TRUE(std::regex_match(rest, report)) << rest;
    } else {
      VtermScreen& screen = run.pty->screen();
      EXPECT_FALSE(run.pty->waitForText("Hit any key", {}));
      EXPECT_EQ(screen.rowText(18), kShownPrompt + " 12");
      EXPECT_TRUE(std::regex_match(
          screen.rowText(19),
          std::regex("Input past end of file in module TDWARDEN at address "
                     "[0-9A-F]{4}:[0-9A-F]{4}")))
          << ScreenText(screen);
    }
    EXPECT_TRUE(logLines().empty());
  }
}

}  // namespace
