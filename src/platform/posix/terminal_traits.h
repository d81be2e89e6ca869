// What the terminal the program draws on can do, as far as the drawing
// cares: how many colours, whether text is UTF-8, whether an erase fills with
// the current background, whether the cursor's shape and visibility can be
// set, and whether the cursor can be placed at all.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

enum class ColourDepth : std::uint8_t {
  None,     // no colour sequence: bright foregrounds as bold, blinking as blink
  Eight,    // SGR 30-37/40-47; bright foregrounds only as bold
  Sixteen,  // adds SGR 90-97/100-107
  Palette256,
  Direct,  // 24-bit SGR 38;2 / 48;2
};

// A control sequence of a few bytes, kept by value so that the traits stay
// a plain constant type.
class ShortSequence {
 public:
  static constexpr std::size_t kRoom = 24;
  constexpr ShortSequence() = default;
  // Longer than the room: empty.
  constexpr explicit ShortSequence(std::string_view bytes) {
    if (bytes.size() > kRoom) return;
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes_[i] = bytes[i];
    length_ = static_cast<std::uint8_t>(bytes.size());
  }
  constexpr std::string_view view() const { return {bytes_.data(), length_}; }
  constexpr bool empty() const { return length_ == 0; }
  friend constexpr bool operator==(const ShortSequence&,
                                   const ShortSequence&) = default;

 private:
  std::array<char, kRoom> bytes_{};
  std::uint8_t length_ = 0;
};

// DECSCUSR 0: whatever shape the terminal's user chose.
inline constexpr std::string_view kDefaultCursorShape = "\x1b[0 q";

struct TerminalTraits {
  ColourDepth colours = ColourDepth::Sixteen;
  bool utf8 = true;
  bool backgroundColourErase = false;  // erased cells take the current SGR bg
  bool cursorShapes = false;           // takes DECSCUSR (CSI n SP q)
  // What puts the terminal's own cursor shape back, for a launched program
  // and at the end: the entry's "Se", else DECSCUSR 0.
  ShortSequence cursorShapeReset{kDefaultCursorShape};
  bool bold = true;              // takes SGR 1
  bool blink = true;             // takes SGR 5
  bool cursorVisibility = true;  // takes DECTCEM (CSI ? 25 l / h)
  bool eraseCharacters = true;   // takes ECH (CSI n X)
  bool columnAddressing = true;  // takes HPA (CSI n G)
  // Without it the terminal is a glass teletype: text and line ends only.
  bool cursorAddressing = true;
  bool bracketedPaste = true;  // takes CSI ? 2004 h / l
  friend bool operator==(const TerminalTraits&,
                         const TerminalTraits&) = default;
};

// What the terminfo entry of TERM says, read through ncurses' low-level
// library. An entry that could not be found leaves `found` false.
struct TerminfoAnswers {
  bool found = false;
  int colours = -1;    // "colors"; -1 when absent
  bool bce = false;    // "bce"
  bool rgb = false;    // the extended flags "RGB" or "Tc"
  bool ss = false;     // the extended string "Ss" (DECSCUSR)
  bool cup = false;    // "cup", cursor addressing
  bool bold = false;   // "bold"
  bool blink = false;  // "blink"
  bool civis = false;  // both "civis" and "cnorm"
  bool be = false;     // the extended string "BE" (bracketed paste)
  bool ech = false;    // "ech"
  bool hpa = false;    // "hpa"
  // The extended string "Se" (the terminal's default cursor shape); empty
  // when absent, or when it is no plain short control sequence.
  ShortSequence se{};
};

struct TraitsSources {
  std::string_view term;       // TERM; empty when unset
  std::string_view colorTerm;  // COLORTERM; empty when unset
  std::string_view codeset;    // of the locale LC_CTYPE names
  TerminfoAnswers terminfo;
  std::string_view noColor;  // NO_COLOR; empty when unset
};

// The codeset part of a locale name ("UTF-8" of "de_DE.UTF-8@euro"); empty
// when the name has none, as "C" and "POSIX" have not.
std::string_view LocaleCodeset(std::string_view localeName);

// The traits that follow from the sources alone; no system call.
TerminalTraits TraitsFrom(const TraitsSources& sources);

// Reads the terminfo entry of `term` (setupterm on no file descriptor).
TerminfoAnswers ReadTerminfo(const char* term);

// The traits of the terminal this process runs on: TERM, COLORTERM and
// NO_COLOR from the environment, the codeset of the locale the environment
// names for LC_CTYPE (LC_ALL, LC_CTYPE, LANG), and the terminfo entry of
// TERM.
TerminalTraits DetectTerminalTraits();
