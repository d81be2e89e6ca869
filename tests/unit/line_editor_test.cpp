#include "services/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/key_names.h"

namespace {

// Keys by name; a name of one character types that character.
std::string text(const LineEditor& editor) {
  return {editor.text().begin(), editor.text().end()};
}

// Typed one at a time: the waiting group goes in after every key, as when
// no further key is waiting. Returns the bells.
int typeSlowly(LineEditor& editor, const Keys& keys) {
  int bells = 0;
  for (const std::string& name : keys) {
    bells +=
        editor.act(KeyboardKeyMeaning(key(name), KeyboardKind::Enhanced)).bells;
    if (!editor.putWaitingGroup()) ++bells;
  }
  return bells;
}

// Typed ahead in one burst: the group goes in only when it is full or an
// editing key comes.
int typeAhead(LineEditor& editor, std::string_view characters) {
  int bells = 0;
  for (char c : characters)
    bells +=
        editor.act({KeyAction::Character, static_cast<std::uint8_t>(c)}).bells;
  return bells;
}

struct EditCase {
  const char* what;
  Keys keys;
  std::string line;
  std::size_t cursor;
  EditMode mode;
};

class Editing : public testing::TestWithParam<EditCase> {};

TEST_P(Editing, KeysGiveLineCursorAndMode) {
  const EditCase& c = GetParam();
  LineEditor editor;
  typeSlowly(editor, c.keys);
  EXPECT_EQ(text(editor), c.line);
  EXPECT_EQ(editor.cursor(), c.cursor);
  EXPECT_EQ(editor.mode(), c.mode);
}

constexpr EditMode O = EditMode::Overwrite;
constexpr EditMode I = EditMode::Insert;

INSTANTIATE_TEST_SUITE_P(
    KeyTable, Editing,
    testing::Values(
        EditCase{"HomeThenTypeReplaces", chars("12") + Keys{"Home", "x"}, "x2",
                 1, O},
        EditCase{"InsThenTypeInserts", chars("12") + Keys{"Home", "Ins", "x"},
                 "x12", 1, I},
        EditCase{"LeftEndsInsertMode", chars("12") + Keys{"Ins", "Left"}, "12",
                 1, O},
        EditCase{"CtrlRSwitchesBothWays", Keys{"Ctrl+R", "Ctrl+R"}, "", 0, O},
        EditCase{"OverwriteRunsPastTheEnd",
                 chars("abc") + Keys{"Home", "Right"} + chars("XYZ"), "aXYZ", 4,
                 O},
        EditCase{"InsertInTheMiddle",
                 chars("ad") + Keys{"Left", "Ins"} + chars("bc"), "abcd", 3, I},
        EditCase{"BackspaceDeletesLeft",
                 chars("abc") + Keys{"Left", "Backspace"}, "ac", 1, O},
        EditCase{"BackspaceAtStartDeletesUnder",
                 chars("12") + Keys{"Home", "Backspace"}, "2", 0, O},
        EditCase{"BackspaceOnEmptyLine", Keys{"Backspace"}, "", 0, O},
        EditCase{"BackspaceKeepsInsertMode",
                 chars("ab") + Keys{"Ins", "Backspace"}, "a", 1, I},
        EditCase{"CtrlHIsBackspace", chars("ab") + Keys{"Ctrl+H"}, "a", 1, O},
        EditCase{"DelAtEndDoesNothing", chars("12") + Keys{"Del"}, "12", 2, O},
        EditCase{"DelDeletesUnder", chars("123") + Keys{"Home", "Del"}, "23", 0,
                 O},
        EditCase{"LeftAtStartStays", chars("1") + Keys{"Home", "Left"}, "1", 0,
                 O},
        EditCase{"RightAtEndPutsABlank", chars("1") + Keys{"Right"}, "1 ", 2,
                 O},
        EditCase{"RightAtEndOverwritesEvenAfterIns",
                 chars("1") + Keys{"Ins", "Right"}, "1 ", 2, O},
        EditCase{"RightInsideOnlyMoves", chars("12") + Keys{"Home", "Right"},
                 "12", 1, O},
        EditCase{"CtrlEndCutsTheRest",
                 chars("123") + Keys{"Home", "Right", "Ctrl+End"}, "1", 1, O},
        EditCase{"CtrlEIsCtrlEnd", chars("123") + Keys{"Home", "Ctrl+E"}, "", 0,
                 O},
        EditCase{"EscClearsTheLine", chars("123") + Keys{"Ins", "Left", "Esc"},
                 "", 0, O},
        EditCase{"CtrlUClearsTheLine", chars("12") + Keys{"Ctrl+U"}, "", 0, O},
        EditCase{"CtrlKIsHomeAndCtrlNIsEnd",
                 chars("12") + Keys{"Ctrl+K", "x", "Ctrl+N", "y"}, "x2y", 3, O},
        EditCase{"CtrlBracketsAreLeftAndRight",
                 chars("12") + Keys{"Ctrl+]", "Ctrl+]", "Ctrl+\\"}, "12", 1, O},
        EditCase{"KeypadTwinsAct",
                 chars("12") + Keys{"Keypad Home", "Keypad Del"}, "2", 0, O},
        EditCase{"TabAtStartPutsEight", Keys{"Tab"}, "        ", 8, O},
        EditCase{"TabAtThreePutsFive", chars("abc") + Keys{"Tab"}, "abc     ",
                 8, O},
        EditCase{"TabInsertsInInsertMode",
                 chars("ab") + Keys{"Home", "Ins", "Tab"}, "        ab", 8, I},
        EditCase{"CtrlIIsTab", chars("1234567") + Keys{"Ctrl+I"}, "1234567 ", 8,
                 O},
        EditCase{"CtrlEnterOnlyEndsInsertMode",
                 chars("ab") + Keys{"Ins", "Ctrl+Enter"}, "ab", 2, O},
        EditCase{"CtrlTKeepsInsertMode", Keys{"Ins", "Ctrl+T"}, "", 0, I},
        EditCase{"RefusedKeyKeepsMode", Keys{"Ins", "Up"}, "", 0, I},
        EditCase{
            "IgnoredKeysChangeNothing",
            chars("ab") + Keys{"F1", "Alt+Backspace", "Ctrl+Del", "Ctrl+Up"},
            "ab", 2, O},
        EditCase{"CtrlLettersThatAreCharacters",
                 Keys{"Ctrl+A", "Ctrl+D", "Ctrl+Z", "Ctrl+Backspace"},
                 "\x01\x04\x1A\x7F", 4, O}),
    [](const testing::TestParamInfo<EditCase>& info) {
      return std::string(info.param.what);
    });

struct WordCase {
  const char* line;
  Keys keys;  // from the end of the line
  std::size_t cursor;
};

TEST(Editing, WordMovementStopsOnWordStarts) {
  const WordCase cases[] = {
      {"ab  cd", {"Ctrl+Left"}, 4},
      {"ab  cd", {"Ctrl+Left", "Ctrl+Left"}, 0},
      {"ab  cd", {"Ctrl+Left", "Ctrl+Left", "Ctrl+Left"}, 0},
      {"ab  cd", {"Home", "Ctrl+Right"}, 4},
      {"ab  cd", {"Home", "Ctrl+Right", "Ctrl+Right"}, 6},
      {"ab  cd", {"Home", "Right", "Ctrl+Right"}, 4},
      {"ab  cd  ", {"Ctrl+Left"}, 4},
      {"x.y,z", {"Ctrl+B"}, 4},
      {"x.y,z", {"Home", "Ctrl+F", "Ctrl+F"}, 4},
      {"Az09_q", {"Ctrl+Left"}, 5},
      {"..", {"Ctrl+Left"}, 0},
  };
  for (const WordCase& c : cases) {
    LineEditor editor;
    typeSlowly(editor, chars(c.line) + c.keys);
    EXPECT_EQ(editor.cursor(), c.cursor) << c.line << " " << c.keys.back();
    EXPECT_EQ(text(editor), c.line);
  }
}

TEST(Editing, EnterAndBreakMoveTheCursorToTheEndFirst) {
  LineEditor editor;
  typeSlowly(editor, chars("abc") + Keys{"Home", "Ins"});
  EXPECT_EQ(editor.act(KeyboardKeyMeaning(key("Enter"), KeyboardKind::Enhanced))
                .event,
            EditEvent::LineComplete);
  EXPECT_EQ(editor.cursor(), 3u);
  EXPECT_EQ(editor.mode(), EditMode::Overwrite);

  typeSlowly(editor, Keys{"Home"});
  EXPECT_EQ(
      editor.act(KeyboardKeyMeaning(key("Ctrl+C"), KeyboardKind::Enhanced))
          .event,
      EditEvent::Break);
  EXPECT_EQ(editor.cursor(), 3u);
}

TEST(Editing, EditingKeysPutTheWaitingGroupInFirst) {
  LineEditor editor;
  typeAhead(editor, "ab");
  EXPECT_EQ(editor.waiting(), 2u);
  EXPECT_EQ(text(editor), "");
  EXPECT_EQ(editor.act(KeyboardKeyMeaning(key("Enter"), KeyboardKind::Enhanced))
                .event,
            EditEvent::LineComplete);
  EXPECT_EQ(text(editor), "ab");

  LineEditor breaking;
  typeAhead(breaking, "xy");
  breaking.act(KeyboardKeyMeaning(key("Ctrl+Break"), KeyboardKind::Enhanced));
  EXPECT_EQ(text(breaking), "xy");
  EXPECT_EQ(breaking.cursor(), 2u);

  LineEditor refusing;
  typeAhead(refusing, "q");
  EXPECT_EQ(
      refusing.act(KeyboardKeyMeaning(key("PgUp"), KeyboardKind::Enhanced))
          .bells,
      1);
  EXPECT_EQ(text(refusing), "q");
}

TEST(Editing, IgnoredKeysLeaveTheWaitingGroupWaiting) {
  LineEditor editor;
  typeAhead(editor, "ab");
  editor.act(KeyboardKeyMeaning(key("F5"), KeyboardKind::Enhanced));
  EXPECT_EQ(editor.waiting(), 2u);
  EXPECT_EQ(text(editor), "");
}

TEST(Editing, AFullWaitingGroupGoesInBeforeTheSeventeenthCharacter) {
  LineEditor editor;
  typeAhead(editor, "0123456789abcdef");
  EXPECT_EQ(editor.waiting(), 16u);
  EXPECT_EQ(text(editor), "");
  typeAhead(editor, "g");
  EXPECT_EQ(text(editor), "0123456789abcdef");
  EXPECT_EQ(editor.waiting(), 1u);
}

const std::string k255(255, 'a');

TEST(LineLimit, AFullLineRefusesMoreInInsertModeAndAtTheEnd) {
  LineEditor atEnd;
  typeSlowly(atEnd, chars(k255));
  EXPECT_EQ(typeSlowly(atEnd, Keys{"x"}), 1);
  EXPECT_EQ(text(atEnd), k255);

  LineEditor inserting;
  typeSlowly(inserting, chars(k255) + Keys{"Home", "Ins"});
  EXPECT_EQ(typeSlowly(inserting, Keys{"x"}), 1);
  EXPECT_EQ(text(inserting), k255);
  EXPECT_EQ(inserting.cursor(), 0u);
}

TEST(LineLimit, OverwritingInsideAFullLineStillWorks) {
  LineEditor editor;
  typeSlowly(editor, chars(k255) + Keys{"Home"});
  EXPECT_EQ(typeSlowly(editor, chars("xyz")), 0);
  EXPECT_EQ(text(editor), "xyz" + k255.substr(3));
}

TEST(LineLimit, TabAndRightThatWouldPassTheLimitOnlyRing) {
  LineEditor tab;
  typeSlowly(tab, chars(std::string(250, 'a')));
  EXPECT_EQ(typeSlowly(tab, Keys{"Tab"}), 1);  // 6 blanks would make 256
  EXPECT_EQ(tab.length(), 250u);
  typeSlowly(tab, chars("bcdef"));
  EXPECT_EQ(typeSlowly(tab, Keys{"Right"}), 1);
  EXPECT_EQ(tab.length(), 255u);
}

TEST(LineLimit, AGroupThatDoesNotFitIsRefusedWhole) {
  LineEditor burst;
  typeSlowly(burst, chars(std::string(250, 'a')));
  EXPECT_EQ(typeAhead(burst, "0123456789"), 0);
  EXPECT_FALSE(burst.putWaitingGroup());
  EXPECT_EQ(burst.length(), 250u);
  EXPECT_EQ(burst.waiting(), 0u);

  LineEditor slow;
  typeSlowly(slow, chars(std::string(250, 'a')));
  EXPECT_EQ(typeSlowly(slow, chars("0123456789")), 5);
  EXPECT_EQ(text(slow), std::string(250, 'a') + "01234");
}

struct ChangeCase {
  const char* what;
  Keys before;
  Keys keys;
  std::size_t changedFrom;
};

TEST(Editing, ReportsTheFirstChangedPosition) {
  const ChangeCase cases[] = {
      {"typing at the end", chars("abc"), chars("d"), 3},
      {"insert in the middle", chars("abc") + Keys{"Left", "Ins"}, chars("x"),
       2},
      {"backspace", chars("abc") + Keys{"Left"}, {"Backspace"}, 1},
      {"esc", chars("abc"), {"Esc"}, 0},
      {"cursor only",
       chars("abc"),
       {"Home", "Ctrl+Right", "End"},
       LineEditor::kUnchanged},
      {"del at the end", chars("abc"), {"Del"}, LineEditor::kUnchanged},
      {"refused group", chars(k255), chars("x"), LineEditor::kUnchanged},
  };
  for (const ChangeCase& c : cases) {
    LineEditor editor;
    typeSlowly(editor, c.before);
    editor.takeChangedFrom();
    typeSlowly(editor, c.keys);
    EXPECT_EQ(editor.takeChangedFrom(), c.changedFrom) << c.what;
    EXPECT_EQ(editor.takeChangedFrom(), LineEditor::kUnchanged) << c.what;
  }
}

}  // namespace
