// What each PC key and each byte of redirected standard input does to the
// answer line.
#pragma once

#include <cstdint>

#include "platform/pc_key.h"

enum class KeyAction : std::uint8_t {
  Character,  // `character` goes into the line
  Enter,
  Backspace,
  Delete,
  Left,
  Right,
  Home,
  End,
  WordLeft,
  WordRight,
  DeleteToEnd,
  DeleteLine,
  SwitchMode,
  Tab,
  Nothing,  // Ctrl+Enter: no change, but insert mode ends
  SwitchFunctionKeyLine,
  Break,
  Refused,  // only the bell
  Ignored,  // not even the bell
};

struct KeyMeaning {
  KeyAction action = KeyAction::Ignored;
  std::uint8_t character = 0;
  friend constexpr bool operator==(KeyMeaning, KeyMeaning) = default;
};

// A key read from the keyboard, as the enhanced keyboard's BIOS codes it,
// from a keyboard of that kind.
KeyMeaning KeyboardKeyMeaning(PcKey key, KeyboardKind keyboard);

// A byte read from standard input that is not the console: the key that
// types the same character code.
KeyMeaning StandardInputByteMeaning(std::uint8_t byte);
