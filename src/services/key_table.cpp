#include "services/key_table.h"

#include <array>

namespace {

constexpr KeyMeaning act(KeyAction action) { return {action, 0}; }

// The character codes 0 to 31: the Ctrl keys that type them act like the
// editing keys they stand for; the rest are refused or are characters.
constexpr std::array<KeyAction, 32> kControlActions{{
    KeyAction::Ignored,      // 0: never looked up (a scan code, or 254)
    KeyAction::Character,    // Ctrl+A
    KeyAction::WordLeft,     // Ctrl+B
    KeyAction::Break,        // Ctrl+C
    KeyAction::Character,    // Ctrl+D
    KeyAction::DeleteToEnd,  // Ctrl+E
    KeyAction::WordRight,    // Ctrl+F
    KeyAction::Refused,      // Ctrl+G
    KeyAction::Backspace,    // Ctrl+H, Backspace
    KeyAction::Tab,          // Ctrl+I, Tab
    KeyAction::Nothing,      // Ctrl+J, Ctrl+Enter
    KeyAction::Home,         // Ctrl+K
    KeyAction::Refused,      // Ctrl+L
    KeyAction::Enter,        // Ctrl+M, Enter
    KeyAction::End,          // Ctrl+N
    KeyAction::Character,    // Ctrl+O
    KeyAction::Character,    // Ctrl+P
    KeyAction::Character,    // Ctrl+Q
    KeyAction::SwitchMode,   // Ctrl+R
    KeyAction::Character,    // Ctrl+S
    KeyAction::SwitchFunctionKeyLine,  // Ctrl+T
    KeyAction::DeleteLine,             // Ctrl+U
    KeyAction::Character,              // Ctrl+V
    KeyAction::Character,              // Ctrl+W
    KeyAction::Character,              // Ctrl+X
    KeyAction::Character,              // Ctrl+Y
    KeyAction::Character,              // Ctrl+Z
    KeyAction::DeleteLine,             // Esc, Ctrl+[
    KeyAction::Right,                  // Ctrl+\ .
    KeyAction::Left,                   // Ctrl+]
    KeyAction::Refused,                // Ctrl+6
    KeyAction::Refused,                // Ctrl+-
}};

KeyMeaning characterCodeMeaning(std::uint8_t code) {
  if (code >= kControlActions.size()) return {KeyAction::Character, code};
  return {kControlActions[code], code};
}

struct ScanRange {
  std::uint8_t first;
  std::uint8_t last;
  KeyAction action;
};

// Keys that type no character, by scan code; any scan code not listed is
// ignored (F1 to F12 alone, Alt with punctuation, Ctrl+Up, Ctrl+Ins, ...).
constexpr std::array<ScanRange, 30> kScanActions{{
    {scan::Digit2, scan::Digit2, KeyAction::Refused},  // Ctrl+2
    {scan::Tab, scan::Tab, KeyAction::Refused},        // Shift+Tab
    {0x10, 0x19, KeyAction::Refused},                  // Alt+Q .. Alt+P
    {0x1E, 0x26, KeyAction::Refused},                  // Alt+A .. Alt+L
    {0x2C, 0x32, KeyAction::Refused},                  // Alt+Z .. Alt+M
    {scan::Home, scan::Home, KeyAction::Home},
    {scan::Up, scan::Up, KeyAction::Refused},
    {scan::PgUp, scan::PgUp, KeyAction::Refused},
    {scan::Left, scan::Left, KeyAction::Left},
    {scan::Right, scan::Right, KeyAction::Right},
    {scan::End, scan::End, KeyAction::End},
    {scan::Down, scan::Down, KeyAction::Refused},
    {scan::PgDn, scan::PgDn, KeyAction::Refused},
    {scan::Ins, scan::Ins, KeyAction::SwitchMode},
    {scan::Del, scan::Del, KeyAction::Delete},
    {scan::ShiftF1, scan::AltF1 + 9, KeyAction::Refused},  // Shift/Ctrl/Alt+F
    {scan::CtrlPrtSc, scan::CtrlPrtSc, KeyAction::Refused},
    {scan::CtrlLeft, scan::CtrlLeft, KeyAction::WordLeft},
    {scan::CtrlRight, scan::CtrlRight, KeyAction::WordRight},
    {scan::CtrlEnd, scan::CtrlEnd, KeyAction::DeleteToEnd},
    {scan::CtrlPgDn, scan::CtrlPgDn, KeyAction::Refused},
    {scan::CtrlHome, scan::CtrlHome, KeyAction::Refused},
    {scan::AltDigit1, scan::AltDigit1 + 9, KeyAction::Refused},
    {scan::AltMinus, scan::AltMinus, KeyAction::Refused},
    {scan::AltEquals, scan::AltEquals, KeyAction::Refused},
    {scan::CtrlPgUp, scan::CtrlPgUp, KeyAction::Refused},
    {scan::ShiftF11, scan::AltF12, KeyAction::Refused},  // with any shift
    {scan::F1, scan::F1 + 9, KeyAction::Ignored},
    {scan::F11, scan::F12, KeyAction::Ignored},
    {0x00, 0x00, KeyAction::Break},  // Ctrl+Break, 0000h
}};

KeyMeaning scanCodeMeaning(std::uint8_t code) {
  for (const ScanRange& range : kScanActions)
    if (code >= range.first && code <= range.last) return act(range.action);
  return act(KeyAction::Ignored);
}

// Codes a keyboard cannot deliver as characters: 253 is swallowed by the
// BIOS; on an enhanced keyboard 224 and 240 are its own markers too.
constexpr bool unenterable(std::uint8_t code, KeyboardKind keyboard) {
  if (code == 0xFD) return true;
  return keyboard == KeyboardKind::Enhanced && (code == 0xE0 || code == 0xF0);
}

}  // namespace

KeyMeaning KeyboardKeyMeaning(PcKey key, KeyboardKind keyboard) {
  // Character 0, or 0xE0 with a scan code, marks a key without a character;
  // the grey cursor keys thus act like their twins on the keypad.
  if (key.character == 0 || (key.character == kGreyKeyCharacter && key.scan))
    return scanCodeMeaning(key.scan);
  if (unenterable(key.character, keyboard)) return act(KeyAction::Ignored);
  return characterCodeMeaning(key.character);
}

KeyMeaning StandardInputByteMeaning(std::uint8_t byte) {
  // A 0 byte, which no key types, goes into the line as 254; a 254 byte
  // itself is refused.
  if (byte == 0) return {KeyAction::Character, 0xFE};
  if (byte == 0xFE) return act(KeyAction::Refused);
  return characterCodeMeaning(byte);
}
