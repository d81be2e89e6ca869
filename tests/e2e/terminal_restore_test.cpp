// The built program's life under a pseudo-terminal: what it leaves on the
// screen, and that the terminal is given back exactly as it was found.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>
#include <vterm.h>

#include <cstring>
#include <string>

#include "e2e/program_session.h"
#include "support/pty_session.h"

namespace {

using namespace e2e;

struct Rgb {
  int red, green, blue;
};

// Compares the RGB values only and does not notice a default colour that has the same value; where
// that matters the caller tests isDefault as well.
void ExpectColour(const ShownColour& shown, Rgb expected, const char* what) {
  EXPECT_EQ(shown.red, expected.red) << what;
  EXPECT_EQ(shown.green, expected.green) << what;
  EXPECT_EQ(shown.blue, expected.blue) << what;
}

// The PC palette, shown exactly on a terminal with 24-bit colour.
constexpr Rgb kBlack{0, 0, 0}, kBlue{0, 0, 0xAA}, kGreen{0, 0xAA, 0},
    kYellow{0xFF, 0xFF, 0x55}, kBrightWhite{0xFF, 0xFF, 0xFF};

// With 24-bit colour the palette arrives unrounded, so the tests can compare exact RGB values
// instead of the nearest index.
PtyOptions TrueColour() {
  PtyOptions options;
  options.environment.push_back({"COLORTERM", "truecolor"});
  return options;
}

class ProgramUnderPty : public ::testing::Test {
 protected:
  // Takes the program from start to farewell and leaves the emulator's screen, the raw output and
  // `before` for the test to examine. The settings are altered before they are recorded, so
  // `before` is the state the program finds.
  void RunToEnd() {
    pty.setTerminalSettings(UserSettings(pty.terminalSettings()));
    before = pty.terminalSettings();
    pty.start(TDWARDEN_PATH);
    ASSERT_TRUE(WaitForMenu(pty)) << ScreenText(pty.screen());
    pty.send("8\r");
    const ExitStatus status = pty.waitForExit();
    ASSERT_TRUE(status.exited) << Describe(status);
    EXPECT_EQ(status.code, 0);
  }

  PtySession pty{TrueColour()};
  // All zero until RunToEnd fills it, so a comparison with it makes sense only after that call.
  termios before{};
};

TEST_F(ProgramUnderPty, FarewellScreenStaysInItsColoursAfterTheEnd) {
  RunToEnd();
  VtermScreen& screen = pty.screen();
  // Goes through all 25 rows, not just the four with text, so that anything left of the menu fails
  // in the default branch.
  for (int row = 1; row <= 25; ++row) {
    switch (row) {
      case 5:
        EXPECT_EQ(screen.rowText(row), kFarewellTitle);
        break;
      case 7:
        EXPECT_NE(screen.rowText(row), "") << "the credit line";
        break;
      case 10:
        EXPECT_EQ(screen.rowText(row), kFarewellAuthor);
        break;
      case 12:
        EXPECT_EQ(screen.rowText(row), kFarewellDocumentation);
        break;
      default:
        EXPECT_EQ(screen.rowText(row), "") << "row " << row;
    }
  }
  ExpectColour(screen.cell(5, 29).foreground, kYellow, "title");
  ExpectColour(screen.cell(7, 20).foreground, kBrightWhite, "credit");
  // The pair shows that blinking is switched on for the credit and off again before the author's
  // line.
  EXPECT_TRUE(screen.cell(7, 20).blink);
  EXPECT_FALSE(screen.cell(10, 18).blink);
  ExpectColour(screen.cell(10, 18).foreground, kBlue, "author");
  ExpectColour(screen.cell(12, 19).foreground, kGreen, "documentation");
  // Cleared in 14 on 0: an explicit black, not the terminal's default.
  EXPECT_FALSE(screen.cell(20, 40).background.isDefault);
  ExpectColour(screen.cell(20, 40).background, kBlack, "cleared cell");
  EXPECT_EQ(screen.cursorRow(), 14);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST_F(ProgramUnderPty, GivesBackTheSettingsItFound) {
  RunToEnd();
  EXPECT_TRUE(SameSettings(pty.terminalSettings(), before));
}

// What a shell writes after the program must look as it would without it.
TEST_F(ProgramUnderPty, LeavesTheTerminalsModesAsAShellExpectsThem) {
  RunToEnd();
  VtermScreen& screen = pty.screen();
  EXPECT_TRUE(screen.cursorVisible());
  EXPECT_EQ(screen.cursorShape(), VTERM_PROP_CURSORSHAPE_BLOCK)
      << "the terminal's default shape";
  const std::string& out = pty.output();
  // Leaving the alternate screen brings back the old contents, and the farewell would vanish with
  // it; so the program must not enter it at all.
  EXPECT_EQ(out.find("\x1b[?1049h"), std::string::npos) << "alternate screen";
  // Only the last switch on counts: on, off, on fails although an off was sent. If the mode was
  // never switched on there is nothing to undo.
  if (const std::size_t on = out.rfind("\x1b[?2004h");
      on != std::string::npos) {
    const std::size_t off = out.rfind("\x1b[?2004l");
    EXPECT_TRUE(off != std::string::npos && off > on) << "bracketed paste off";
  }

  // Fed straight to the emulator, as a shell's output would be. It lands on row 14, column 1,
  // where the program left the cursor, so it has to come before the feeds that move the cursor.
  screen.feed("x");  // plain colours
  EXPECT_TRUE(screen.cell(14, 1).foreground.isDefault);
  EXPECT_TRUE(screen.cell(14, 1).background.isDefault);
  // The "a" fills column 80 of row 1 and the "b" must wrap to the empty row 2. Without autowrap
  // "b" would overwrite "a" and row 2 would stay blank.
  screen.feed("\x1b[1;80Hab");  // autowrap on
  EXPECT_EQ(screen.rowText(2), "b");
  const int scrolled = screen.scrolledOff();
  // A line feed on the last row pushes one line off the top only if the scroll region spans the
  // whole screen; with a smaller region left set, the count would not grow.
  screen.feed("\x1b[25;1H\n");  // no scroll region left over
  EXPECT_EQ(screen.scrolledOff(), scrolled + 1);
}

TEST(ProgramWithoutTerminal, WritesMenuAndFarewellToRedirectedOutput) {
  // Declared before the session, so both files outlive it.
  TempFile input("8\r\n"), output;
  PtyOptions options;
  options.noControllingTerminal = true;
  options.standardInput = input.path();
  options.standardOutput = output.path();
  PtySession pty(options);
  pty.start(TDWARDEN_PATH);
  const ExitStatus status = pty.waitForExit();
  ASSERT_TRUE(status.exited) << Describe(status);
  EXPECT_EQ(status.code, 0);

  const std::string text = FileText(output.path());
  const std::size_t menu = text.find(std::string(kMenuTitle) + "\r\n");
  const std::size_t farewell = text.find(std::string(kFarewellTitle) + "\r\n");
  // A failed find gives npos, the largest value, which would make the order test below
  // meaningless; hence both are asserted first.
  ASSERT_NE(menu, std::string::npos) << text;
  ASSERT_NE(farewell, std::string::npos) << text;
  EXPECT_LT(menu, farewell);
  EXPECT_NE(text.find(std::string(kMenuLines[7]) + "\r\n"), std::string::npos);
  EXPECT_NE(text.find(kPrompt), std::string::npos);
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << "no terminal sequences";
}

// Under setsid and some service managers the terminal is on the standard
// handles only: the program runs there as on a controlling terminal.
TEST(ProgramOnATerminalThatIsNotControlling, RunsTheMenuThereAndGivesItBack) {
  PtyOptions options = TrueColour();
  options.ptyNotControlling = true;
  PtySession pty(options);
  pty.setTerminalSettings(UserSettings(pty.terminalSettings()));
  const termios before = pty.terminalSettings();
  pty.start(TDWARDEN_PATH);
  ASSERT_TRUE(WaitForMenu(pty)) << ScreenText(pty.screen());
  // Shows that the program does change the settings while it runs. Without this, the final
  // comparison would also pass for a program that never touched them.
  EXPECT_FALSE(SameSettings(pty.terminalSettings(), before)) << "raw mode";
  pty.send("8\r");
  const ExitStatus status = pty.waitForExit();
  ASSERT_TRUE(status.exited) << Describe(status);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(pty.screen().rowText(5), kFarewellTitle);
  EXPECT_TRUE(SameSettings(pty.terminalSettings(), before));
}

// The text goes to the file; the terminal shows only what clear screen does.
// The keys still come from the terminal, also where it is on standard input
// only, as nobody's controlling terminal (setsid with the output logged).
TEST(ProgramWithRedirectedOutput, KeepsTextOffTheTerminal) {
  for (const bool controlling : {true, false}) {
    SCOPED_TRACE(controlling ? "controlling terminal" : "not controlling");
    TempFile output;
    PtyOptions options = TrueColour();
    options.standardOutput = output.path();
    options.ptyNotControlling = !controlling;
    PtySession pty(options);
    const termios before = pty.terminalSettings();
    pty.start(TDWARDEN_PATH);
    // The screen stays blank here, so readiness is read from the file: the key goes out only once
    // the prompt and its trailing blank are the last thing written.
    ASSERT_TRUE(pty.waitFor([&] {
      return output.text().ends_with(std::string(kPrompt) + "? ");
    })) << output.text();
    pty.send("8\r");
    const ExitStatus status = pty.waitForExit();
    ASSERT_TRUE(status.exited && status.code == 0) << Describe(status);
    EXPECT_NE(output.text().find(kFarewellTitle), std::string::npos)
        << output.text();
    // Checked after the end, so the farewell has had its chance to reach the terminal as well as
    // the menu.
    for (int row = 1; row <= 25; ++row) {
      EXPECT_EQ(pty.screen().rowText(row), "") << "row " << row;
    }
    EXPECT_TRUE(SameSettings(pty.terminalSettings(), before));
  }
}

TEST(ProgramUnderOtherSizes, FarewellStandsWhereItDoesAt80x25) {
  PtyOptions options = TrueColour();
  options.rows = 40;
  options.columns = 132;
  PtySession pty(options);
  pty.start(TDWARDEN_PATH);
  ASSERT_TRUE(WaitForMenu(pty)) << ScreenText(pty.screen());
  pty.send("8\r");
  ASSERT_TRUE(pty.waitForExit().exited);
  EXPECT_EQ(pty.screen().rowText(5), kFarewellTitle);
  // With 40 rows and 132 columns the text must be neither centred nor moved to the bottom: the
  // title stays on row 5 and the cursor ends on row 14, as at 80x25.
  EXPECT_EQ(pty.screen().rowText(40), "");
  EXPECT_EQ(pty.screen().cursorRow(), 14);
}

}  // namespace
