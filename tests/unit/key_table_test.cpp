/*
 * Tables of keys and input bytes with the meaning expected for each, an action plus a character
 * code. KeyboardKeyMeaning is asked about key presses, where the kind of keyboard can change the
 * answer, and StandardInputByteMeaning about single bytes of standard input. The key helper turns
 * a readable name into the PcKey to ask about. A failing row names its key or byte, and the loop
 * carries on with the next one.
 */
#include "services/key_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/key_names.h"

namespace {

struct KeyGroup {
  KeyAction action;
  std::vector<std::string> keys;
};

// Only the action is compared here; codes are left to the tests below. Some names in a group
// produce the same character, as Enter and Ctrl+M both give 13, so the character alone cannot tell
// them apart.
TEST(KeyTable, KeyboardKeysActAsTheirGroup) {
  // Refused and Ignored are separate answers, and related keys can fall on different sides: F10 is
  // ignored but Ctrl+F10 refused, Ctrl+Up is ignored but Up refused. A key's group cannot be
  // guessed from its neighbours.
  const KeyGroup groups[] = {
      {KeyAction::Enter, {"Enter", "Ctrl+M", "Keypad Enter"}},
      {KeyAction::Backspace, {"Backspace", "Ctrl+H"}},
      {KeyAction::Delete, {"Del", "Keypad Del"}},
      {KeyAction::Left, {"Left", "Keypad Left", "Ctrl+]"}},
      {KeyAction::Right, {"Right", "Keypad Right", "Ctrl+\\"}},
      {KeyAction::Home, {"Home", "Keypad Home", "Ctrl+K"}},
      {KeyAction::End, {"End", "Keypad End", "Ctrl+N"}},
      {KeyAction::WordLeft, {"Ctrl+Left", "Ctrl+Keypad Left", "Ctrl+B"}},
      {KeyAction::WordRight, {"Ctrl+Right", "Ctrl+Keypad Right", "Ctrl+F"}},
      {KeyAction::DeleteToEnd, {"Ctrl+End", "Ctrl+Keypad End", "Ctrl+E"}},
      {KeyAction::DeleteLine, {"Esc", "Ctrl+[", "Ctrl+U"}},
      {KeyAction::SwitchMode, {"Ins", "Keypad Ins", "Ctrl+R"}},
      {KeyAction::Tab, {"Tab", "Ctrl+I"}},
      {KeyAction::Nothing, {"Ctrl+Enter", "Ctrl+J", "Ctrl+Keypad Enter"}},
      {KeyAction::SwitchFunctionKeyLine, {"Ctrl+T"}},
      {KeyAction::Break, {"Ctrl+Break", "Ctrl+C"}},
      {KeyAction::Refused, {"Up",        "Down",
                            "PgUp",      "PgDn",
                            "Keypad Up", "Keypad PgDn",
                            "Ctrl+Home", "Ctrl+PgUp",
                            "Ctrl+PgDn", "Ctrl+Keypad Home",
                            "Shift+Tab", "Ctrl+PrtSc",
                            "Ctrl+2",    "Ctrl+G",
                            "Ctrl+L",    "Ctrl+6",
                            "Ctrl+-",    "Alt+A",
                            "Alt+Q",     "Alt+P",
                            "Alt+L",     "Alt+Z",
                            "Alt+M",     "Alt+1",
                            "Alt+0",     "Alt+-",
                            "Alt+=",     "Shift+F1",
                            "Ctrl+F10",  "Alt+F5",
                            "Shift+F11", "Ctrl+F12",
                            "Alt+F12"}},
      {KeyAction::Ignored,
       {"F1",        "F10",      "F11",     "F12",       "Alt+Backspace",
        "Alt+Enter", "Alt+Esc",  "Alt+[",   "Alt+;",     "Alt+/",
        "Alt+\\",    "Alt+`",    "Ctrl+Up", "Ctrl+Down", "Ctrl+Ins",
        "Ctrl+Del",  "Ctrl+Tab", "Alt+Tab", "Alt+Left",  "Alt+Home"}},
  };
  for (const KeyGroup& group : groups)
    for (const std::string& name : group.keys)
      EXPECT_EQ(KeyboardKeyMeaning(key(name), KeyboardKind::Enhanced).action,
                group.action)
          << name;
}

// Both parts of the meaning are compared. Control letters give their place in the alphabet, so
// Ctrl+D is 4 and Ctrl+Z is 26, or 0x1A. Ctrl+C has no row here because it means Break.
TEST(KeyTable, CharacterKeysGiveTheirCodes) {
  const std::pair<PcKey, std::uint8_t> cases[] = {
      {key("a"), 'a'},
      {key("Z"), 'Z'},
      {key(" "), ' '},
      {key(","), ','},
      {{'/', scan::GreyKeypad}, '/'},  // the keypad's slash
      {{0x82, 0}, 0x82},               // entered with Alt and the keypad
      {{0xFF, 0}, 0xFF},
      {key("Ctrl+A"), 0x01},
      {key("Ctrl+D"), 0x04},
      {key("Ctrl+O"), 0x0F},
      {key("Ctrl+P"), 0x10},
      {key("Ctrl+Q"), 0x11},
      {key("Ctrl+S"), 0x13},
      {key("Ctrl+V"), 0x16},
      {key("Ctrl+Z"), 0x1A},
      {key("Ctrl+Backspace"), 0x7F},
  };
  for (const auto& [k, code] : cases)
    EXPECT_EQ(KeyboardKeyMeaning(k, KeyboardKind::Enhanced),
              (KeyMeaning{KeyAction::Character, code}))
        << keyName(k);
}

// 253 never comes from a keyboard; 224 and 240 are an enhanced keyboard's
// markers, but a standard keyboard's Alt and keypad type them.
TEST(KeyTable, OnlyAnEnhancedKeyboardCannotEnterItsMarkers) {
  struct Case {
    std::uint8_t code;
    KeyboardKind keyboard;
    KeyMeaning meaning;
  };
  // An ignored key carries code 0, not the code it was pressed with.
  const KeyMeaning ignored{KeyAction::Ignored, 0};
  // 0xE0 and 0xF0 change with the keyboard, 0xFD is ignored on both, and 0xFC shows that a nearby
  // code stays an ordinary character even on the enhanced one.
  for (const Case& c : {
           Case{0xE0, KeyboardKind::Enhanced, ignored},
           Case{0xF0, KeyboardKind::Enhanced, ignored},
           Case{0xFD, KeyboardKind::Enhanced, ignored},
           Case{0xE0, KeyboardKind::Standard, {KeyAction::Character, 0xE0}},
           Case{0xF0, KeyboardKind::Standard, {KeyAction::Character, 0xF0}},
           Case{0xFD, KeyboardKind::Standard, ignored},
           Case{0xFC, KeyboardKind::Enhanced, {KeyAction::Character, 0xFC}},
       })
    EXPECT_EQ(KeyboardKeyMeaning({c.code, 0}, c.keyboard), c.meaning)
        << int(c.code) << " on a keyboard of kind " << int(c.keyboard);
}

TEST(KeyTable, StandardInputBytesActAsTheKeysThatTypeThem) {
  // Bytes that act as editing keys keep their own value as the code, so 13 gives Enter with 13.
  // The exceptions are 0xFE, refused with code 0, and 0, which becomes the character 0xFE. The
  // values 0xE0, 0xF0 and 0xFD are plain characters here, unlike on an enhanced keyboard.
  const std::pair<std::uint8_t, KeyMeaning> cases[] = {
      {13, {KeyAction::Enter, 13}},
      {10, {KeyAction::Nothing, 10}},
      {8, {KeyAction::Backspace, 8}},
      {9, {KeyAction::Tab, 9}},
      {27, {KeyAction::DeleteLine, 27}},
      {21, {KeyAction::DeleteLine, 21}},
      {3, {KeyAction::Break, 3}},
      {7, {KeyAction::Refused, 7}},
      {12, {KeyAction::Refused, 12}},
      {30, {KeyAction::Refused, 30}},
      {31, {KeyAction::Refused, 31}},
      {0xFE, {KeyAction::Refused, 0}},
      {0, {KeyAction::Character, 0xFE}},
      {1, {KeyAction::Character, 1}},
      {26, {KeyAction::Character, 26}},
      {0xE0, {KeyAction::Character, 0xE0}},
      {0xF0, {KeyAction::Character, 0xF0}},
      {0xFD, {KeyAction::Character, 0xFD}},
      {'x', {KeyAction::Character, 'x'}},
  };
  for (const auto& [byte, meaning] : cases)
    EXPECT_EQ(StandardInputByteMeaning(byte), meaning) << int(byte);
}

}  // namespace
