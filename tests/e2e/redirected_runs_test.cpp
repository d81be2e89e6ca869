// The choices with standard input and output redirected to files: the
// answers come from the input file byte by byte and every written text,
// the launched program's output included, lands in the output file in order.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "e2e/choices_fixture.h"

namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;
using namespace choices;

const std::string kLineEnd = "\r\n";

std::string Line(std::string_view text = "") {
  return std::string(text) + kLineEnd;
}

// The menu as text, up to the reader's question mark and blank.
std::string Menu() {
  std::string text = Line() + Line() + Line() + Line(e2e::kMenuTitle) +
                     Line() + Line() + Line(e2e::kMenuCredit) + Line();
  for (std::string_view choice : e2e::kMenuLines) text += Line(choice);
  return text + Line() + std::string(e2e::kPrompt) + "? ";
}

// The line as typed goes out once, at Enter, with its line end.
std::string Answered(const std::string& typed) {
  return Menu() + typed + kLineEnd;
}

std::string Farewell() {
  return Line() + Line() + Line() + Line() + Line(e2e::kFarewellTitle) +
         Line() + Line(e2e::kFarewellCredit) + Line() + Line() +
         Line(e2e::kFarewellAuthor) + Line() +
         Line(e2e::kFarewellDocumentation) + Line();
}

class RedirectedRuns : public ChoicesTest {
 protected:
  RedirectedRuns()
      : input_(::testing::TempDir() + "tdwarden_in_" +
               std::to_string(getpid())),
        output_(::testing::TempDir() + "tdwarden_out_" +
                std::to_string(getpid())) {}
  ~RedirectedRuns() override {
    unlink(input_.c_str());
    unlink(output_.c_str());
  }

  // Runs the program to its end with `input` as standard input and
  // standard output going to a file (or the terminal); gives the file's
  // bytes.
  std::string run(const std::string& input, const std::string& script,
                  const std::string& comspec = kInterpreter,
                  bool outputToFile = true) {
    std::ofstream(input_, std::ios::binary) << input;
    PtyOptions options;
    options.standardInput = input_;
    if (outputToFile) options.standardOutput = output_;
    start(script, comspec, options);
    expectCleanEnd();
    return outputToFile ? FileText(output_) : std::string();
  }

  std::string input_, output_;
};

TEST_F(RedirectedRuns, OutputHoldsEveryScreensTextInOrder) {
  struct Case {
    const char* name;
    std::string input;
    std::string expected;
  };
  const std::string choiceOne = " Executing TideGate 3.51....\r\nCHILD\r\n";
  const std::vector<Case> cases = {
      {"a choice, then quit", "2\r\n8\r\n",
       Answered("2") + " Executing TG-Node....\r\nCHILD\r\n" + Answered("8") +
           Farewell()},
      {"both editors", "6\r\n8\r\n",
       Answered("6") +
           " Executing EDIT To Load TG.BAT....\r\nCHILD\r\nCHILD\r\n" +
           Answered("8") + Farewell()},
      // The empty answer redraws, any other runs choice 1, blanks around
      // 8 still quit; each answer goes out as it was typed.
      {"odd answers", "\r\n   \r\nx\r\n01\r\n 8 \r\n",
       Answered("") + Answered("   ") + Answered("x") + choiceOne +
           Answered("01") + choiceOne + Answered(" 8 ") + Farewell()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    unlink(log_.c_str());
    EXPECT_EQ(run(c.input, "draw CHILD\\r\\n"), c.expected);
  }
  EXPECT_THAT(logLines(), ElementsAreArray(std::vector<std::string>{
                              "run", kInterpreter, "-c", "C:\\TG\\TG.BAT",
                              "run", kInterpreter, "-c", "C:\\TG\\TG.BAT"}));
  // Nothing of it reached the terminal, which shows only the cleared screen.
  EXPECT_EQ(screenText(), std::string(25, '\n'));
}

// A Unix text file ends its lines with LF alone; each such LF ends an answer
// as a CR does, while the LF of a CR LF still does nothing.
TEST_F(RedirectedRuns, EveryKindOfLineEndEndsOneAnswer) {
  struct Case {
    const char* name;
    std::string input;
    std::string expected;
    std::vector<std::string> runs;
  };
  const std::string nightAudit = " Executing Night Audit....\r\nCHILD\r\n";
  const std::vector<std::string> nightAuditRun = {
      "run", kInterpreter, "-c", "C:\\TG\\NITEAUDT.COM"};
  const std::string pastEnd =
      "\r\nInput past end of file in module TDWARDEN at address ";
  const std::vector<Case> cases = {
      {"LF", "3\n8\n",
       Answered("3") + nightAudit + Answered("8") + Farewell(), nightAuditRun},
      {"CR LF", "3\r\n8\r\n",
       Answered("3") + nightAudit + Answered("8") + Farewell(), nightAuditRun},
      {"CR alone", "3\r8\r",
       Answered("3") + nightAudit + Answered("8") + Farewell(), nightAuditRun},
      // Each LF that follows no CR is a line end of its own, also behind
      // another LF; the one behind a CR belongs to it.
      {"empty lines", "\n\r\n\n3\n\n8\n",
       Answered("") + Answered("") + Answered("") + Answered("3") +
           nightAudit + Answered("") + Answered("8") + Farewell(),
       nightAuditRun},
      {"LF CR", "\n\r8\n", Answered("") + Answered("") + Answered("8") +
                               Farewell(), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    unlink(log_.c_str());
    EXPECT_EQ(run(c.input, "draw CHILD\\r\\n"), c.expected);
    EXPECT_THAT(logLines(), ElementsAreArray(c.runs));
  }

  // A file that ends inside its last line still ends with the report.
  unlink(log_.c_str());
  const std::string output = run("3\n8", "draw CHILD\\r\\n");
  const std::string before = Answered("3") + nightAudit + Menu();
  EXPECT_THAT(output, ::testing::StartsWith(before + pastEnd));
  EXPECT_THAT(logLines(), ElementsAreArray(nightAuditRun));
}

// With either handle redirected there is nobody to press a key: the report
// ends the program at once.
TEST_F(RedirectedRuns,
       AnInterpreterThatCannotStartIsReportedWithoutAKeyPrompt) {
  const std::string report =
      "\r\nIllegal function call in module TDWARDEN at address 1000:0214\r\n";
  EXPECT_EQ(run("2\r\n8\r\n", "", "/nonexistent/interpreter"),
            Answered("2") + " Executing TG-Node....\r\n" + report);

  // Standard output the terminal: the report is on the screen.
  run("2\r\n8\r\n", "", "/nonexistent/interpreter", false);
  EXPECT_THAT(session_->output(), HasSubstr(report));
  EXPECT_THAT(session_->output(), Not(HasSubstr("Hit any key")));
  EXPECT_EQ(session_->screen().rowText(21),
            report.substr(2, report.size() - 4));
}

}  // namespace
