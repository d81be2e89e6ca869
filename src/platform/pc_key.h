// A key as the keyboard BIOS of an enhanced PC keyboard reports it: the
// character code and the scan code. Keys that type no character have the
// character code 0, or 0xE0 for the separate grey keys of the enhanced
// keyboard (the cursor block, Ins, Del, Home, End, PgUp, PgDn, the keypad's
// Enter and slash); Ctrl+Break is 0000h.
#pragma once

#include <cstdint>

struct PcKey {
  std::uint8_t character = 0;
  std::uint8_t scan = 0;
  friend constexpr bool operator==(PcKey, PcKey) = default;
};

// The keyboard the BIOS reports. On an enhanced keyboard the character
// codes 224 and 240 mark keys of its own and cannot be typed as characters;
// on a standard one Alt and the keypad type them as any other.
enum class KeyboardKind : std::uint8_t { Standard, Enhanced };

// The scan codes of the enhanced keyboard that the program meets.
namespace scan {
inline constexpr std::uint8_t Esc = 0x01;
inline constexpr std::uint8_t Digit1 = 0x02;  // 1..9, 0 are 0x02..0x0B
inline constexpr std::uint8_t Digit2 = 0x03;  // Ctrl+2 gives 0300h
inline constexpr std::uint8_t Digit6 = 0x07;  // Ctrl+6 gives 071Eh
inline constexpr std::uint8_t Minus = 0x0C;
inline constexpr std::uint8_t Equals = 0x0D;
inline constexpr std::uint8_t Backspace = 0x0E;
inline constexpr std::uint8_t Tab = 0x0F;
inline constexpr std::uint8_t LeftBracket = 0x1A;
inline constexpr std::uint8_t RightBracket = 0x1B;
inline constexpr std::uint8_t Enter = 0x1C;
inline constexpr std::uint8_t Semicolon = 0x27;
inline constexpr std::uint8_t Apostrophe = 0x28;
inline constexpr std::uint8_t Grave = 0x29;
inline constexpr std::uint8_t Backslash = 0x2B;
inline constexpr std::uint8_t Comma = 0x33;
inline constexpr std::uint8_t Period = 0x34;
inline constexpr std::uint8_t Slash = 0x35;
inline constexpr std::uint8_t KeypadStar = 0x37;
inline constexpr std::uint8_t Space = 0x39;
inline constexpr std::uint8_t F1 = 0x3B;  // F1..F10 are 0x3B..0x44
inline constexpr std::uint8_t Home = 0x47;
inline constexpr std::uint8_t Up = 0x48;
inline constexpr std::uint8_t PgUp = 0x49;
inline constexpr std::uint8_t KeypadMinus = 0x4A;
inline constexpr std::uint8_t Left = 0x4B;
inline constexpr std::uint8_t KeypadCentre = 0x4C;
inline constexpr std::uint8_t Right = 0x4D;
inline constexpr std::uint8_t KeypadPlus = 0x4E;
inline constexpr std::uint8_t End = 0x4F;
inline constexpr std::uint8_t Down = 0x50;
inline constexpr std::uint8_t PgDn = 0x51;
inline constexpr std::uint8_t Ins = 0x52;
inline constexpr std::uint8_t Del = 0x53;
inline constexpr std::uint8_t ShiftF1 = 0x54;  // Shift+F1..F10: 0x54..0x5D
inline constexpr std::uint8_t CtrlF1 = 0x5E;   // Ctrl+F1..F10: 0x5E..0x67
inline constexpr std::uint8_t AltF1 = 0x68;    // Alt+F1..F10: 0x68..0x71
inline constexpr std::uint8_t CtrlPrtSc = 0x72;
inline constexpr std::uint8_t CtrlLeft = 0x73;
inline constexpr std::uint8_t CtrlRight = 0x74;
inline constexpr std::uint8_t CtrlEnd = 0x75;
inline constexpr std::uint8_t CtrlPgDn = 0x76;
inline constexpr std::uint8_t CtrlHome = 0x77;
inline constexpr std::uint8_t AltDigit1 = 0x78;  // Alt+1..9, 0: 0x78..0x81
inline constexpr std::uint8_t AltMinus = 0x82;
inline constexpr std::uint8_t AltEquals = 0x83;
inline constexpr std::uint8_t CtrlPgUp = 0x84;
inline constexpr std::uint8_t F11 = 0x85;
inline constexpr std::uint8_t F12 = 0x86;
inline constexpr std::uint8_t ShiftF11 = 0x87;
inline constexpr std::uint8_t ShiftF12 = 0x88;
inline constexpr std::uint8_t CtrlF11 = 0x89;
inline constexpr std::uint8_t CtrlF12 = 0x8A;
inline constexpr std::uint8_t AltF11 = 0x8B;
inline constexpr std::uint8_t AltF12 = 0x8C;
inline constexpr std::uint8_t CtrlUp = 0x8D;
inline constexpr std::uint8_t CtrlKeypadMinus = 0x8E;
inline constexpr std::uint8_t CtrlKeypadCentre = 0x8F;
inline constexpr std::uint8_t CtrlKeypadPlus = 0x90;
inline constexpr std::uint8_t CtrlDown = 0x91;
inline constexpr std::uint8_t CtrlIns = 0x92;
inline constexpr std::uint8_t CtrlDel = 0x93;
inline constexpr std::uint8_t CtrlTab = 0x94;
inline constexpr std::uint8_t CtrlKeypadSlash = 0x95;
inline constexpr std::uint8_t CtrlKeypadStar = 0x96;
inline constexpr std::uint8_t AltHome = 0x97;
inline constexpr std::uint8_t AltUp = 0x98;
inline constexpr std::uint8_t AltPgUp = 0x99;
inline constexpr std::uint8_t AltLeft = 0x9B;
inline constexpr std::uint8_t AltRight = 0x9D;
inline constexpr std::uint8_t AltEnd = 0x9F;
inline constexpr std::uint8_t AltDown = 0xA0;
inline constexpr std::uint8_t AltPgDn = 0xA1;
inline constexpr std::uint8_t AltIns = 0xA2;
inline constexpr std::uint8_t AltDel = 0xA3;
inline constexpr std::uint8_t AltKeypadSlash = 0xA4;
inline constexpr std::uint8_t AltTab = 0xA5;
inline constexpr std::uint8_t AltKeypadEnter = 0xA6;
// The keypad's Enter and slash report 0xE0 in the scan code's place.
inline constexpr std::uint8_t GreyKeypad = 0xE0;
}  // namespace scan

// The character code of the enhanced keyboard's separate grey keys.
inline constexpr std::uint8_t kGreyKeyCharacter = 0xE0;

inline constexpr PcKey kCtrlBreak{0x00, 0x00};
