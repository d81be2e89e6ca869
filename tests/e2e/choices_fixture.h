// What the end-to-end tests of the choices share: the program under a pty
// with COMSPEC pointing at the stand-in interpreter
// (tests/e2e/helpers/test_interpreter.cpp), which logs its arguments and
// does what each test's script says; the screen compared cell by cell.
#pragma once

#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/program_session.h"
#include "support/pty_session.h"

namespace choices {

using e2e::kInterpreter;
using e2e::SameSettings;
using e2e::UserSettings;

// The menu's last row as it stands while an answer is awaited.
inline const std::string kPromptRow = std::string(e2e::kPrompt) + "?";

// Every cell of the screen, with the cursor: what the user sees.
struct Snapshot {
  struct Cell {
    std::u32string text;
    ShownColour foreground, background;
    bool bold = false, blink = false, reverse = false;
    bool operator==(const Cell&) const = default;
  };
  std::vector<Cell> cells;
  int cursorRow = 0, cursorColumn = 0;

  static Snapshot Of(const VtermScreen& screen) {
    Snapshot shot;
    for (int row = 1; row <= screen.rows(); ++row)
      for (int column = 1; column <= screen.columns(); ++column) {
        ShownCell cell = screen.cell(row, column);
        // An erased cell and a written blank look the same, whatever the
        // foreground they were given.
        if (cell.text.empty()) cell.text.push_back(U' ');
        if (cell.text == U" " && !cell.reverse) {
          cell.foreground = {};
          cell.bold = cell.blink = false;
        }
        shot.cells.push_back({cell.text, cell.foreground, cell.background,
                              cell.bold, cell.blink, cell.reverse});
      }
    shot.cursorRow = screen.cursorRow();
    shot.cursorColumn = screen.cursorColumn();
    return shot;
  }
  bool operator==(const Snapshot&) const = default;
};

// The first few cells that differ, for a failure message.
inline std::string Differences(const Snapshot& expected, const Snapshot& shown,
                               int columns) {
  std::ostringstream out;
  int listed = 0;
  for (std::size_t i = 0; i < expected.cells.size() && listed < 8; ++i) {
    const auto& want = expected.cells[i];
    const auto& got = shown.cells[i];
    if (want == got) continue;
    ++listed;
    out << "cell " << i / columns + 1 << "," << i % columns + 1 << ": '"
        << Utf8(got.text) << "' fg " << int(got.foreground.red) << "/"
        << int(got.foreground.green) << "/" << int(got.foreground.blue)
        << " bg " << int(got.background.red) << "/" << int(got.background.green)
        << "/" << int(got.background.blue) << (got.bold ? " bold" : "")
        << (got.blink ? " blinking" : "") << (got.reverse ? " reverse" : "")
        << ", wanted '" << Utf8(want.text) << "'\n";
  }
  out << "cursor " << shown.cursorRow << "," << shown.cursorColumn
      << ", wanted " << expected.cursorRow << "," << expected.cursorColumn;
  return out.str();
}

using e2e::FileText;

class ChoicesTest : public ::testing::Test {
 protected:
  ChoicesTest()
      : log_(::testing::TempDir() + "tdwarden_choices_" +
             std::to_string(getpid()) + ".log") {
    unlink(log_.c_str());
  }
  ~ChoicesTest() override { unlink(log_.c_str()); }

  // The program on a 24-bit colour terminal, COMSPEC set to `comspec` (or
  // absent), the stand-in's script set; waits for the first menu when it
  // reads the keyboard and draws on the screen.
  PtySession& start(const std::string& script,
                    std::optional<std::string> comspec = kInterpreter,
                    PtyOptions options = {}) {
    options.environment.push_back({"COLORTERM", "truecolor"});
    options.environment.push_back({"COMSPEC", comspec});
    options.environment.push_back({"TEST_INTERPRETER_LOG", log_});
    options.environment.push_back({"TEST_INTERPRETER_SCRIPT", script});
    session_ = std::make_unique<PtySession>(options);
    session_->setTerminalSettings(UserSettings(session_->terminalSettings()));
    found_ = session_->terminalSettings();
    session_->start(program_);
    // With a redirected handle the program may run to its end unasked.
    if (!options.standardOutput && !options.standardInput) {
      EXPECT_TRUE(waitForMenu()) << screenText();
    }
    return *session_;
  }

  // The prompt with its question mark, the cursor behind it, nothing below.
  bool menuShown() {
    VtermScreen& screen = session_->screen();
    if (screen.rowText(18) != kPromptRow || screen.cursorRow() != 18 ||
        screen.cursorColumn() != 39)
      return false;
    for (int row = 19; row <= 25; ++row)
      if (!screen.rowText(row).empty()) return false;
    return true;
  }
  bool waitForMenu() {
    return session_->waitFor([&] { return menuShown(); });
  }
  bool waitForScreen(const Snapshot& expected) {
    return session_->waitFor(
        [&] { return Snapshot::Of(session_->screen()) == expected; });
  }

  // The log's lines: "run", then each run's arguments and reports.
  std::vector<std::string> logLines() const {
    std::ifstream in(log_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  int logCount(const std::string& line) const {
    const auto lines = logLines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
  bool waitForLog(const std::string& line, int times = 1) {
    return session_->waitFor([&] { return logCount(line) >= times; });
  }

  std::string screenText() {
    std::string text;
    if (!session_) return text;
    for (int row = 1; row <= session_->screen().rows(); ++row)
      text += session_->screen().rowText(row) + "\n";
    return text;
  }

  // The program has ended by itself with code 0 and given the terminal's
  // settings back as it found them.
  void expectCleanEnd() {
    const ExitStatus status = session_->waitForExit();
    EXPECT_TRUE(status.exited && status.code == 0) << Describe(status);
    EXPECT_TRUE(SameSettings(session_->terminalSettings(), found_))
        << "terminal settings not as found";
  }
  // The key prompt ignores keys typed before it is ready for one, and shows
  // nothing when it is: one key goes in once the program waits for it.
  void pressAKeyAtThePrompt() {
    ASSERT_TRUE(session_->waitFor(
        [&] { return e2e::WaitingForInput(session_->pid()); }));
    session_->send(" ");
  }
  // Ends the program through choice 8.
  void quit() {
    session_->send("8\r");
    ASSERT_TRUE(session_->waitForText("-=[ See TDWARDEN.DOC For More Info ]=-"))
        << screenText();
    expectCleanEnd();
  }

  std::string log_;
  // The menu started: the built one, or a copy a test has placed.
  std::string program_ = TDWARDEN_PATH;
  std::unique_ptr<PtySession> session_;
  termios found_{};
};

}  // namespace choices
