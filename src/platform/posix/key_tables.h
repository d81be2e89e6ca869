// What the terminal's key sequences name, and the PC key each one gives.
//
// A terminal names a key ("Up with Ctrl") where the PC's keyboard BIOS gives
// a code pair. The decoder turns bytes into a TerminalKey plus modifiers with
// the sequence tables below, then asks for the PC code.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/pc_key.h"

// clang-format off
enum class TerminalKey : std::uint8_t {
  Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del,
  Begin,  // the keypad's 5 with NumLock off
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Tab, Enter, Backspace, Esc,
  KeypadEnter, KeypadSlash, KeypadStar, KeypadMinus, KeypadPlus,
  KeypadPeriod,
  Keypad0, Keypad1, Keypad2, Keypad3, Keypad4,
  Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
};
// clang-format on

// As xterm counts them in its modifier parameter (the parameter less one).
namespace modifier {
inline constexpr std::uint8_t None = 0;
inline constexpr std::uint8_t Shift = 1;
inline constexpr std::uint8_t Alt = 2;
inline constexpr std::uint8_t Ctrl = 4;
inline constexpr std::uint8_t Meta = 8;  // taken as Alt: the PC has no Meta
}  // namespace modifier

// The PC code of `key` held with `modifiers`; none where the PC keyboard
// gives no code for that combination (Alt with the keypad's 5, say).
std::optional<PcKey> pcKeyFor(TerminalKey key, std::uint8_t modifiers);

// The key that sends the byte `byte` (0x00-0x7F) on its own.
PcKey pcKeyForByte(std::uint8_t byte);

// The key with Alt held of the key that sends `byte` alone.
PcKey altPcKeyForByte(std::uint8_t byte);

struct SequenceKey {
  TerminalKey key;
  std::uint8_t modifiers;  // held on top of any the sequence's parameter says
};

// The key of `CSI n ~` (and of rxvt's `CSI n $`, `CSI n ^`, `CSI n @`).
std::optional<SequenceKey> tildeSequenceKey(int number);
// The key of `CSI [1;m] final` for a letter final.
std::optional<SequenceKey> csiLetterKey(char final);
// The key of `SS3 [m] final`.
std::optional<SequenceKey> ss3Key(char final);
// The key of the Linux console's `CSI [ final`.
std::optional<SequenceKey> linuxConsoleKey(char final);
