/*
 * Drives LineEditor through key presses and checks its text, cursor, mode, bells and events. Typed
 * characters first collect in a waiting group and reach the line later, so most tests hinge on
 * when that group goes in. typeSlowly flushes it after each key, while typeAhead leaves it waiting
 * until it is full or another step puts it in. The limit tests build on this difference, because a
 * group is accepted or refused as a unit.
 */
#include "services/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/key_names.h"

namespace {

// Keys by name; a name of one character types that character.
std::string text(const LineEditor& editor) {
  // Holds just the characters already put into the line; those in the waiting group do not show
  // here.
  return {editor.text().begin(), editor.text().end()};
}

// Typed one at a time: the waiting group goes in after every key, as when
// no further key is waiting. Returns the bells.
int typeSlowly(LineEditor& editor, const Keys& keys) {
  int bells = 0;
  for (const std::string& name : keys) {
    bells +=
        editor.act(KeyboardKeyMeaning(key(name), KeyboardKind::Enhanced)).bells;
    // A false result means the group did not fit in the line, which counts as one more bell on top
    // of those act reported.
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

TEST(Editing, EnterAndBreakMoveTheCursorToTheEndFirst) {
  LineEditor editor;
  typeSlowly(editor, chars("abc") + Keys{"Home", "Ins"});
  EXPECT_EQ(editor.act(KeyboardKeyMeaning(key("Enter"), KeyboardKind::Enhanced))
                .event,
            EditEvent::LineComplete);
  // Home had moved the cursor to 0, so 3 shows that Enter jumped to the end of "abc". Enter also
  // undoes the insert mode that Ins switched on.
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
  // PgUp is refused with a bell, yet it still counts as an editing key and puts the "q" in.
  EXPECT_EQ(
      refusing.act(KeyboardKeyMeaning(key("PgUp"), KeyboardKind::Enhanced))
          .bells,
      1);
  EXPECT_EQ(text(refusing), "q");
}

TEST(Editing, IgnoredKeysLeaveTheWaitingGroupWaiting) {
  LineEditor editor;
  typeAhead(editor, "ab");
  // F5 is ignored altogether, unlike the refused PgUp, so it must not flush the group.
  editor.act(KeyboardKeyMeaning(key("F5"), KeyboardKind::Enhanced));
  EXPECT_EQ(editor.waiting(), 2u);
  EXPECT_EQ(text(editor), "");
}

TEST(Editing, AFullWaitingGroupGoesInBeforeTheSeventeenthCharacter) {
  LineEditor editor;
  typeAhead(editor, "0123456789abcdef");
  EXPECT_EQ(editor.waiting(), 16u);
  EXPECT_EQ(text(editor), "");
  // The group holds 16 characters. The "g" finds it full, so those 16 go into the line and "g"
  // starts a new group of one.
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
  // Overwriting replaces characters and leaves the length at 255, so the limit is not touched and
  // no bell rings.
  EXPECT_EQ(typeSlowly(editor, chars("xyz")), 0);
  EXPECT_EQ(text(editor), "xyz" + k255.substr(3));
}

TEST(LineLimit, TabAndRightThatWouldPassTheLimitOnlyRing) {
  LineEditor tab;
  typeSlowly(tab, chars(std::string(250, 'a')));
  EXPECT_EQ(typeSlowly(tab, Keys{"Tab"}), 1);  // 6 blanks would make 256
  EXPECT_EQ(tab.length(), 250u);
  // Five characters bring the line from 250 to exactly 255, with the cursor at the end, where
  // Right would have to lengthen it.
  typeSlowly(tab, chars("bcdef"));
  EXPECT_EQ(typeSlowly(tab, Keys{"Right"}), 1);
  EXPECT_EQ(tab.length(), 255u);
}

TEST(LineLimit, AGroupThatDoesNotFitIsRefusedWhole) {
  LineEditor burst;
  typeSlowly(burst, chars(std::string(250, 'a')));
  // Ten characters fit in the waiting group, so typing rings nothing. The refusal comes when the
  // group is put in: 250 + 10 passes 255, and the whole group is dropped rather than cut to five.
  EXPECT_EQ(typeAhead(burst, "0123456789"), 0);
  EXPECT_FALSE(burst.putWaitingGroup());
  EXPECT_EQ(burst.length(), 250u);
  EXPECT_EQ(burst.waiting(), 0u);

  LineEditor slow;
  typeSlowly(slow, chars(std::string(250, 'a')));
  // Flushed one by one, the first five fit (250 + 5 = 255) and the other five ring once each.
  EXPECT_EQ(typeSlowly(slow, chars("0123456789")), 5);
  EXPECT_EQ(text(slow), std::string(250, 'a') + "01234");
}

struct ChangeCase {
  const char* what;
  Keys before;
  Keys keys;
  // Zero-based index of the leftmost character that changed: Backspace with the cursor at 2 in
  // "abc" removes the "b", giving 1.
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
    // Throws away the change recorded while setting up, so that the next call reports on c.keys
    // alone.
    editor.takeChangedFrom();
    typeSlowly(editor, c.keys);
    EXPECT_EQ(editor.takeChangedFrom(), c.changedFrom) << c.what;
    // Taking the position also resets it, so a second call finds nothing changed.
    EXPECT_EQ(editor.takeChangedFrom(), LineEditor::kUnchanged) << c.what;
  }
}

}  // namespace
