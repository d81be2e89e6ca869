// TDWARDEN.COM as each machine ran it (run_dos_sessions, a fixture of these
// tests): the screens it left in text memory against the core's golden
// screens, what the stand-ins under C:\TG saw, the ends, the version paths,
// and its redirected output against the Unix program's on the same input
// files. Every test runs on DOSBox, on FreeDOS under qemu and on FreeDOS on
// Bochs, and expects the same of each; where a machine's DOS really does
// otherwise, the test says so.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "dos/dos_results.h"
#include "dos/dos_runs.h"
#include "dos/drive_layout.h"
#include "dos/screen_copy.h"
#include "support/golden_screens.h"
#include "support/screen_text.h"

namespace dos_runs {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAreArray;
using ::testing::SizeIs;
using ::testing::StartsWith;

// The golden menu as it stands while the answer is awaited: the reader's
// question mark and blank behind the prompt, in the prompt's 1 on 0.
std::string MenuTextAwaitingAnswer() {
  std::vector<std::string> rows = Lines(kMenuText);
  rows[17] += "?";
  return Join(rows);
}
std::string MenuAttributesAwaitingAnswer() {
  std::vector<std::string> rows = Lines(kMenuAttributes);
  EXPECT_EQ(rows[17], "01*36 0E*44");
  rows[17] = "01*38 0E*42";
  return Join(rows);
}

// The thin line at the bottom of the cell: of the colour modes' 8 scan lines
// and the monochrome mode's 14.
constexpr int kThinLine = 7;
constexpr int kMonochromeThinLine = 12;

void ExpectTheWaitingMenu(const ScreenCopy& copy, const std::string& what,
                          int thinLine = kThinLine) {
  EXPECT_EQ(ScreenText(copy.screen), MenuTextAwaitingAnswer()) << what;
  EXPECT_EQ(AttributeMap(copy.screen), MenuAttributesAwaitingAnswer()) << what;
  EXPECT_EQ(copy.cursor, (ScreenPosition{18, 39})) << what;
  EXPECT_FALSE(copy.cursorHidden()) << what;
  EXPECT_EQ(copy.firstScanLine, thinLine) << what << ": overwrite's shape";
  EXPECT_EQ(copy.lastScanLine, thinLine) << what;
}

using DosRuns = MachineTest;
using DosHelpers = MachineTest;
using DosScreens = MachineTest;
using DosChoices = MachineTest;
using DosSystemState = MachineTest;
using DosEnds = MachineTest;
using DosCrossCheck = MachineTest;
using DosVersions = MachineTest;
using DosMonochrome = MachineTest;
using DosStrictCpu = MachineTest;
using DosMemory = MachineTest;
using DosRough = MachineTest;
using DosRoughBreak = MachineTest;
using DosKeys = MachineTest;

TEST_P(DosRuns, EveryRunReachedTheEndOfItsBatchFile) {
  for (const dos_runs::Run& run : Runs()) {
    if (!RunsOn(run, machine())) continue;
    EXPECT_TRUE(fs::exists(Drive(run.name) / "DONE.TXT"))
        << run.name << " was killed, or the machine ended early: the first "
        << "session without its files is the one that hung";
  }
}

// The helpers on a program of their own: the keys as the BIOS gives them,
// the marks held until the program waits (by looking again and again, and
// by DOS's wait), the key typed ahead of DOS's wait thrown away, the screen
// copied.
TEST_P(DosHelpers, KeyFeedAndScreenDumpWorkOnAProgramOfTheirOwn) {
  const fs::path drive = Drive(kToolRun);
  EXPECT_EQ(ReadBytes(drive / "ECHO.OUT"),
            std::string("\x61\x1E\x62\x30\x0D\x1C\x79\x00", 8));
  ExpectScriptRanOut(drive, "ECHO");
  const auto copies = MarkCopies(drive, "ECHO");
  ASSERT_THAT(copies, SizeIs(2));
  for (const ScreenCopy& copy : copies) {
    EXPECT_EQ(copy.rowText(1), "ready");
    EXPECT_EQ(copy.screen.cells[0].attribute, 0x07);
    EXPECT_EQ(copy.cursor, (ScreenPosition{2, 1}));
  }
  const ScreenCopy end = DumpAfter(drive, "ECHO");
  EXPECT_EQ(end.rowText(1), "ready");
  EXPECT_EQ(end.rowText(2), "");
  EXPECT_EQ(end.cursor, (ScreenPosition{2, 1}));
}

TEST_P(DosScreens, MenuInTextMemoryIsTheGoldenMenuAtEveryTurn) {
  const fs::path drive = Drive(kKeyboardRun);
  const auto copies = MarkCopies(drive, "MENU");
  ASSERT_THAT(copies, SizeIs(12)) << "one copy for each of the twelve menus";
  // The first, then after each choice, after an answer that is none, and
  // after the empty answer; the last after Ctrl+T twice.
  for (std::size_t turn : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11})
    ExpectTheWaitingMenu(copies[turn], "turn " + std::to_string(turn + 1));
  ExpectScriptRanOut(drive, "MENU");
}

TEST_P(DosScreens, FunctionKeyLineStandsOnTheLastRowOfTextMemory) {
  const auto copies = MarkCopies(Drive(kKeyboardRun), "MENU");
  ASSERT_THAT(copies, SizeIs(12));
  std::vector<std::string> rows = Lines(MenuTextAwaitingAnswer());
  rows[24] = Lines(kMenuTextWithFunctionKeys)[24];
  EXPECT_EQ(ScreenText(copies[10].screen), Join(rows));
  EXPECT_EQ(AttributeMap(copies[10].screen), MenuAttributesAwaitingAnswer());
  EXPECT_EQ(copies[10].cursor, (ScreenPosition{18, 39}));
}

TEST_P(DosScreens, FarewellScreenIsTheGoldenOneWithTheCursorBelowIt) {
  const ScreenCopy end = DumpAfter(Drive(kKeyboardRun), "MENU");
  EXPECT_EQ(ScreenText(end.screen), kFarewellText);
  EXPECT_EQ(AttributeMap(end.screen), kFarewellAttributes);
  EXPECT_EQ(end.cursor, (ScreenPosition{14, 1}));
  // The shape found at start comes back: that of a session the program
  // ended before touching the screen.
  const ScreenCopy untouched = DumpAfter(Drive(kVersionRun), "V100");
  EXPECT_FALSE(end.cursorHidden());
  EXPECT_EQ(end.firstScanLine, untouched.firstScanLine);
  EXPECT_EQ(end.lastScanLine, untouched.lastScanLine);
}

// On a monochrome adapter the same screens stand in its text memory at
// B000h, the cursor as the thin line of its taller cell.
TEST_P(DosMonochrome, MonochromeAdapterShowsTheSameScreens) {
  const fs::path drive = Drive(kMonochromeRun);
  const auto copies = MarkCopies(drive, "MENU");
  ASSERT_THAT(copies, SizeIs(2));
  for (const ScreenCopy& copy : copies)
    ExpectTheWaitingMenu(copy, "menu", kMonochromeThinLine);
  const auto child = ReadScreenCopies(drive / "MENU.CSC");
  ASSERT_THAT(child, SizeIs(1));
  EXPECT_EQ(child[0].rowText(19), " Executing TG-Node....");
  EXPECT_EQ(child[0].cursor, (ScreenPosition{20, 1}));
  EXPECT_EQ(child[0].firstScanLine, kMonochromeThinLine);
  EXPECT_EQ(child[0].lastScanLine, kMonochromeThinLine);
  const ScreenCopy end = DumpAfter(drive, "MENU");
  EXPECT_EQ(ScreenText(end.screen), kFarewellText);
  EXPECT_EQ(AttributeMap(end.screen), kFarewellAttributes);
  EXPECT_EQ(end.cursor, (ScreenPosition{14, 1}));
  ExpectScriptRanOut(drive, "MENU");
}

struct ExpectedCall {
  std::string call;          // the stand-in's path, '|', its command tail
  std::string announcement;  // on row 19 as it started
  std::string answer;
  // Line ends FreeDOS's COMMAND.COM writes before the stand-in starts: one
  // ahead of a batch file's first line, and one at the end of each /C
  // command, which the program's next launch starts below.
  int freecomLineEnds = 0;
};

// Each choice through the machine's own COMMAND.COM (DOSBox's shell, or
// FreeCOM, a real COMMAND.COM run with /C).
TEST_P(DosChoices, EachChoiceRunsItsCommandLinesAfterItsAnnouncement) {
  const std::string tg = " Executing TideGate 3.51....";
  const std::string edit = " Executing EDIT To Load TG.BAT....";
  const std::vector<ExpectedCall> expected{
      {"C:\\TG\\STANDIN.COM| TG.BAT", tg, "1", 1},
      {"C:\\TG\\TGNODE.EXE|", " Executing TG-Node....", "2"},
      {"C:\\TG\\NITEAUDT.COM|", " Executing Night Audit....", "3"},
      {"C:\\TG\\TGSYSTEM.EXE|", " Executing TG-System....", "4"},
      {"C:\\TG\\TGDOOR.COM|", " Executing TG-Door....", "5"},
      {"C:\\WINDOWS\\COMMAND\\EDIT.COM| C:\\TG\\TG.BAT", edit, "6"},
      {"C:\\DOS\\EDIT.COM| C:\\TG\\TG.BAT", edit, "6", 1},
      {"C:\\TG\\MKTGMENU.EXE|", " Executing Make TideGate Menu's....", "7"},
      {"C:\\TG\\STANDIN.COM| TG.BAT", tg, "x", 1},
  };
  const fs::path drive = Drive(kKeyboardRun);
  const std::vector<std::string> calls = CallsOf(drive, "MENU");
  std::vector<std::string> expectedCalls;
  for (const ExpectedCall& call : expected) expectedCalls.push_back(call.call);
  EXPECT_THAT(calls, ElementsAreArray(expectedCalls));

  const auto screens = ReadScreenCopies(drive / "MENU.CSC");
  ASSERT_THAT(screens, SizeIs(expected.size()));
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const ScreenCopy& screen = screens[i];
    const ExpectedCall& call = expected[i];
    EXPECT_EQ(screen.rowText(18),
              "  Make A Selection [1 2 3 4 5 6 7 8]? " + call.answer)
        << call.call;
    EXPECT_EQ(screen.rowText(19), call.announcement) << call.call;
    for (int column = 1; column <= int(call.announcement.size()); ++column)
      ASSERT_EQ(screen.screen.cells[18 * 80 + column - 1].attribute, 0x04)
          << call.call << ": the announcement is red on black, column "
          << column;
    EXPECT_EQ(screen.rowText(20), "") << call.call;
    const int lineEnds =
        machine() == Machine::Dosbox ? 0 : call.freecomLineEnds;
    EXPECT_EQ(screen.cursor, (ScreenPosition{20 + lineEnds, 1})) << call.call;
    EXPECT_FALSE(screen.cursorHidden()) << call.call;
    EXPECT_EQ(screen.firstScanLine, kThinLine)
        << call.call << ": the normal shape";
    EXPECT_EQ(screen.lastScanLine, kThinLine) << call.call;
  }
}

// Before each keyboard session break checking was turned on; every end
// gives back exactly what it found, vectors and setting.
TEST_P(DosSystemState, EveryEndGivesBackTheVectorsAndBreakChecking) {
  for (const dos_runs::Run& run : Runs()) {
    if (!RunsOn(run, machine())) continue;
    for (const Session& session : run.sessions) {
      if (!session.keys || session.childStaysResident) continue;
      SCOPED_TRACE(session.name);
      const auto before = ReadStates(Drive(run.name) / (session.name + ".SYB"));
      const auto after = ReadStates(Drive(run.name) / (session.name + ".SYA"));
      ASSERT_THAT(before, SizeIs(1));
      ASSERT_THAT(after, SizeIs(1));
      EXPECT_EQ(before[0].breakChecking, 1);
      EXPECT_EQ(after[0], before[0]);
    }
  }
}

// Each child gets the system's divide handler, the timer, keyboard and
// clock-tick handlers and the break setting found at start; the program's
// critical-error handler stays in force while the interpreter loads. Seen
// by the interpreter itself (the recording one): a real COMMAND.COM takes
// 00h, 23h and 24h for its own run, so the programs it starts see its
// handlers, not the menu's.
TEST_P(DosSystemState, EachChildIsLentTheSettingsFoundAtStart) {
  const fs::path drive = Drive(kKeyboardRun);
  const auto before = ReadStates(drive / "SHELL.SYB");
  ASSERT_THAT(before, SizeIs(1));
  const auto children = ReadStates(drive / "SHELL.CSY");
  ASSERT_THAT(children, SizeIs(3)) << "one for each launch";
  for (std::size_t i = 0; i < children.size(); ++i) {
    SCOPED_TRACE("launch " + std::to_string(i + 1));
    const SystemState& child = children[i];
    for (VectorIndex v :
         {kDivide, kTimer, kKeyboard, kCtrlBreak, kClockTick, kCtrlC})
      EXPECT_EQ(child.vectors[v], before[0].vectors[v]) << "vector index " << v;
    EXPECT_NE(child.vectors[kCriticalError], before[0].vectors[kCriticalError]);
    EXPECT_EQ(child.breakChecking, 1);
  }
  // Through the machine's COMMAND.COM the break setting still reaches
  // every program.
  for (const SystemState& grandchild : ReadStates(drive / "MENU.CSY"))
    EXPECT_EQ(grandchild.breakChecking, 1);
}

// What the interpreter is handed: "/C", a blank and the command line, as
// many bytes as the tail's count says, a carriage return behind them; one
// launch a command line, both of choice 6's.
TEST_P(DosChoices, InterpreterGetsSlashCAndTheCommandLineInItsTail) {
  const fs::path drive = Drive(kKeyboardRun);
  EXPECT_THAT(
      CallsOf(drive, "SHELL"),
      ElementsAreArray(std::vector<std::string>{
          "C:\\SHELL.COM|/C C:\\TG\\TGNODE.EXE",
          "C:\\SHELL.COM|/C C:\\WINDOWS\\COMMAND\\EDIT.COM C:\\TG\\TG.BAT",
          "C:\\SHELL.COM|/C C:\\DOS\\EDIT.COM C:\\TG\\TG.BAT"}));
  ExpectScriptRanOut(drive, "SHELL");
}

// Without a COMSPEC entry the interpreter is \COMMAND.COM of the current
// drive (C:, where a stand-in records its call).
TEST_P(DosChoices, WithoutComspecTheCurrentDrivesCommandComRuns) {
  const fs::path drive = Drive(kKeyboardRun);
  EXPECT_THAT(CallsOf(drive, "NOSPEC"),
              ElementsAreArray(std::vector<std::string>{
                  "C:\\COMMAND.COM|/C C:\\TG\\TGNODE.EXE"}));
  ExpectScriptRanOut(drive, "NOSPEC");
}

// The location the Unix program reports for a failed launch of `answer`'s
// first command line: the call site both programs name.
std::string LaunchSiteOf(const std::string& answer) {
  const std::vector<std::string> unix =
      Lines(RunUnix(answer + "\r\n", kMissingInterpreter));
  if (unix.empty()) return "";
  const std::string& report = unix.back();
  const std::size_t at = report.find(" at address ");
  return at == std::string::npos ? "" : report.substr(at, 21);
}

// A child that stays resident with its own keyboard, timer and clock-tick
// handlers: the program takes all three vectors back while it runs, and at
// the end gives 09h that keyboard handler, 1Ch the one found at start, and
// leaves 08h as its own, which it had set back.
//
// What memory it then has differs with the DOS. DOSBox leaves room between
// the program's block and the resident one: the menu goes on with less,
// lending the next child the keyboard and timer handlers the resident one
// left with the clock tick found at start. FreeDOS puts the resident
// program's environment (a copy of its COMMAND.COM's) into the paragraphs
// that COMMAND.COM gave up right above the program's block, so the block
// cannot grow back at all: the launch ends the program with "Out of
// memory" and the key prompt.
TEST_P(DosSystemState, ResidentChildsHandlersArePassedOnAsTheOutsideOnes) {
  const fs::path drive = Drive(kResidentRun);
  const auto before = ReadStates(drive / "TSR.SYB");
  const auto after = ReadStates(drive / "TSR.SYA");
  ASSERT_THAT(before, SizeIs(1));
  ASSERT_THAT(after, SizeIs(1));
  const SystemState& found = before[0];
  SystemState expected = found;

  if (machine() == Machine::Dosbox) {
    ExpectScriptRanOut(drive, "TSR");
    const auto lent = ReadStates(drive / "TSR.CSY");
    ASSERT_THAT(lent, SizeIs(1))
        << "choice 2's stand-in, after the resident one";
    EXPECT_THAT(
        CallsOf(drive, "TSR"),
        ElementsAreArray(std::vector<std::string>{"C:\\TG\\TGNODE.EXE|"}));
    EXPECT_NE(lent[0].vectors[kKeyboard], found.vectors[kKeyboard]);
    EXPECT_NE(lent[0].vectors[kTimer], found.vectors[kTimer]);
    EXPECT_EQ(lent[0].vectors[kClockTick], found.vectors[kClockTick]);
    expected.vectors[kKeyboard] = lent[0].vectors[kKeyboard];
  } else {
    // The key prompt took the 2 typed for the next menu.
    const KeyScriptStatus status = StatusOf(drive, "TSR");
    EXPECT_EQ(status.wordsUsed, 6);
    EXPECT_EQ(status.madeUp, 0);
    const auto copies = MarkCopies(drive, "TSR");
    ASSERT_THAT(copies, SizeIs(2));
    // Behind COMMAND.COM's line end, the report after a blank line.
    EXPECT_EQ(copies[1].rowText(19), " Executing Make TideGate Menu's....");
    EXPECT_EQ(copies[1].rowText(21), "");
    EXPECT_EQ(copies[1].rowText(22),
              "Out of memory in module TDWARDEN" + LaunchSiteOf("7"));
    EXPECT_EQ(copies[1].rowText(24), "Hit any key to return to system");
    EXPECT_EQ(ReadBytes(drive / "TSR.CTX"), "") << "nothing ran after it";
    // The keyboard handler given back is the resident one's: in its block.
    const std::uint32_t keyboard = after[0].vectors[kKeyboard];
    const std::vector<Arena> arenas = ReadArenas(drive / "TSRA.ARN");
    const Arena* resident = Named(arenas, "MKTGMENU");
    ASSERT_NE(resident, nullptr);
    EXPECT_EQ(keyboard >> 16, resident->owner);
    // Its environment stands right behind the block the program kept
    // (free again now): nothing between to grow into.
    const auto environment =
        std::find_if(arenas.begin(), arenas.end(), [&](const Arena& arena) {
          return arena.owner == resident->owner &&
                 arena.segment != resident->segment;
        });
    ASSERT_NE(environment, arenas.end());
    ASSERT_NE(environment, arenas.begin());
    const Arena& kept = *(environment - 1);
    EXPECT_EQ(kept.owner, 0) << "free since the program ended";
    EXPECT_EQ(kept.size, ProgramParagraphs());
    expected.vectors[kKeyboard] = keyboard;
  }
  EXPECT_EQ(after[0], expected);
}

TEST_P(DosEnds, BreakKeyWritesBreakBehindTheTextAndWaitsForAFreshKey) {
  struct Case {
    const char* session;
    const char* typed;
  };
  const fs::path drive = Drive(kKeyboardRun);
  for (const Case& c : {Case{"BREAK", "ab"}, Case{"CBREAK", "12"}}) {
    SCOPED_TRACE(c.session);
    const auto copies = MarkCopies(drive, c.session);
    ASSERT_FALSE(copies.empty());
    const ScreenCopy& waiting = copies.back();  // at the key prompt
    EXPECT_EQ(waiting.rowText(18), std::string("  Make A Selection [1 2 3 4 5 "
                                               "6 7 8]? ") +
                                       c.typed + "*Break*");
    EXPECT_EQ(waiting.rowText(19), "Hit any key to return to system");
    // Keys typed ahead of the prompt were thrown away; the one typed once
    // it waited ended the program, and nothing else was asked for.
    ExpectScriptRanOut(drive, c.session);
    const ScreenCopy end = DumpAfter(drive, c.session);
    EXPECT_EQ(end.rowText(19), "Hit any key to return to system");
    EXPECT_EQ(end.cursor, (ScreenPosition{20, 1}));
  }
}

// Ctrl+Break typed with the answer while standard output goes to a file.
// FreeDOS, with break checking on (the child's, lent from the launch's first
// steps on), acts on the BIOS break flag in the launch's own calls, before
// the interpreter starts: that is the program's break end, which gives back
// everything (the test of every end sees it), not the end of the program by
// its parent's break handler. DOSBox leaves the key to the next prompt.
TEST_P(DosEnds, BreakKeyThatDosMeetsInALaunchIsTheBreakEnd) {
  const fs::path drive = Drive(kKeyboardRun);
  const std::string output = ReadBytes(drive / "OBREAK.OUT");
  if (machine() == Machine::Dosbox) {
    EXPECT_THAT(
        CallsOf(drive, "OBREAK"),
        ElementsAreArray(std::vector<std::string>{"C:\\TG\\TGNODE.EXE|"}));
    EXPECT_THAT(output, ::testing::EndsWith("8]? *Break*"));
  } else {
    EXPECT_EQ(ReadBytes(drive / "OBREAK.CTX"), "") << "nothing ran";
    EXPECT_THAT(output, ::testing::EndsWith(
                            "? 2\r\n Executing TG-Node....\r\n*Break*"));
  }
  ExpectScriptRanOut(drive, "OBREAK");
}

std::string UnixOutputFor(const RedirectedCase& c) {
  // /bin/true stands for the stand-ins: it runs and writes nothing.
  return RunUnix(c.input,
                 c.interpreterMissing ? kMissingInterpreter : "/bin/true");
}

TEST_P(DosCrossCheck, RedirectedOutputIsByteForByteTheUnixProgramsOutput) {
  for (const auto& [name, c] : RedirectedCases()) {
    SCOPED_TRACE(name);
    const fs::path file = Drive(kRedirectedRun) / (name + ".OUT");
    ASSERT_TRUE(fs::exists(file));
    const std::string dos = ReadBytes(file);
    EXPECT_FALSE(dos.empty());
    EXPECT_EQ(dos, UnixOutputFor(c));
  }
}

// The report of a raised error right behind `before`: its message, the
// module and a location.
::testing::Matcher<std::string> EndsWithReport(const std::string& before,
                                               const std::string& message) {
  std::string literal;
  for (char c : before + message) {
    if (std::string_view("\\.[]()*+?{}|^$").find(c) != std::string_view::npos)
      literal += '\\';
    literal += c;
  }
  return ::testing::MatchesRegex(
      "(.|\r|\n)*" + literal +
      " in module TDWARDEN at address [0-9A-F]{4}:[0-9A-F]{4}\r\n");
}

// The outputs compared above are the program's, not two equal failures.
TEST_P(DosCrossCheck, EachComparedOutputEndsAsItsInputSays) {
  auto output = [this](const std::string& session) {
    return ReadBytes(Drive(kRedirectedRun) / (session + ".OUT"));
  };
  EXPECT_THAT(output("CHOICE"),
              ::testing::HasSubstr("? 2\r\n Executing TG-Node....\r\n"));
  EXPECT_THAT(output("CHOICE"),
              ::testing::EndsWith("-=[ See TDWARDEN.DOC For More Info ]=-\r\n"
                                  "\r\n"));
  EXPECT_THAT(output("REDO"),
              ::testing::HasSubstr("? 1,2\r\n\r\nRedo from start\r\n? "));
  // The line cut short by the file's end goes out only in the report's line
  // end.
  for (const char* cut : {"ENDLINE", "EMPTY"})
    EXPECT_THAT(output(cut),
                EndsWithReport("8]? \r\n", "Input past end of file"))
        << cut;
  // A redirected line goes out at its Enter, so none of it shows here.
  EXPECT_THAT(output("CTRLC"), ::testing::EndsWith("8]? *Break*"));
  EXPECT_THAT(output("NONE"),
              EndsWithReport("? 5\r\n Executing TG-Door....\r\n\r\n",
                             "Illegal function call"));
}

TEST_P(DosEnds, MissingInterpreterGivesTheReportAndTheKeyPrompt) {
  const fs::path drive = Drive(kKeyboardRun);
  const auto copies = MarkCopies(drive, "NOCMD");
  ASSERT_THAT(copies, SizeIs(2));
  const ScreenCopy& waiting = copies[1];
  // The report is the one the Unix program writes for the same failure,
  // location and all.
  const std::vector<std::string> unix =
      Lines(RunUnix("1\r\n", kMissingInterpreter));
  ASSERT_FALSE(unix.empty());
  std::string report = unix.back();
  report.erase(report.find_last_not_of('\r') + 1);
  ASSERT_THAT(report, StartsWith("Illegal function call in module TDWARDEN"));
  EXPECT_EQ(waiting.rowText(19), " Executing TideGate 3.51....");
  EXPECT_EQ(waiting.rowText(20), "");
  EXPECT_EQ(waiting.rowText(21), report);
  EXPECT_EQ(waiting.rowText(22), "");
  EXPECT_EQ(waiting.rowText(23), "Hit any key to return to system");
  ExpectScriptRanOut(drive, "NOCMD");
  EXPECT_EQ(ReadBytes(drive / "NOCMD.CTX"), "") << "nothing ran";
}

TEST_P(DosVersions, OlderDosEndsBeforeTheProgramTouchesTheScreen) {
  const fs::path drive = Drive(kVersionRun);
  // 2.00 and 2.09: the start-up failure, on a new line, and no key prompt.
  for (const char* session : {"V200", "V209"}) {
    SCOPED_TRACE(session);
    EXPECT_EQ(ReadBytes(drive / (std::string(session) + ".OUT")),
              "\r\nRequires DOS 2.10 or later\r\n");
    const ScreenCopy two = DumpAfter(drive, session);
    EXPECT_EQ(two.rowText(1), "before") << "the screen was not cleared";
    EXPECT_EQ(two.rowText(2), "");
    EXPECT_EQ(two.rowText(3), "Requires DOS 2.10 or later");
    EXPECT_EQ(two.cursor, (ScreenPosition{4, 1}));
  }
  // 1.00: the silent end.
  const fs::path silent = drive / "V100.OUT";
  EXPECT_TRUE(fs::exists(silent));
  EXPECT_EQ(ReadBytes(silent), "");
  const ScreenCopy one = DumpAfter(drive, "V100");
  EXPECT_EQ(one.rowText(1), "before");
  EXPECT_EQ(one.rowText(2), "");
  EXPECT_EQ(one.cursor, (ScreenPosition{2, 1}));
  for (const char* session : {"V200", "V209", "V100"}) {
    const KeyScriptStatus status = StatusOf(drive, session);
    EXPECT_EQ(status.words, 0) << session;
    EXPECT_EQ(status.madeUp, 0) << session << ": it asked for a key";
  }
}

TEST_P(DosVersions, OldestDosRunsTheWholeMenuAsUnixDoes) {
  const std::string dos =
      ReadBytes(Drive(kVersionRun) / (kOldestDosSession + ".OUT"));
  EXPECT_THAT(dos, ::testing::HasSubstr("? 2\r\n Executing TG-Node....\r\n"));
  EXPECT_EQ(dos, RunUnix(kOldestDosInput, "/bin/true"));
}

// Bochs enforces the real-mode segment limits that DOSBox and qemu let
// code run past; every run there, the menu and its children, the ends and
// the redirected ones, raised no CPU exception (the watch of Bochs's log
// stops the PC at the first).
TEST_P(DosStrictCpu, NoRunRaisedACpuException) {
  for (const dos_runs::Run& run : Runs()) {
    if (!RunsOn(run, machine())) continue;
    for (const Boot& boot : BootsOf(run, machine())) {
      const fs::path raised =
          BootFolder(Drive(run.name), boot) / kCpuExceptionsFile;
      ASSERT_TRUE(fs::exists(raised)) << raised << ": Bochs's log unread";
      EXPECT_EQ(ReadBytes(raised), "") << run.name << ", boot " << boot.number;
    }
  }
}

// A run as laid out.
const dos_runs::Run& RunNamed(const std::string& name) {
  for (const dos_runs::Run& run : Runs())
    if (run.name == name) return run;
  static const dos_runs::Run none;
  ADD_FAILURE() << "no run " << name;
  return none;
}

// The runs under ROUGH that the machine runs.
std::vector<const dos_runs::Run*> RoughRuns(Machine machine) {
  std::vector<const dos_runs::Run*> runs;
  for (const std::string& name : {kRoughRun, kRoughBreakRun})
    if (RunsOn(RunNamed(name), machine)) runs.push_back(&RunNamed(name));
  return runs;
}

// Every mark of the menu's sessions, at the menu and at the key prompt,
// finds DOS break checking off, although each session began with it on.
TEST_P(DosSystemState, BreakCheckingIsOffWheneverTheProgramWaits) {
  int marks = 0;
  for (const dos_runs::Run& run : Runs()) {
    if (run.name == kToolRun || !RunsOn(run, machine())) continue;
    for (const Session& session : run.sessions) {
      if (!session.keys) continue;
      SCOPED_TRACE(run.name + "/" + session.name);
      const KeyScriptStatus status = StatusOf(Drive(run.name), session.name);
      for (int setting : status.breakChecking) EXPECT_EQ(setting, 0);
      marks += static_cast<int>(status.breakChecking.size());
    }
  }
  EXPECT_GT(marks, 20);
}

// "own XXXX parent YYYY" lines, as BLOCKS appends them.
struct Blocks {
  unsigned own = 0, parent = 0;
};

std::vector<Blocks> ReadBlocks(const fs::path& file) {
  std::vector<Blocks> lines;
  for (const std::string& line : Lines(ReadBytes(file))) {
    Blocks b;
    if (std::sscanf(line.c_str(), "own %4x parent %4x", &b.own, &b.parent) == 2)
      lines.push_back(b);
  }
  return lines;
}

// While a child runs the menu keeps exactly its own paragraphs, and the
// child is given the rest of what a program gets, less the copy of the
// environment that DOS makes for it.
TEST_P(DosMemory, ChildIsGivenAllButTheParagraphsTheProgramNeeds) {
  const auto blocks = ReadBlocks(Drive(kKeyboardRun) / "BLOCKS.TXT");
  ASSERT_THAT(blocks, SizeIs(2)) << "the batch's BLOCKS, then the child";
  const unsigned free = blocks[0].own;
  const Blocks child = blocks[1];
  const unsigned own = ProgramParagraphs();
  ASSERT_GT(own, 0u) << "no __memory_paragraphs in the link map";
  EXPECT_EQ(child.parent, own) << "the block the menu keeps";
  const unsigned environmentAllowance = 64;  // 1 KB: the copy and headers
  EXPECT_GE(child.own + own + environmentAllowance, free);
  EXPECT_LT(child.own, free - own);
  ExpectScriptRanOut(Drive(kKeyboardRun), "BLOCK");
}

// Every session that ends the program through 4Ch, on every machine, left at
// least 2 KB of its stack unused: the program's own calls, and what the
// BIOS, DOS and the interrupts ran on its stack (on FreeDOS and Bochs a real
// BIOS, and the critical error of a drive with no disk).
TEST_P(DosMemory, StackKeepsTwoKilobytesSpareInEverySession) {
  const unsigned top = MapSymbol("__stack_top");
  const unsigned size = MapSymbol("__stack_bytes");
  ASSERT_GT(top, size) << "no stack in the link map";
  unsigned deepest = 0;
  int measured = 0;
  for (const dos_runs::Run& run : Runs()) {
    // ROUGH's own end stands between (its sessions are measured by it).
    if (run.name == kToolRun || run.name == kRoughRun ||
        run.name == kRoughBreakRun || !RunsOn(run, machine()))
      continue;
    for (const Session& session : run.sessions) {
      // DOS 1 ends the program through INT 20h.
      if (!session.keys || (session.version && session.version->major < 2))
        continue;
      SCOPED_TRACE(run.name + "/" + session.name);
      const unsigned lowest =
          StatusOf(Drive(run.name), session.name).stackLowest;
      ASSERT_NE(lowest, 0u) << "no end of the program seen";
      ASSERT_LT(lowest, top);
      const unsigned depth = top - lowest;
      std::printf("%s/%s: %u bytes of the stack's %u\n", run.name.c_str(),
                  session.name.c_str(), depth, size);
      deepest = std::max(deepest, depth);
      ++measured;
    }
  }
  EXPECT_GT(measured, 10);
  EXPECT_LE(deepest + 2048, size) << "the deepest: " << deepest;
}

// ---------------------------------------------------------------------------
// The menu under ROUGH. Its log, as pairs (kind, value).
struct LogEntry {
  std::uint16_t kind = 0, value = 0;
  friend bool operator==(const LogEntry&, const LogEntry&) = default;
};
constexpr std::uint16_t kDosCall = 0x0021;
constexpr std::uint16_t kBreakRaised = 0x0023;
constexpr std::uint16_t kBreakCameBack = 0x0123;
constexpr std::uint16_t kCriticalRaised = 0x0024;
constexpr std::uint16_t kCriticalAnswered = 0x0124;
constexpr std::uint16_t kHandlerFoundAtStart = 0x0025;
constexpr std::uint16_t kEnd = 0x004D;
constexpr std::uint16_t kStackReached = 0x0055;

void PrintTo(const LogEntry& e, std::ostream* out) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X %04X", e.kind, e.value);
  *out << text;
}

std::vector<LogEntry> RoughLog(const fs::path& drive,
                               const std::string& session) {
  const std::string bytes = ReadBytes(drive / (session + ".RLG"));
  std::vector<LogEntry> log;
  auto word = [&](std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                      static_cast<std::uint8_t>(bytes[at + 1])
                                          << 8);
  };
  for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4) {
    const LogEntry e{word(at), word(at + 2)};
    if (e.kind == 0xFFFF) {
      EXPECT_EQ(e.value, 0) << session << ": entries lost";
      return log;
    }
    log.push_back(e);
  }
  ADD_FAILURE() << session << ": no whole log";
  return log;
}

std::vector<LogEntry> Only(const std::vector<LogEntry>& log,
                           std::uint16_t kind) {
  std::vector<LogEntry> only;
  for (const LogEntry& e : log)
    if (e.kind == kind) only.push_back(e);
  return only;
}

// The program ended by its own 4Ch, code 0.
void ExpectNormalEnd(const std::vector<LogEntry>& log) {
  EXPECT_THAT(Only(log, kEnd), ElementsAreArray({LogEntry{kEnd, 0x0000}}));
}

// The rough sessions' menus, each as the golden one.
void ExpectWaitingMenus(const fs::path& drive, const std::string& session,
                        std::size_t count) {
  const auto copies = MarkCopies(drive, session);
  ASSERT_THAT(copies, SizeIs(count));
  for (std::size_t i = 0; i < count; ++i)
    ExpectTheWaitingMenu(copies[i], session + " menu " + std::to_string(i));
}

void ExpectFarewell(const fs::path& drive, const std::string& session) {
  const ScreenCopy end = DumpAfter(drive, session);
  EXPECT_EQ(ScreenText(end.screen), kFarewellText) << session;
  EXPECT_EQ(end.cursor, (ScreenPosition{14, 1})) << session;
}

// Upper register halves changed under every INT 16h and INT 21h the menu
// makes, and DF set after each load-and-execute: every menu, every choice
// and the farewell screen as always.
TEST_P(DosRough, MenuRunsAsUsualWhenInterruptsChangeWhatTheyNeedNotKeep) {
  const fs::path drive = Drive(kRoughRun);
  ExpectWaitingMenus(drive, "RMENU", 8);
  ExpectFarewell(drive, "RMENU");
  ExpectScriptRanOut(drive, "RMENU");
  const auto log = RoughLog(drive, "RMENU");
  ExpectNormalEnd(log);
  EXPECT_EQ(std::count(log.begin(), log.end(), LogEntry{kDosCall, 0x4B00}), 8)
      << "one load-and-execute a command line";
}

// A child's own call meets the drive that is not ready before the child has
// taken INT 24h: the menu passes it to the handler it found at start, whose
// answer reaches the child, and the menu goes on.
TEST_P(DosRough, ChildsCriticalErrorGoesToTheHandlerFoundAtStart) {
  const fs::path drive = Drive(kRoughRun);
  EXPECT_EQ(ReadBytes(drive / "NOTREADY.TXT"), "ax 2403 carry 1\r\n");
  const auto log = RoughLog(drive, "RFAIL");
  EXPECT_THAT(Only(log, kCriticalRaised), SizeIs(1));
  EXPECT_THAT(Only(log, kHandlerFoundAtStart), SizeIs(1));
  EXPECT_THAT(Only(log, kCriticalAnswered),
              ElementsAreArray({LogEntry{kCriticalAnswered, 0x3803}}));
  ExpectWaitingMenus(drive, "RFAIL", 2);
  ExpectFarewell(drive, "RFAIL");
  ExpectNormalEnd(log);
}

// The menu's own load-and-execute meets it: the menu's handler takes it,
// abandons the call and reports it as the launch's error.
TEST_P(DosRough, MenusOwnCriticalErrorIsTheLaunchsError) {
  const fs::path drive = Drive(kRoughRun);
  const auto copies = MarkCopies(drive, "RDISK");
  ASSERT_THAT(copies, SizeIs(2));
  const ScreenCopy& waiting = copies[1];
  EXPECT_EQ(waiting.rowText(19), " Executing TideGate 3.51....");
  EXPECT_THAT(waiting.rowText(21),
              ::testing::MatchesRegex("Disk not ready in module TDWARDEN at "
                                      "address [0-9A-F]{4}:[0-9A-F]{4}"));
  EXPECT_EQ(waiting.rowText(23), "Hit any key to return to system");
  const auto log = RoughLog(drive, "RDISK");
  EXPECT_THAT(Only(log, kCriticalRaised), SizeIs(1));
  EXPECT_THAT(Only(log, kCriticalAnswered), SizeIs(0)) << "never answered";
  EXPECT_THAT(Only(log, kHandlerFoundAtStart), SizeIs(0));
  ExpectNormalEnd(log);
  ExpectScriptRanOut(drive, "RDISK");
}

// The calls from the key prompt's flush of the type-ahead on: DOS's wait
// without echo, and 07h for the scan code only after a key that gives no
// character.
std::vector<std::uint16_t> KeyPromptCalls(const std::vector<LogEntry>& log) {
  std::vector<std::uint16_t> calls;
  for (const LogEntry& e : Only(log, kDosCall)) calls.push_back(e.value);
  const auto flush = std::find(calls.rbegin(), calls.rend(), 0x0C00);
  if (flush == calls.rend()) return {};
  std::vector<std::uint16_t> wait(flush.base() - 1, calls.end());
  wait.erase(std::find_if(wait.begin(), wait.end(),
                          [](std::uint16_t ax) { return ax >> 8 == 0x06; }),
             wait.end());
  return wait;
}

// On every machine: the menu's own critical error ends with the key
// prompt's calls, and no session asks DOS for input with echo or break test.
TEST_P(DosRough, KeyPromptWaitsThroughDosWithoutEchoOrBreakTest) {
  EXPECT_THAT(KeyPromptCalls(RoughLog(Drive(kRoughRun), "RDISK")),
              ElementsAreArray<std::uint16_t>({0x0C00, 0x0C07}));
  for (const dos_runs::Run* run : RoughRuns(machine()))
    for (const Session& session : run->sessions)
      for (const LogEntry& e :
           Only(RoughLog(Drive(run->name), session.name), kDosCall)) {
        const int function = e.value >> 8;
        EXPECT_TRUE(function != 0x01 && function != 0x08 && function != 0x0A)
            << session.name << " asked for function " << function;
      }
}

// After the break key, and after a key that gives no character, whose scan
// code 07h then takes.
TEST_P(DosRoughBreak, KeyPromptWaitsThroughDosWithoutEchoOrBreakTest) {
  const fs::path drive = Drive(kRoughBreakRun);
  EXPECT_THAT(KeyPromptCalls(RoughLog(drive, "RBREAK")),
              ElementsAreArray<std::uint16_t>({0x0C00, 0x0C07}));
  EXPECT_THAT(KeyPromptCalls(RoughLog(drive, "RCBRK")),
              ElementsAreArray<std::uint16_t>({0x0C00, 0x0C07, 0x0700}));
}

// Ctrl+Break read at the menu leaves no break flag behind for DOS to act
// on at the key prompt.
TEST_P(DosRoughBreak, BreakKeyReadAtTheMenuLeavesNoBreakFlag) {
  const fs::path drive = Drive(kRoughBreakRun);
  const auto log = RoughLog(drive, "RCBRK");
  EXPECT_THAT(Only(log, kBreakRaised), SizeIs(0));
  ExpectNormalEnd(log);
  const auto copies = MarkCopies(drive, "RCBRK");
  ASSERT_THAT(copies, SizeIs(1));
  EXPECT_EQ(copies[0].rowText(18),
            "  Make A Selection [1 2 3 4 5 6 7 8]? 12*Break*");
  EXPECT_EQ(copies[0].rowText(19), "Hit any key to return to system");
}

// INT 23h once the end has begun comes straight back: DOS goes on with
// the end's own output, and the end gives back everything.
TEST_P(DosRoughBreak, BreakOnceTheEndHasBegunIsLetPass) {
  const fs::path drive = Drive(kRoughBreakRun);
  const auto log = RoughLog(drive, "RANYBK");
  EXPECT_THAT(Only(log, kBreakRaised), SizeIs(1));
  EXPECT_THAT(Only(log, kBreakCameBack), SizeIs(1));
  ExpectNormalEnd(log);
  ExpectScriptRanOut(drive, "RANYBK");
  const ScreenCopy end = DumpAfter(drive, "RANYBK");
  EXPECT_EQ(end.rowText(19), "Hit any key to return to system");
  EXPECT_EQ(end.cursor, (ScreenPosition{20, 1}));
}

// A 03h from standard input read as from a device in cooked mode: DOS
// raises INT 23h before the program sees the byte, and that is the break
// end, as the byte itself is on Unix.
TEST_P(DosRoughBreak, BreakFromACookedDeviceIsTheBreakEnd) {
  const fs::path drive = Drive(kRoughBreakRun);
  const auto log = RoughLog(drive, kCookedInputSession);
  EXPECT_THAT(Only(log, kBreakRaised), SizeIs(1));
  EXPECT_THAT(Only(log, kBreakCameBack), SizeIs(0));
  ExpectNormalEnd(log);
  const std::string dos = ReadBytes(drive / (kCookedInputSession + ".OUT"));
  EXPECT_THAT(dos, ::testing::EndsWith("8]? *Break*"));
  EXPECT_EQ(dos, RunUnix(kCookedInput, "/bin/true"));
}

// The deepest the stack went in any rough session (the menu, every choice,
// both critical errors, the break ends, with ROUGH's own hooks on it too)
// leaves at least 2 KB of the stack unused.
TEST_P(DosRough, StackKeepsTwoKilobytesSpare) {
  const unsigned top = MapSymbol("__stack_top");
  const unsigned size = MapSymbol("__stack_bytes");
  ASSERT_GT(top, size) << "no stack in the link map";
  unsigned deepest = 0;
  for (const dos_runs::Run* run : RoughRuns(machine())) {
    for (const Session& session : run->sessions) {
      const auto reached =
          Only(RoughLog(Drive(run->name), session.name), kStackReached);
      ASSERT_THAT(reached, SizeIs(1)) << session.name;
      ASSERT_LT(reached[0].value, top) << session.name;
      const unsigned depth = top - reached[0].value;
      std::printf("%s: %u bytes of the stack's %u\n", session.name.c_str(),
                  depth, size);
      deepest = std::max(deepest, depth);
    }
  }
  EXPECT_LE(deepest + 2048, size);
}

// On a standard keyboard 224 and 240 are characters: the answer holds both,
// is no choice, and choice 1 runs.
TEST_P(DosKeys, StandardKeyboardTypesTheEnhancedKeyboardsMarkers) {
  const fs::path drive = Drive(kStandardKeyboardRun);
  EXPECT_THAT(CallsOf(drive, "ALT"), ElementsAreArray(std::vector<std::string>{
                                         "C:\\TG\\STANDIN.COM| TG.BAT"}));
  const auto screens = ReadScreenCopies(drive / "ALT.CSC");
  ASSERT_THAT(screens, SizeIs(1));
  const auto& cells = screens[0].screen.cells;
  EXPECT_EQ(cells[17 * 80 + 38].character, 0xE0);
  EXPECT_EQ(cells[17 * 80 + 39].character, 0xF0);
  ExpectScriptRanOut(drive, "ALT");
}

// Twenty launches with break checking on from the boot: every one ran, and
// the memory arenas after the menu are those before it, one for one.
TEST_P(DosMemory, TwentyLaunchesLeaveTheMemoryAsTheyFoundIt) {
  const fs::path drive = Drive(kBreakOnRun);
  EXPECT_THAT(
      CallsOf(drive, "TWENTY"),
      ElementsAreArray(std::vector<std::string>(20, "C:\\TG\\TGDOOR.COM|")));
  ExpectScriptRanOut(drive, "TWENTY");
  const std::vector<Arena> before = ReadArenas(drive / "TWENTYB.ARN");
  const std::vector<Arena> after = ReadArenas(drive / "TWENTYA.ARN");
  ASSERT_GT(before.size(), 2u);
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    SCOPED_TRACE("arena " + std::to_string(i));
    EXPECT_EQ(after[i].segment, before[i].segment);
    EXPECT_EQ(after[i].owner, before[i].owner);
    EXPECT_EQ(after[i].size, before[i].size);
  }
}

// A Ctrl+C typed as the key prompt's key. A DOS that checks for it (FreeDOS
// with break checking on) raises INT 23h in the prompt's wait; the program
// takes it there and ends as after any key, giving everything back (which
// the test of every end sees).
TEST_P(DosEnds, CtrlCAsTheKeyPromptsKeyEndsTheProgramAsAnyKey) {
  const fs::path drive = Drive(kBreakOnRun);
  const auto copies = MarkCopies(drive, "KEYC");
  ASSERT_THAT(copies, SizeIs(2));
  EXPECT_EQ(copies[1].rowText(23), "Hit any key to return to system");
  ExpectScriptRanOut(drive, "KEYC");
  const ScreenCopy end = DumpAfter(drive, "KEYC");
  EXPECT_EQ(end.rowText(21).substr(0, 21), "Illegal function call");
  EXPECT_EQ(end.rowText(23), "Hit any key to return to system");
  EXPECT_EQ(end.cursor, (ScreenPosition{24, 1}));
}

using DosRealDos = MachineTest;

// Ctrl+Break as the key prompt's key, its break flag set as the BIOS sets
// it: at the end's last line end FreeDOS writes "^C" and a line end of its
// own and raises INT 23h, which the program lets pass; the end gives back
// every vector (which the test of every end sees).
TEST_P(DosRealDos, CtrlBreakAsTheKeyPromptsKeyEndsTheProgramAsAnyKey) {
  const fs::path drive = Drive(kRealDosRun);
  const auto copies = MarkCopies(drive, "KEYBRK");
  ASSERT_THAT(copies, SizeIs(2));
  EXPECT_EQ(copies[1].rowText(23), "Hit any key to return to system");
  ExpectScriptRanOut(drive, "KEYBRK");
  const ScreenCopy end = DumpAfter(drive, "KEYBRK");
  EXPECT_EQ(end.rowText(23), "Hit any key to return to system^C");
  EXPECT_EQ(end.rowText(24), "");
  EXPECT_EQ(end.cursor, (ScreenPosition{25, 1}));
}

using DosRealCriticalError = MachineTest;

// COMSPEC on a floppy drive with no disk in it: DOS raises a critical error
// inside the menu's own load-and-execute, on its own stack, and the
// program's handler reports it from its table at the launch's call site,
// then gives back every vector. What the drive answers is the emulated
// PC's: Bochs's BIOS says not ready, which on a disk drive is "Disk not
// ready"; qemu's answers so that FreeDOS reports a general failure (0Ch),
// the table's last row, "Device I/O error".
TEST_P(DosRealCriticalError, MenusOwnLoadFromAnEmptyDriveIsReported) {
  const fs::path drive = Drive(kRealDosRun);
  const auto copies = MarkCopies(drive, "NODISK");
  ASSERT_THAT(copies, SizeIs(2));
  const std::string message =
      machine() == Machine::Bochs ? "Disk not ready" : "Device I/O error";
  const ScreenCopy& waiting = copies[1];
  EXPECT_EQ(waiting.rowText(19), " Executing TideGate 3.51....");
  EXPECT_EQ(waiting.rowText(20), "");
  EXPECT_EQ(waiting.rowText(21),
            message + " in module TDWARDEN" + LaunchSiteOf("1"));
  EXPECT_EQ(waiting.rowText(23), "Hit any key to return to system");
  ExpectScriptRanOut(drive, "NODISK");
  EXPECT_EQ(ReadBytes(drive / "NODISK.CTX"), "") << "nothing ran";
  const auto before = ReadStates(drive / "NODISK.SYB");
  const auto after = ReadStates(drive / "NODISK.SYA");
  ASSERT_THAT(before, SizeIs(1));
  EXPECT_EQ(after, before);
}

const auto kEveryMachine = ::testing::ValuesIn(kMachines);
INSTANTIATE_TEST_SUITE_P(, DosRuns, kEveryMachine, MachineParamName);
INSTANTIATE_TEST_SUITE_P(, DosHelpers, kEveryMachine, MachineParamName);
INSTANTIATE_TEST_SUITE_P(, DosScreens, kEveryMachine, MachineParamName);
INSTANTIATE_TEST_SUITE_P(, DosChoices, kEveryMachine, MachineParamName);
INSTANTIATE_TEST_SUITE_P(, DosSystemState, kEveryMachine, MachineParamName);
INSTANTIATE_TEST_SUITE_P(, DosEnds, kEveryMachine, MachineParamName);
INSTANTIATE_TEST_SUITE_P(, DosCrossCheck, kEveryMachine, MachineParamName);
INSTANTIATE_TEST_SUITE_P(, DosVersions, kEveryMachine, MachineParamName);
INSTANTIATE_TEST_SUITE_P(, DosMemory, kEveryMachine, MachineParamName);
// Bochs's BIOS hands the standard read (INT 16h function 00h) an Alt+224
// from the keypad (E0h with scan code 0) as 0000h, the Ctrl+Break key: the
// answer never holds it there, and the menu ends with "*Break*".
INSTANTIATE_TEST_SUITE_P(, DosKeys,
                         ::testing::Values(Machine::Dosbox, Machine::Freedos),
                         MachineParamName);
INSTANTIATE_TEST_SUITE_P(, DosRough, kEveryMachine, MachineParamName);
// The break under ROUGH stands in for DOSBox's DOS: FreeDOS acts on the
// break flag itself.
INSTANTIATE_TEST_SUITE_P(, DosRoughBreak, ::testing::Values(Machine::Dosbox),
                         MachineParamName);
// DOSBox has no drive B:, and takes one more key after Ctrl+Break.
INSTANTIATE_TEST_SUITE_P(, DosRealDos,
                         ::testing::Values(Machine::Freedos, Machine::Bochs),
                         MachineParamName);
INSTANTIATE_TEST_SUITE_P(, DosRealCriticalError,
                         ::testing::Values(Machine::Freedos, Machine::Bochs),
                         MachineParamName);
// Neither qemu nor Bochs emulates a monochrome adapter.
INSTANTIATE_TEST_SUITE_P(, DosMonochrome, ::testing::Values(Machine::Dosbox),
                         MachineParamName);
INSTANTIATE_TEST_SUITE_P(, DosStrictCpu, ::testing::Values(Machine::Bochs),
                         MachineParamName);

}  // namespace
}  // namespace dos_runs
