// The menu and farewell screens of the built program, cell for cell and
// colour for colour, as an independent terminal emulator shows them, on
// terminals with 24-bit, 256 and 8 colours.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/program_session.h"
#include "support/pty_session.h"

namespace {

using namespace e2e;

// Picks the comparison ColourMismatch makes: exact RGB for kTrue, a palette index for k256, and
// for k8 an index together with the bold attribute.
enum class Colours { kTrue, k256, k8 };

// One environment to run the program in and the colour form expected from it. GoogleTest builds
// test names from `name`, so it must be unique and hold only letters, digits and underscores.
struct Terminal {
  const char* name;  // also the test's name
  const char* term;
  bool trueColour;  // COLORTERM=truecolor
  Colours colours;
};

void PrintTo(const Terminal& value, std::ostream* out) { *out << value.name; }

// The first two entries share a TERM and differ only in COLORTERM, so between them they show that
// this variable alone decides between RGB and indexed colour.
const Terminal kTerminals[] = {
    {"XtermTrueColour", "xterm-256color", true, Colours::kTrue},
    {"Xterm256", "xterm-256color", false, Colours::k256},
    {"Tmux256", "tmux-256color", false, Colours::k256},
    {"LinuxConsole", "linux", false, Colours::k8},
};

struct Rgb {
  int red, green, blue;
};
// The PC palette; the nearest of xterm's 256; the ANSI colour by name.
constexpr std::array<Rgb, 16> kPalette{{{0x00, 0x00, 0x00},
                                        {0x00, 0x00, 0xAA},
                                        {0x00, 0xAA, 0x00},
                                        {0x00, 0xAA, 0xAA},
                                        {0xAA, 0x00, 0x00},
                                        {0xAA, 0x00, 0xAA},
                                        {0xAA, 0x55, 0x00},
                                        {0xAA, 0xAA, 0xAA},
                                        {0x55, 0x55, 0x55},
                                        {0x55, 0x55, 0xFF},
                                        {0x55, 0xFF, 0x55},
                                        {0x55, 0xFF, 0xFF},
                                        {0xFF, 0x55, 0x55},
                                        {0xFF, 0x55, 0xFF},
                                        {0xFF, 0xFF, 0x55},
                                        {0xFF, 0xFF, 0xFF}}};
// Indexed by PC colour. The entries all lie from 16 up, where xterm's colours are fixed, because 0
// to 15 follow the user's colour scheme; so black is 16 here, not 0.
constexpr std::array<int, 16> kNearest256{16,  19, 34, 37, 124, 127, 130, 248,
                                          240, 63, 83, 87, 203, 207, 227, 231};
// The PC numbers blue 1 and red 4, ANSI the other way round: kAnsi[1] is 4 and kAnsi[4] is 1.
constexpr std::array<int, 8> kAnsi{0, 4, 2, 6, 1, 5, 3, 7};

// What a cell of PC colour `pc` should show, or why it does not.
std::optional<std::string> ColourMismatch(Colours colours, int pc,
                                          const ShownColour& shown, bool bold,
                                          bool foreground) {
  // Tested before any value is compared: a default background that happens to be black would
  // otherwise pass for PC colour 0.
  if (shown.isDefault) return "the terminal's default colour";
  switch (colours) {
    case Colours::kTrue: {
      const Rgb want = kPalette[pc];
      if (shown.red == want.red && shown.green == want.green &&
          shown.blue == want.blue)
        return std::nullopt;
      return "RGB " + std::to_string(shown.red) + "," +
             std::to_string(shown.green) + "," + std::to_string(shown.blue);
    }
    case Colours::k256:
      if (shown.indexed && shown.index == kNearest256[pc]) return std::nullopt;
      return "index " + std::to_string(shown.index);
    case Colours::k8:
      // Eight colours have no bright half, so pc is folded: 14 gives 14 % 8 = 6, and kAnsi[6] is
      // 3.
      if (!shown.indexed || shown.index != kAnsi[pc % 8])
        return "index " + std::to_string(shown.index);
      // Bold stands for the bright half and must match both ways: 14 needs it, 3 must not have it.
      // It belongs to the character, so it says nothing about a background.
      if (foreground && bold != (pc >= 8))
        return "bold " + std::to_string(bold);
      return std::nullopt;
  }
  return "?";
}

struct Row {
  int row;
  // A view that owns nothing: the characters must outlive the ExpectScreen call.
  std::string_view text;
  int colour;  // PC foreground of the text, on 0
  bool blink = false;
};

// Checks rows 1 to 25 against `rows` (every other row blank): the text,
// the colour of every written character, blinking only where asked, and
// every cell of the text area on an explicit black.
void ExpectScreen(VtermScreen& screen, Colours colours,
                  const std::vector<Row>& rows) {
  for (int r = 1; r <= 25; ++r) {
    // Stays null for a row that is not listed, which then has to be empty. This is how text left
    // over from an earlier screen is caught.
    const Row* want = nullptr;
    for (const Row& row : rows)
      if (row.row == r) want = &row;
    const std::string_view text = want ? want->text : "";
    EXPECT_EQ(screen.rowText(r), text) << "row " << r;
    for (int c = 1; c <= 80; ++c) {
      const ShownCell cell = screen.cell(r, c);
      const std::string where =
          "row " + std::to_string(r) + " column " + std::to_string(c);
      // Row 25 lies below the text area, so its text is compared but its background is not.
      if (r <= 24) {
        if (auto bad =
                ColourMismatch(colours, 0, cell.background, false, false))
          ADD_FAILURE() << where << " background: " << *bad;
      }
      // A blank shows no foreground, so its colour is not looked at. The length test comes first
      // to keep the index within the text, and an unlisted row has length 0, so `want` is never
      // null below.
      const bool written = c <= static_cast<int>(text.size()) &&
                           text[static_cast<std::size_t>(c - 1)] != ' ';
      if (!written) continue;
      if (auto bad = ColourMismatch(colours, want->colour, cell.foreground,
                                    cell.bold, true))
        ADD_FAILURE() << where << " foreground: " << *bad;
      EXPECT_EQ(cell.blink, want->blink) << where;
      // Reverse video would swap the two colours on the display while the stored values compared
      // above still matched.
      EXPECT_FALSE(cell.reverse) << where;
    }
  }
}

class Screens : public ::testing::TestWithParam<Terminal> {
 protected:
  // Options() runs before pty_ exists, so it must use only the test parameter and no member.
  Screens() : pty_(Options()) {}

  PtyOptions Options() const {
    PtyOptions options;
    options.environment.push_back({"TERM", GetParam().term});
    options.environment.push_back(
        {"COLORTERM", GetParam().trueColour
                          ? std::optional<std::string>("truecolor")
                          : std::nullopt});
    return options;
  }

  PtySession pty_;
};

TEST_P(Screens, MenuThenFarewellCellForCellAndTheTerminalAsFound) {
  // Changed first and read back afterwards, so that `before` holds what the terminal really took.
  pty_.setTerminalSettings(UserSettings(pty_.terminalSettings()));
  const termios before = pty_.terminalSettings();
  pty_.start(TDWARDEN_PATH);
  ASSERT_TRUE(WaitForMenu(pty_)) << ScreenText(pty_.screen());

  std::vector<Row> menu{{4, kMenuTitle, 14},
                        {7, kMenuCredit, 15, true},
                        {18, "  Make A Selection [1 2 3 4 5 6 7 8]?", 1}};
  // Choices 0 to 7 stand on rows 9 to 16.
  for (int choice = 0; choice < 8; ++choice)
    menu.push_back({9 + choice, kMenuLines[choice], 3});
  ExpectScreen(pty_.screen(), GetParam().colours, menu);
  EXPECT_EQ(pty_.screen().cursorRow(), 18);
  // The prompt with its question mark fills 37 columns and one blank follows, which leaves the
  // cursor in column 39.
  EXPECT_EQ(pty_.screen().cursorColumn(), 39);

  pty_.send("8\r");
  const ExitStatus status = pty_.waitForExit();
  ASSERT_TRUE(status.exited) << Describe(status);
  EXPECT_EQ(status.code, 0);
  // Looked at after the program has ended, so this is what the user is left with. The menu's rows
  // 4, 9, 11 and 18 are not listed here and must have been cleared.
  ExpectScreen(pty_.screen(), GetParam().colours,
               {{5, kFarewellTitle, 14},
                {7, kFarewellCredit, 15, true},
                {10, kFarewellAuthor, 1},
                {12, kFarewellDocumentation, 2}});
  EXPECT_EQ(pty_.screen().cursorRow(), 14);
  EXPECT_EQ(pty_.screen().cursorColumn(), 1);
  EXPECT_TRUE(pty_.screen().cursorVisible());
  EXPECT_TRUE(SameSettings(pty_.terminalSettings(), before));
}

INSTANTIATE_TEST_SUITE_P(Terminals, Screens, ::testing::ValuesIn(kTerminals),
                         [](const auto& info) { return info.param.name; });

}  // namespace
