// The PC's keys by the names the documentation gives them: "Ctrl+Left",
// "Alt+A", "F1", "Shift+F12", "Keypad Home", "Ctrl+Break". The grey keys of
// the separate cursor block go by their plain names, the keypad's twins by
// "Keypad ..."; a key that types a printable character is named by that
// character. The one list of key names: the tests type keys by them and
// the documentation's key lists are held to them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/pc_key.h"

// Pairs readable key names with the character and scan codes the keyboard BIOS reports, and
// searches that pairing in both directions. FindPcKey goes from a name to its table entry,
// PcKeyName from a key back to its name; both walk kPcKeyNames from the top, so the first match
// wins and the order of entries matters wherever two would match. ScanOfCharacter works apart from
// the table: it computes the scan code of a plainly typed character from its place in a keyboard
// row, which covers the unshifted letters, digits and punctuation that the table leaves out.
// Everything is constexpr and read-only, so the lookups can run at compile time and in any order.
struct NamedPcKey {
  // In the table this views a string literal, so it stays valid for the whole run. An entry built
  // from a temporary string would be left with a dangling view.
  std::string_view name;
  PcKey key;
};

// clang-format off
inline constexpr NamedPcKey kPcKeyNames[] = {
    {"Ctrl+Break", {0x00, 0x00}},
    {"Esc", {0x1B, scan::Esc}},
    {"Alt+Esc", {0x00, scan::Esc}},
    {"Backspace", {0x08, scan::Backspace}},
    {"Ctrl+Backspace", {0x7F, scan::Backspace}},
    {"Alt+Backspace", {0x00, scan::Backspace}},
    {"Tab", {0x09, scan::Tab}},
    {"Shift+Tab", {0x00, scan::Tab}},
    {"Ctrl+Tab", {0x00, scan::CtrlTab}},
    {"Alt+Tab", {0x00, scan::AltTab}},
    {"Enter", {0x0D, scan::Enter}},
    {"Ctrl+Enter", {0x0A, scan::Enter}},
    {"Alt+Enter", {0x00, scan::Enter}},
    {"Keypad Enter", {0x0D, scan::GreyKeypad}},
    {"Ctrl+Keypad Enter", {0x0A, scan::GreyKeypad}},
    {"Ctrl+PrtSc", {0x00, scan::CtrlPrtSc}},
    {"Ctrl+2", {0x00, scan::Digit2}},
    {"Ctrl+6", {0x1E, scan::Digit6}},
    {"Ctrl+-", {0x1F, scan::Minus}},
    {"Ctrl+[", {0x1B, scan::LeftBracket}},
    {"Ctrl+]", {0x1D, scan::RightBracket}},
    {"Ctrl+\\", {0x1C, scan::Backslash}},
    {"Alt+-", {0x00, scan::AltMinus}},
    {"Alt+=", {0x00, scan::AltEquals}},
    // The function keys, alone and with Shift, Ctrl, Alt.
    {"F1", {0x00, scan::F1}},
    {"Shift+F1", {0x00, scan::ShiftF1}},
    {"Ctrl+F1", {0x00, scan::CtrlF1}},
    {"Alt+F1", {0x00, scan::AltF1}},
    {"F2", {0x00, scan::F1 + 1}},
    {"Shift+F2", {0x00, scan::ShiftF1 + 1}},
    {"Ctrl+F2", {0x00, scan::CtrlF1 + 1}},
    {"Alt+F2", {0x00, scan::AltF1 + 1}},
    {"F3", {0x00, scan::F1 + 2}},
    {"Shift+F3", {0x00, scan::ShiftF1 + 2}},
    {"Ctrl+F3", {0x00, scan::CtrlF1 + 2}},
    {"Alt+F3", {0x00, scan::AltF1 + 2}},
    {"F4", {0x00, scan::F1 + 3}},
    {"Shift+F4", {0x00, scan::ShiftF1 + 3}},
    {"Ctrl+F4", {0x00, scan::CtrlF1 + 3}},
    {"Alt+F4", {0x00, scan::AltF1 + 3}},
    {"F5", {0x00, scan::F1 + 4}},
    {"Shift+F5", {0x00, scan::ShiftF1 + 4}},
    {"Ctrl+F5", {0x00, scan::CtrlF1 + 4}},
    {"Alt+F5", {0x00, scan::AltF1 + 4}},
    {"F6", {0x00, scan::F1 + 5}},
    {"Shift+F6", {0x00, scan::ShiftF1 + 5}},
    {"Ctrl+F6", {0x00, scan::CtrlF1 + 5}},
    {"Alt+F6", {0x00, scan::AltF1 + 5}},
    {"F7", {0x00, scan::F1 + 6}},
    {"Shift+F7", {0x00, scan::ShiftF1 + 6}},
    {"Ctrl+F7", {0x00, scan::CtrlF1 + 6}},
    {"Alt+F7", {0x00, scan::AltF1 + 6}},
    {"F8", {0x00, scan::F1 + 7}},
    {"Shift+F8", {0x00, scan::ShiftF1 + 7}},
    {"Ctrl+F8", {0x00, scan::CtrlF1 + 7}},
    {"Alt+F8", {0x00, scan::AltF1 + 7}},
    {"F9", {0x00, scan::F1 + 8}},
    {"Shift+F9", {0x00, scan::ShiftF1 + 8}},
    {"Ctrl+F9", {0x00, scan::CtrlF1 + 8}},
    {"Alt+F9", {0x00, scan::AltF1 + 8}},
    {"F10", {0x00, scan::F1 + 9}},
    {"Shift+F10", {0x00, scan::ShiftF1 + 9}},
    {"Ctrl+F10", {0x00, scan::CtrlF1 + 9}},
    {"Alt+F10", {0x00, scan::AltF1 + 9}},
    {"F11", {0x00, scan::F11}},
    {"F12", {0x00, scan::F12}},
    {"Shift+F11", {0x00, scan::ShiftF11}},
    {"Shift+F12", {0x00, scan::ShiftF12}},
    {"Ctrl+F11", {0x00, scan::CtrlF11}},
    {"Ctrl+F12", {0x00, scan::CtrlF12}},
    {"Alt+F11", {0x00, scan::AltF11}},
    {"Alt+F12", {0x00, scan::AltF12}},
    // The grey cursor block (character E0h), then the keypad's twins.
    {"Home", {kGreyKeyCharacter, scan::Home}},
    {"Ctrl+Home", {kGreyKeyCharacter, scan::CtrlHome}},
    {"Alt+Home", {0x00, scan::AltHome}},
    {"Keypad Home", {0x00, scan::Home}},
    {"Ctrl+Keypad Home", {0x00, scan::CtrlHome}},
    {"Up", {kGreyKeyCharacter, scan::Up}},
    {"Ctrl+Up", {kGreyKeyCharacter, scan::CtrlUp}},
    {"Alt+Up", {0x00, scan::AltUp}},
    {"Keypad Up", {0x00, scan::Up}},
    {"Ctrl+Keypad Up", {0x00, scan::CtrlUp}},
    {"PgUp", {kGreyKeyCharacter, scan::PgUp}},
    {"Ctrl+PgUp", {kGreyKeyCharacter, scan::CtrlPgUp}},
    {"Alt+PgUp", {0x00, scan::AltPgUp}},
    {"Keypad PgUp", {0x00, scan::PgUp}},
    {"Ctrl+Keypad PgUp", {0x00, scan::CtrlPgUp}},
    {"Left", {kGreyKeyCharacter, scan::Left}},
    {"Ctrl+Left", {kGreyKeyCharacter, scan::CtrlLeft}},
    {"Alt+Left", {0x00, scan::AltLeft}},
    {"Keypad Left", {0x00, scan::Left}},
    {"Ctrl+Keypad Left", {0x00, scan::CtrlLeft}},
    {"Right", {kGreyKeyCharacter, scan::Right}},
    {"Ctrl+Right", {kGreyKeyCharacter, scan::CtrlRight}},
    {"Alt+Right", {0x00, scan::AltRight}},
    {"Keypad Right", {0x00, scan::Right}},
    {"Ctrl+Keypad Right", {0x00, scan::CtrlRight}},
    {"End", {kGreyKeyCharacter, scan::End}},
    {"Ctrl+End", {kGreyKeyCharacter, scan::CtrlEnd}},
    {"Alt+End", {0x00, scan::AltEnd}},
    {"Keypad End", {0x00, scan::End}},
    {"Ctrl+Keypad End", {0x00, scan::CtrlEnd}},
    {"Down", {kGreyKeyCharacter, scan::Down}},
    {"Ctrl+Down", {kGreyKeyCharacter, scan::CtrlDown}},
    {"Alt+Down", {0x00, scan::AltDown}},
    {"Keypad Down", {0x00, scan::Down}},
    {"Ctrl+Keypad Down", {0x00, scan::CtrlDown}},
    {"PgDn", {kGreyKeyCharacter, scan::PgDn}},
    {"Ctrl+PgDn", {kGreyKeyCharacter, scan::CtrlPgDn}},
    {"Alt+PgDn", {0x00, scan::AltPgDn}},
    {"Keypad PgDn", {0x00, scan::PgDn}},
    {"Ctrl+Keypad PgDn", {0x00, scan::CtrlPgDn}},
    {"Ins", {kGreyKeyCharacter, scan::Ins}},
    {"Ctrl+Ins", {kGreyKeyCharacter, scan::CtrlIns}},
    {"Alt+Ins", {0x00, scan::AltIns}},
    {"Keypad Ins", {0x00, scan::Ins}},
    {"Ctrl+Keypad Ins", {0x00, scan::CtrlIns}},
    {"Del", {kGreyKeyCharacter, scan::Del}},
    {"Ctrl+Del", {kGreyKeyCharacter, scan::CtrlDel}},
    {"Alt+Del", {0x00, scan::AltDel}},
    {"Keypad Del", {0x00, scan::Del}},
    {"Ctrl+Keypad Del", {0x00, scan::CtrlDel}},
    // Ctrl and Alt with a letter: the letters' scan codes of the US layout.
    {"Ctrl+A", {0x01, 0x1E}},
    {"Alt+A", {0x00, 0x1E}},
    {"Ctrl+B", {0x02, 0x30}},
    {"Alt+B", {0x00, 0x30}},
    {"Ctrl+C", {0x03, 0x2E}},
    {"Alt+C", {0x00, 0x2E}},
    {"Ctrl+D", {0x04, 0x20}},
    {"Alt+D", {0x00, 0x20}},
    {"Ctrl+E", {0x05, 0x12}},
    {"Alt+E", {0x00, 0x12}},
    {"Ctrl+F", {0x06, 0x21}},
    {"Alt+F", {0x00, 0x21}},
    {"Ctrl+G", {0x07, 0x22}},
    {"Alt+G", {0x00, 0x22}},
    {"Ctrl+H", {0x08, 0x23}},
    {"Alt+H", {0x00, 0x23}},
    {"Ctrl+I", {0x09, 0x17}},
    {"Alt+I", {0x00, 0x17}},
    {"Ctrl+J", {0x0A, 0x24}},
    {"Alt+J", {0x00, 0x24}},
    {"Ctrl+K", {0x0B, 0x25}},
    {"Alt+K", {0x00, 0x25}},
    {"Ctrl+L", {0x0C, 0x26}},
    {"Alt+L", {0x00, 0x26}},
    {"Ctrl+M", {0x0D, 0x32}},
    {"Alt+M", {0x00, 0x32}},
    {"Ctrl+N", {0x0E, 0x31}},
    {"Alt+N", {0x00, 0x31}},
    {"Ctrl+O", {0x0F, 0x18}},
    {"Alt+O", {0x00, 0x18}},
    {"Ctrl+P", {0x10, 0x19}},
    {"Alt+P", {0x00, 0x19}},
    {"Ctrl+Q", {0x11, 0x10}},
    {"Alt+Q", {0x00, 0x10}},
    {"Ctrl+R", {0x12, 0x13}},
    {"Alt+R", {0x00, 0x13}},
    {"Ctrl+S", {0x13, 0x1F}},
    {"Alt+S", {0x00, 0x1F}},
    {"Ctrl+T", {0x14, 0x14}},
    {"Alt+T", {0x00, 0x14}},
    {"Ctrl+U", {0x15, 0x16}},
    {"Alt+U", {0x00, 0x16}},
    {"Ctrl+V", {0x16, 0x2F}},
    {"Alt+V", {0x00, 0x2F}},
    {"Ctrl+W", {0x17, 0x11}},
    {"Alt+W", {0x00, 0x11}},
    {"Ctrl+X", {0x18, 0x2D}},
    {"Alt+X", {0x00, 0x2D}},
    {"Ctrl+Y", {0x19, 0x15}},
    {"Alt+Y", {0x00, 0x15}},
    {"Ctrl+Z", {0x1A, 0x2C}},
    {"Alt+Z", {0x00, 0x2C}},
    // Alt with a digit, then with the punctuation keys.
    {"Alt+1", {0x00, scan::AltDigit1}},
    {"Alt+2", {0x00, scan::AltDigit1 + 1}},
    {"Alt+3", {0x00, scan::AltDigit1 + 2}},
    {"Alt+4", {0x00, scan::AltDigit1 + 3}},
    {"Alt+5", {0x00, scan::AltDigit1 + 4}},
    {"Alt+6", {0x00, scan::AltDigit1 + 5}},
    {"Alt+7", {0x00, scan::AltDigit1 + 6}},
    {"Alt+8", {0x00, scan::AltDigit1 + 7}},
    {"Alt+9", {0x00, scan::AltDigit1 + 8}},
    {"Alt+0", {0x00, scan::AltDigit1 + 9}},
    {"Alt+[", {0x00, 0x1A}},
    {"Alt+]", {0x00, 0x1B}},
    {"Alt+;", {0x00, 0x27}},
    {"Alt+'", {0x00, 0x28}},
    {"Alt+`", {0x00, 0x29}},
    {"Alt+\\", {0x00, 0x2B}},
    {"Alt+,", {0x00, 0x33}},
    {"Alt+.", {0x00, 0x34}},
    {"Alt+/", {0x00, 0x35}},
};
// clang-format on

// The scan code of the key that types `c` unshifted on a US layout (a
// lower-case letter, a digit, the punctuation, the space), 0 for none.
constexpr std::uint8_t ScanOfCharacter(char c) {
  // Each string lists neighbouring keys in the order of their scan codes, without a gap, because a
  // character's index is added straight to the row's first code. The backslash leads the last row
  // since its code, 2Bh, comes just before that of z, 2Ch. No character stands in two rows, so at
  // most one row can match.
  constexpr std::string_view kRows[] = {"1234567890-=", "qwertyuiop[]",
                                        "asdfghjkl;'`", "\\zxcvbnm,./"};
  // One code for each string above, in the same order: the scan code of that row's first
  // character. A row added or moved there needs the same change here, and the loop's bound of 4
  // has to follow the number of rows.
  constexpr std::uint8_t kFirstScans[] = {0x02, 0x10, 0x1E, 0x2B};
  for (int row = 0; row < 4; ++row) {
    // The index within the row is the distance from its first key. For the slash, row 3 gives
    // index 10, and 2Bh + 10 is 35h, the same as scan::Slash; for 0, row 0 gives index 9, and 02h
    // + 9 is 0Bh.
    const std::size_t at = kRows[row].find(c);
    // The sum is of type size_t, hence the cast below; the highest result is 35h, so nothing is
    // lost in the byte.
    if (at != std::string_view::npos)
      return static_cast<std::uint8_t>(kFirstScans[row] + at);
  }
  // Space belongs to no row and is matched by itself. Capitals, shifted signs such as the
  // exclamation mark, control characters and the null character end up here too and give 0, which
  // no key in the rows has as its scan code.
  return c == ' ' ? scan::Space : 0;
}

// The key named `name`, or nullptr.
constexpr const NamedPcKey* FindPcKey(std::string_view name) {
  // The loop variable has to be a reference: the address handed out is that of the table's own
  // entry, which lasts as long as the program, where a copy would be gone on return. Names are
  // compared exactly, case and spaces included, so "Ctrl+Left" is found and "ctrl+left" is not.
  for (const NamedPcKey& named : kPcKeyNames)
    if (named.name == name) return &named;
  // Also reached for an empty name and for a plain character such as "a", since neither is in the
  // table. Callers must check for null before they use the entry.
  return nullptr;
}

// The name of `key` in the list (the first where two names share a key),
// or the empty name.
constexpr std::string_view PcKeyName(PcKey key) {
  // Character and scan code must both match. E0h with 47h gives "Home", 00h with 47h gives "Keypad
  // Home". A default-constructed PcKey is all zero and therefore comes back as "Ctrl+Break", not
  // as a key without a name.
  for (const NamedPcKey& named : kPcKeyNames)
    if (named.key == key) return named.name;
  // A key that types a printable character ends here: a with scan code 1Eh matches neither Ctrl+A
  // (01h) nor Alt+A (00h). An empty result thus means only that the list has no name for the key,
  // not that the key is invalid.
  return {};
}
