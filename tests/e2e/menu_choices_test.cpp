// The built program's choices under a pseudo-terminal, with COMSPEC pointing
// at the stand-in interpreter (tests/e2e/helpers/test_interpreter.cpp),
// which logs its arguments and does what each test's script says.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/pty_session.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr std::string_view kPrompt = "  Make A Selection [1 2 3 4 5 6 7 8]? ";
const std::string kInterpreter = std::string(HELPERS_DIR) + "/test_interpreter";

class MenuChoices : public ::testing::Test {
 protected:
  MenuChoices()
      : log_(::testing::TempDir() + "menu_choices_" + std::to_string(getpid()) +
             ".log") {
    unlink(log_.c_str());
  }
  ~MenuChoices() override { unlink(log_.c_str()); }

  // The program, COMSPEC set to `interpreter`, the stand-in's script set.
  PtySession& start(std::string script,
                    const std::string& interpreter = kInterpreter) {
    PtyOptions options;
    options.environment.push_back({"COMSPEC", interpreter});
    options.environment.push_back({"TEST_INTERPRETER_LOG", log_});
    options.environment.push_back({"TEST_INTERPRETER_SCRIPT", script});
    session_ = std::make_unique<PtySession>(options);
    session_->start(TDWARDEN_PATH);
    EXPECT_TRUE(session_->waitForText(kPrompt)) << screenText();
    return *session_;
  }

  bool menuShown() {
    return session_->screen().rowText(18).starts_with(kPrompt.substr(0, 36));
  }

  // The log's lines: "run", then each run's arguments and reports.
  std::vector<std::string> logLines() const {
    std::ifstream in(log_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  bool logHas(const std::string& line) const {
    const auto lines = logLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  std::string screenText() {
    std::string text;
    if (!session_) return text;
    for (int row = 1; row <= 25; ++row)
      text += session_->screen().rowText(row) + "\n";
    return text;
  }

  // Ends the program through choice 8 and checks it ended well.
  void quit() {
    session_->send("8\r");
    const ExitStatus status = session_->waitForExit();
    EXPECT_TRUE(status.exited && status.code == 0) << Describe(status);
  }

  std::string log_;
  std::unique_ptr<PtySession> session_;
};

TEST_F(MenuChoices, AChoiceRunsTheInterpreterWithDashCAndComesBack) {
  PtySession& pty = start("wait");
  pty.send("2\r");
  // While the child waits, the announcement stands under the answer.
  ASSERT_TRUE(pty.waitFor([&] { return logHas("run"); })) << screenText();
  ASSERT_TRUE(pty.waitForText(" Executing TG-Node....")) << screenText();
  EXPECT_EQ(pty.screen().rowText(19).substr(0, 22), " Executing TG-Node....");
  // Keys typed now are the child's, in the line mode found at start.
  pty.send("k\r");
  ASSERT_TRUE(pty.waitFor([&] { return menuShown() && logHas("got 6B"); }))
      << screenText();
  EXPECT_THAT(logLines(), ElementsAre("run", kInterpreter, "-c",
                                      "C:\\TG\\TGNODE.EXE", "got 6B"));
  EXPECT_EQ(pty.screen().rowText(19), "");
  quit();
}

TEST_F(MenuChoices, ChoiceSixOpensBothEditorsInTurn) {
  PtySession& pty = start("draw Bad command or file name\\r\\n");
  pty.send("6\r");
  ASSERT_TRUE(pty.waitFor([&] {
    const auto lines = logLines();
    return std::count(lines.begin(), lines.end(), "run") == 2;
  }));
  ASSERT_TRUE(pty.waitFor([&] { return menuShown(); })) << screenText();
  const auto lines = logLines();
  EXPECT_THAT(
      lines,
      ElementsAre("run", kInterpreter, "-c",
                  "C:\\WINDOWS\\COMMAND\\EDIT.COM C:\\TG\\TG.BAT", "run",
                  kInterpreter, "-c", "C:\\DOS\\EDIT.COM C:\\TG\\TG.BAT"));
  quit();
}

TEST_F(MenuChoices, TheChildGetsTheTerminalAndSignalsFoundAtStart) {
  // The child also leaves the terminal in raw mode, as a crashed program
  // would; the menu must still work afterwards.
  PtySession& pty = start("tty-report; signal-report; raw");
  pty.send("x\r");
  ASSERT_TRUE(
      pty.waitFor([&] { return logHas("SIGQUIT not-ignored not-blocked"); }));
  ASSERT_TRUE(pty.waitFor([&] { return menuShown(); })) << screenText();
  EXPECT_THAT(logLines(),
              ElementsAre("run", kInterpreter, "-c", "C:\\TG\\TG.BAT",
                          "tty icanon=1 echo=1 isig=1",
                          "SIGINT not-ignored not-blocked",
                          "SIGQUIT not-ignored not-blocked"));
  quit();
}

TEST_F(MenuChoices, AnInterpreterThatCannotStartEndsTheProgramWithAReport) {
  PtySession& pty = start("", "/nonexistent/interpreter");
  pty.send("1\r");
  ASSERT_TRUE(pty.waitForText("Hit any key to return to system"))
      << screenText();
  EXPECT_THAT(screenText(),
              HasSubstr("Illegal function call in module TDWARDEN at address "
                        "1000:0204"));
  pty.send(" ");
  const ExitStatus status = pty.waitForExit();
  EXPECT_TRUE(status.exited && status.code == 0) << Describe(status);
}

}  // namespace
