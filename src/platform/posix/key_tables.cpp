#include "platform/posix/key_tables.h"

#include <array>
#include <cstddef>
#include <iterator>

namespace {

// No PC key gives FFFFh, so it marks a combination that gives nothing.
constexpr PcKey kNoKey{0xFF, 0xFF};
constexpr std::uint8_t G = kGreyKeyCharacter;

struct PcCodes {
  PcKey plain, shift, ctrl, alt;
};

// The enhanced keyboard's codes, in the order of TerminalKey. The BIOS looks
// at Alt first, then Ctrl, then Shift, so Ctrl+Shift+Left is Ctrl+Left and
// Ctrl+Alt+Left is Alt+Left. Shift leaves the grey cursor keys as they are.
// The keypad's digits are taken with NumLock on (the application keypad of
// a terminal sends them whatever NumLock says, and the menu asks for digits).
constexpr PcCodes kPcCodes[] = {
    {{G, 0x48}, {G, 0x48}, {G, 0x8D}, {0, 0x98}},           // Up
    {{G, 0x50}, {G, 0x50}, {G, 0x91}, {0, 0xA0}},           // Down
    {{G, 0x4B}, {G, 0x4B}, {G, 0x73}, {0, 0x9B}},           // Left
    {{G, 0x4D}, {G, 0x4D}, {G, 0x74}, {0, 0x9D}},           // Right
    {{G, 0x47}, {G, 0x47}, {G, 0x77}, {0, 0x97}},           // Home
    {{G, 0x4F}, {G, 0x4F}, {G, 0x75}, {0, 0x9F}},           // End
    {{G, 0x49}, {G, 0x49}, {G, 0x84}, {0, 0x99}},           // PgUp
    {{G, 0x51}, {G, 0x51}, {G, 0x76}, {0, 0xA1}},           // PgDn
    {{G, 0x52}, {G, 0x52}, {G, 0x92}, {0, 0xA2}},           // Ins
    {{G, 0x53}, {G, 0x53}, {G, 0x93}, {0, 0xA3}},           // Del
    {{0, 0x4C}, {'5', 0x4C}, {0, 0x8F}, kNoKey},            // Begin
    {{0, 0x3B}, {0, 0x54}, {0, 0x5E}, {0, 0x68}},           // F1
    {{0, 0x3C}, {0, 0x55}, {0, 0x5F}, {0, 0x69}},           // F2
    {{0, 0x3D}, {0, 0x56}, {0, 0x60}, {0, 0x6A}},           // F3
    {{0, 0x3E}, {0, 0x57}, {0, 0x61}, {0, 0x6B}},           // F4
    {{0, 0x3F}, {0, 0x58}, {0, 0x62}, {0, 0x6C}},           // F5
    {{0, 0x40}, {0, 0x59}, {0, 0x63}, {0, 0x6D}},           // F6
    {{0, 0x41}, {0, 0x5A}, {0, 0x64}, {0, 0x6E}},           // F7
    {{0, 0x42}, {0, 0x5B}, {0, 0x65}, {0, 0x6F}},           // F8
    {{0, 0x43}, {0, 0x5C}, {0, 0x66}, {0, 0x70}},           // F9
    {{0, 0x44}, {0, 0x5D}, {0, 0x67}, {0, 0x71}},           // F10
    {{0, 0x85}, {0, 0x87}, {0, 0x89}, {0, 0x8B}},           // F11
    {{0, 0x86}, {0, 0x88}, {0, 0x8A}, {0, 0x8C}},           // F12
    {{0x09, 0x0F}, {0, 0x0F}, {0, 0x94}, {0, 0xA5}},        // Tab
    {{0x0D, 0x1C}, {0x0D, 0x1C}, {0x0A, 0x1C}, {0, 0x1C}},  // Enter
    {{0x08, 0x0E}, {0x08, 0x0E}, {0x7F, 0x0E}, {0, 0x0E}},  // Backspace
    {{0x1B, 0x01}, {0x1B, 0x01}, {0x1B, 0x01}, {0, 0x01}},  // Esc
    {{0x0D, 0xE0}, {0x0D, 0xE0}, {0x0A, 0xE0}, {0, 0xA6}},  // KeypadEnter
    {{'/', 0xE0}, {'/', 0xE0}, {0, 0x95}, {0, 0xA4}},       // KeypadSlash
    {{'*', 0x37}, {'*', 0x37}, {0, 0x96}, {0, 0x37}},       // KeypadStar
    {{'-', 0x4A}, {'-', 0x4A}, {0, 0x8E}, {0, 0x4A}},       // KeypadMinus
    {{'+', 0x4E}, {'+', 0x4E}, {0, 0x90}, {0, 0x4E}},       // KeypadPlus
    {{'.', 0x53}, {'.', 0x53}, {'.', 0x53}, kNoKey},        // KeypadPeriod
    {{'0', 0x52}, {'0', 0x52}, {'0', 0x52}, kNoKey},        // Keypad0
    {{'1', 0x4F}, {'1', 0x4F}, {'1', 0x4F}, kNoKey},        // Keypad1
    {{'2', 0x50}, {'2', 0x50}, {'2', 0x50}, kNoKey},        // Keypad2
    {{'3', 0x51}, {'3', 0x51}, {'3', 0x51}, kNoKey},        // Keypad3
    {{'4', 0x4B}, {'4', 0x4B}, {'4', 0x4B}, kNoKey},        // Keypad4
    {{'5', 0x4C}, {'5', 0x4C}, {'5', 0x4C}, kNoKey},        // Keypad5
    {{'6', 0x4D}, {'6', 0x4D}, {'6', 0x4D}, kNoKey},        // Keypad6
    {{'7', 0x47}, {'7', 0x47}, {'7', 0x47}, kNoKey},        // Keypad7
    {{'8', 0x48}, {'8', 0x48}, {'8', 0x48}, kNoKey},        // Keypad8
    {{'9', 0x49}, {'9', 0x49}, {'9', 0x49}, kNoKey},        // Keypad9
};
static_assert(std::size(kPcCodes) ==
              static_cast<std::size_t>(TerminalKey::Keypad9) + 1);

// The scan code of the US key that types each printable ASCII byte, shifted
// or not, from 0x20 (blank) to 0x7E (tilde).
constexpr std::uint8_t kPrintableScan[0x5F] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //  !"#$%&'
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ()*+,-./
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 01234567
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 89:;<=>?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ABCDEFG
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // HIJKLMNO
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // PQRSTUVW
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // XYZ[\]^_
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // `abcdefg
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // hijklmno
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // pqrstuvw
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // xyz{|}~
};

// Control bytes as the Ctrl key that sends them. Where another PC key sends
// the same byte, the choice is the key a user most likely pressed:
//   00  Ctrl+2 (also Ctrl+Space and Ctrl+@): the PC key that gives 0.
//   08  Ctrl+H, which the line editor takes as Backspace. xterm, VTE,
//       Konsole, urxvt and kitty send 08 for Ctrl+Backspace, PuTTY for
//       Shift+Backspace, and a terminal set to "erase ^H" for Backspace
//       itself; the PC's Ctrl+Backspace would put a DEL glyph into the line,
//       which none of those users meant.
//   09  Tab, not Ctrl+I; 0D Enter, not Ctrl+M; 1B is Esc (settled apart).
//   0A  the keypad's Enter: tmux turns it into LF, and the menu is answered
//       with digits, often from the keypad. Ctrl+J and Windows Terminal's
//       Ctrl+Enter send it too, and end the line as well.
//   7F  Backspace: every terminal measured sends it for Backspace.
PcKey controlKey(std::uint8_t byte) {
  switch (byte) {
    case 0x00:
      return {0x00, scan::Digit2};
    case 0x08:
      return {0x08, 0x23};
    case 0x09:
      return pcKeyFor(TerminalKey::Tab, 0).value();
    case 0x0A:
      return pcKeyFor(TerminalKey::KeypadEnter, 0).value();
    case 0x0D:
      return pcKeyFor(TerminalKey::Enter, 0).value();
    case 0x1B:
      return pcKeyFor(TerminalKey::Esc, 0).value();
    case 0x1C:
      return {0x1C, scan::Backslash};
    case 0x1D:
      return {0x1D, scan::RightBracket};
    case 0x1E:
      return {0x1E, scan::Digit6};
    case 0x1F:
      return {0x1F, scan::Minus};
    case 0x7F:
      return pcKeyFor(TerminalKey::Backspace, 0).value();
    default:  // Ctrl+A .. Ctrl+Z
      return {byte, kPrintableScan['a' + byte - 1 - 0x20]};
  }
}

// The Alt code of the PC key with scan code `scanCode`: the top row's digits,
// minus and equals have codes of their own; Tab, the blank and the keypad's
// Enter too; every other key gives 00h and its scan code.
PcKey altForScan(std::uint8_t scanCode) {
  if (scanCode >= scan::Digit1 && scanCode <= scan::Digit1 + 9)
    return {0, static_cast<std::uint8_t>(scan::AltDigit1 + scanCode -
                                         scan::Digit1)};
  switch (scanCode) {
    case scan::Minus:
      return {0, scan::AltMinus};
    case scan::Equals:
      return {0, scan::AltEquals};
    case scan::Tab:
      return {0, scan::AltTab};
    case scan::Space:
      return {0x20, scan::Space};
    case scan::GreyKeypad:
      return {0, scan::AltKeypadEnter};
    default:
      return {0, scanCode};
  }
}

}  // namespace

std::optional<PcKey> pcKeyFor(TerminalKey key, std::uint8_t modifiers) {
  const PcCodes& codes = kPcCodes[static_cast<std::size_t>(key)];
  PcKey pc = codes.plain;
  if (modifiers & (modifier::Alt | modifier::Meta))
    pc = codes.alt;
  else if (modifiers & modifier::Ctrl)
    pc = codes.ctrl;
  else if (modifiers & modifier::Shift)
    pc = codes.shift;
  if (pc == kNoKey) return std::nullopt;
  return pc;
}

PcKey pcKeyForByte(std::uint8_t byte) {
  if (byte >= 0x20 && byte < 0x7F) return {byte, kPrintableScan[byte - 0x20]};
  return controlKey(byte);
}

PcKey altPcKeyForByte(std::uint8_t byte) {
  if (byte == 0x1B) return pcKeyFor(TerminalKey::Esc, modifier::Alt).value();
  return altForScan(pcKeyForByte(byte).scan);
}

namespace {

template <typename Key>
struct SequenceRow {
  Key code;
  TerminalKey key;
  std::uint8_t modifiers = modifier::None;
};

template <typename Key, std::size_t N>
std::optional<SequenceKey> lookUp(const SequenceRow<Key> (&rows)[N], Key code) {
  for (const SequenceRow<Key>& row : rows)
    if (row.code == code) return SequenceKey{row.key, row.modifiers};
  return std::nullopt;
}

using K = TerminalKey;
constexpr std::uint8_t kShift = modifier::Shift;
constexpr std::uint8_t kCtrl = modifier::Ctrl;

// `CSI n ~`: the VT220's editing keypad and function keys, as xterm, VTE,
// Konsole, kitty, PuTTY, tmux, screen and the Linux console send them.
constexpr SequenceRow<int> kTildeRows[] = {
    {1, K::Home},  // VT220 Find; Home in tmux, screen, PuTTY, Linux
    {2, K::Ins},
    {3, K::Del},
    {4, K::End},  // VT220 Select; End in tmux, screen, PuTTY, Linux
    {5, K::PgUp},
    {6, K::PgDn},
    {7, K::Home},  // rxvt
    {8, K::End},   // rxvt
    {11, K::F1},   // rxvt, PuTTY
    {12, K::F2},
    {13, K::F3},
    {14, K::F4},
    {15, K::F5},
    {17, K::F6},
    {18, K::F7},
    {19, K::F8},
    {20, K::F9},
    {21, K::F10},
    // rxvt, PuTTY and the Linux console send Shift+F1 and Shift+F2 as F11
    // and F12; these two rows stay F11 and F12, the keys named so.
    {23, K::F11},
    {24, K::F12},
    // rxvt, PuTTY, Linux: Shift+F3..F10 as the VT220's F13..F20.
    {25, K::F3, kShift},
    {26, K::F4, kShift},
    {28, K::F5, kShift},
    {29, K::F6, kShift},
    {31, K::F7, kShift},
    {32, K::F8, kShift},
    {33, K::F9, kShift},
    {34, K::F10, kShift},
};

// `CSI final` and `CSI 1;m final` (xterm's PC-style keys).
constexpr SequenceRow<char> kCsiLetterRows[] = {
    {'A', K::Up},
    {'B', K::Down},
    {'C', K::Right},
    {'D', K::Left},
    {'H', K::Home},
    {'F', K::End},
    {'E', K::Begin},  // xterm, VTE, Konsole, kitty: keypad 5
    {'G', K::Begin},  // PuTTY, Linux: keypad 5
    {'P', K::F1},     // only with a modifier: CSI 1;2P is Shift+F1
    {'Q', K::F2},
    {'R', K::F3},  // CSI 1;2R is also a cursor report: see the decoder
    {'S', K::F4},
    {'Z', K::Tab, kShift},  // back tab
    {'a', K::Up, kShift},   // rxvt Shift+arrows
    {'b', K::Down, kShift},
    {'c', K::Right, kShift},
    {'d', K::Left, kShift},
};

// `SS3 final` and Konsole's `SS3 m final`: F1-F4, the cursor keys in
// application mode, the keypad in application mode.
constexpr SequenceRow<char> kSs3Rows[] = {
    {'A', K::Up},
    {'B', K::Down},
    {'C', K::Right},
    {'D', K::Left},
    {'H', K::Home},
    {'F', K::End},
    {'E', K::Begin},  // tmux, screen: keypad 5 even in normal mode
    {'P', K::F1},
    // PuTTY and the Linux console send the keypad's / * - as SS3 Q R S (the
    // VT100's PF2-PF4) in application keypad mode; xterm's F2-F4 win.
    {'Q', K::F2},
    {'R', K::F3},
    {'S', K::F4},
    {'a', K::Up, kCtrl},  // rxvt Ctrl+arrows
    {'b', K::Down, kCtrl},
    {'c', K::Right, kCtrl},
    {'d', K::Left, kCtrl},
    {'M', K::KeypadEnter},
    {'j', K::KeypadStar},
    {'k', K::KeypadPlus},
    {'l', K::KeypadPlus},  // PuTTY, Linux: keypad +; xterm's keypad comma
    {'m', K::KeypadMinus},
    {'n', K::KeypadPeriod},
    {'o', K::KeypadSlash},
    {'p', K::Keypad0},
    {'q', K::Keypad1},
    {'r', K::Keypad2},
    {'s', K::Keypad3},
    {'t', K::Keypad4},
    {'u', K::Keypad5},
    {'v', K::Keypad6},
    {'w', K::Keypad7},
    {'x', K::Keypad8},
    {'y', K::Keypad9},
};

// The Linux console's F1-F5 (`CSI [ A` .. `CSI [ E`, defkeymap.map).
constexpr SequenceRow<char> kLinuxConsoleRows[] = {
    {'A', K::F1}, {'B', K::F2}, {'C', K::F3}, {'D', K::F4}, {'E', K::F5},
};

}  // namespace

std::optional<SequenceKey> tildeSequenceKey(int number) {
  return lookUp(kTildeRows, number);
}

std::optional<SequenceKey> csiLetterKey(char final) {
  return lookUp(kCsiLetterRows, final);
}

std::optional<SequenceKey> ss3Key(char final) {
  return lookUp(kSs3Rows, final);
}

std::optional<SequenceKey> linuxConsoleKey(char final) {
  return lookUp(kLinuxConsoleRows, final);
}
