#include "platform/posix/key_decoder.h"

#include <algorithm>
#include <array>

#include "platform/posix/cp437.h"
#include "platform/posix/key_tables.h"

namespace {

constexpr char kEsc = 0x1B;
// Longer than any key or answer a terminal sends; a sequence that runs on
// past this is swallowed, and the rest of its parameters after it.
constexpr std::size_t kLongestSequence = 64;
constexpr std::string_view kPasteEnd = "\x1b[201~";

enum class Action : std::uint8_t { None, PasteBegins, PasteEnds, SkipRest };

// What the bytes at the front make: whole (`length` bytes of them) or not
// yet.
struct Match {
  bool complete = false;
  std::size_t length = 0;
  Decoded result;
  Action action = Action::None;
};

Match incomplete() { return {}; }

Match swallowed(std::size_t length, Action action = Action::None) {
  return {true, length, {DecodedKind::NotAKey, {}, {}}, action};
}

Match keyMatch(std::size_t length, PcKey key) {
  return {true, length, {DecodedKind::Key, key, {}}, Action::None};
}

Match keyMatch(std::size_t length, std::optional<PcKey> key) {
  return key ? keyMatch(length, *key) : swallowed(length);
}

Match sequenceMatch(std::size_t length, std::optional<SequenceKey> key,
                    std::uint8_t modifiers) {
  if (!key) return swallowed(length);
  return keyMatch(length, pcKeyFor(key->key, key->modifiers | modifiers));
}

std::uint8_t byteAt(std::string_view bytes, std::size_t index) {
  return static_cast<std::uint8_t>(bytes[index]);
}

// --- characters ------------------------------------------------------------

struct CharacterMatch {
  bool complete = false;
  std::size_t length = 0;
  std::optional<char32_t> codePoint;  // none: not a valid character
};

// The range the second byte of a UTF-8 sequence must lie in, which rules
// out overlong forms, surrogates and code points past U+10FFFF.
std::pair<std::uint8_t, std::uint8_t> secondByteRange(std::uint8_t lead) {
  switch (lead) {
    case 0xE0:
      return {0xA0, 0xBF};
    case 0xED:
      return {0x80, 0x9F};
    case 0xF0:
      return {0x90, 0xBF};
    case 0xF4:
      return {0x80, 0x8F};
    default:
      return {0x80, 0xBF};
  }
}

std::size_t utf8Length(std::uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

CharacterMatch utf8Character(std::string_view bytes) {
  const std::uint8_t lead = byteAt(bytes, 0);
  const std::size_t length = utf8Length(lead);
  if (length == 0) return {true, 1, std::nullopt};
  char32_t codePoint = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= bytes.size()) return {};
    const std::uint8_t byte = byteAt(bytes, i);
    const auto [low, high] =
        i == 1 ? secondByteRange(lead)
               : std::pair<std::uint8_t, std::uint8_t>{0x80, 0xBF};
    if (byte < low || byte > high) return {true, i, std::nullopt};
    codePoint = (codePoint << 6) | (byte & 0x3F);
  }
  return {true, length, codePoint};
}

CharacterMatch highCharacter(std::string_view bytes, TextEncoding encoding) {
  if (encoding == TextEncoding::Latin1) return {true, 1, byteAt(bytes, 0)};
  return utf8Character(bytes);
}

// The control codes the answer line stores as characters (Ctrl+A, Ctrl+D,
// Ctrl+O to Ctrl+Q, Ctrl+S, Ctrl+V to Ctrl+Z). Their PC symbols, typed or
// pasted (copied from the screen, say), enter the same codes, as the Ctrl
// keys do; a symbol whose code is an editing key or a refused key (a note
// sign is 0Dh, Enter) must not act as that key, so it is ignored.
constexpr std::array<int, 11> kControlCharacters{1,  4,  15, 16, 17, 19,
                                                 22, 23, 24, 25, 26};

bool isControlCharacter(int code) {
  return std::find(kControlCharacters.begin(), kControlCharacters.end(),
                   code) != kControlCharacters.end();
}

// A character the PC's keyboard can type: its byte in the PC character set,
// with no scan code, as the BIOS gives a character entered on the keypad
// with Alt. 224, 240 and 253 cannot be typed on an enhanced keyboard.
std::optional<PcKey> typedCharacter(char32_t codePoint) {
  const int character = Cp437FromUnicode(codePoint);
  if (isControlCharacter(character))
    return pcKeyForByte(static_cast<std::uint8_t>(character));
  if (character < 0x20 || character == 224 || character == 240 ||
      character == 253)
    return std::nullopt;
  return PcKey{static_cast<std::uint8_t>(character), 0};
}

// The bytes begin with the lead byte of a UTF-8 character whose
// continuation bytes have not all come yet.
bool awaitsContinuation(std::string_view bytes, TextEncoding encoding) {
  return encoding == TextEncoding::Utf8 && !bytes.empty() &&
         utf8Length(byteAt(bytes, 0)) > 0 && !utf8Character(bytes).complete;
}

Match characterMatch(std::string_view bytes, TextEncoding encoding) {
  const CharacterMatch c = highCharacter(bytes, encoding);
  if (!c.complete) return incomplete();
  if (!c.codePoint) return swallowed(c.length);
  return keyMatch(c.length, typedCharacter(*c.codePoint));
}

// --- CSI and SS3 sequences ---------------------------------------------------

struct Sequence {
  char privateMarker = 0;  // '<', '=', '>' or '?' in front of the numbers
  std::array<int, 4> numbers{-1, -1, -1, -1};  // -1: left out
  std::size_t count = 0;                       // numbers given, up to 4
  bool unusual = false;  // more numbers, other parameter bytes, intermediates
  char final = 0;
};

bool isParameterByte(std::uint8_t b) { return b >= 0x30 && b <= 0x3F; }
bool isIntermediateByte(std::uint8_t b) { return b >= 0x20 && b <= 0x2F; }
bool isFinalByte(std::uint8_t b) { return b >= 0x40 && b <= 0x7E; }

void addParameterByte(Sequence& s, char b) {
  if (s.count == 0) s.count = 1;
  if (b >= '0' && b <= '9') {
    int& n = s.numbers[s.count - 1];
    n = n < 0 ? b - '0' : (n > 99999 ? n : n * 10 + (b - '0'));
  } else if (b == ';' && s.count < s.numbers.size()) {
    ++s.count;
  } else {
    s.unusual = true;
  }
}

// The modifiers of xterm's parameter m = 1 + Shift + 2 Alt + 4 Ctrl + 8 Meta.
std::uint8_t modifiersOf(int parameter) {
  return parameter > 1 ? static_cast<std::uint8_t>((parameter - 1) & 0x0F)
                       : modifier::None;
}

// rxvt puts its modifiers in the final byte: $ Shift, ^ Ctrl, @ both.
std::uint8_t rxvtModifiers(char final) {
  switch (final) {
    case '$':
      return modifier::Shift;
    case '^':
      return modifier::Ctrl;
    case '@':
      return modifier::Shift | modifier::Ctrl;
    default:
      return modifier::None;
  }
}

bool isTildeFinal(char final) {
  return final == '~' || rxvtModifiers(final) != modifier::None;
}

Match tildeMatch(const Sequence& s, std::size_t length, std::uint8_t held) {
  const int number = s.numbers[0];
  if (s.count == 1 && number == 200)
    return swallowed(length, Action::PasteBegins);
  if (s.count == 1 && number == 201) return swallowed(length);
  if (s.count > 2) return swallowed(length);
  const std::uint8_t modifiers =
      held | modifiersOf(s.numbers[1]) | rxvtModifiers(s.final);
  return sequenceMatch(length, tildeSequenceKey(number), modifiers);
}

Match letterMatch(const Sequence& s, std::size_t length, std::uint8_t held) {
  if (s.count > 2 || s.numbers[0] > 1) return swallowed(length);
  return sequenceMatch(length, csiLetterKey(s.final),
                       held | modifiersOf(s.numbers[1]));
}

Match reportMatch(const Sequence& s, std::size_t length) {
  if (s.count != 2 || s.numbers[0] < 1 || s.numbers[1] < 1)
    return swallowed(length);
  Match m{true, length, {DecodedKind::CursorReport, {}, {}}, Action::None};
  m.result.position = {s.numbers[0], s.numbers[1]};
  return m;
}

Match dispatchCsi(const Sequence& s, std::size_t length, std::uint8_t held,
                  bool expectReport) {
  if (s.final == 'c' && s.privateMarker == '?')
    return {true, length, {DecodedKind::DeviceAttributes, {}, {}}};
  const bool plain = s.privateMarker == 0 && !s.unusual;
  if (s.final == 'R' && expectReport && (plain || s.privateMarker == '?'))
    return reportMatch(s, length);
  if (!plain) return swallowed(length);
  if (isTildeFinal(s.final)) return tildeMatch(s, length, held);
  return letterMatch(s, length, held);
}

// `CSI [ A`..`CSI [ E`: the bytes begin with ESC [ [.
Match linuxConsoleMatch(std::string_view bytes, std::uint8_t held) {
  if (bytes.size() < 4) return incomplete();
  if (!isFinalByte(byteAt(bytes, 3))) return swallowed(3);
  return sequenceMatch(4, linuxConsoleKey(bytes[3]), held);
}

// A CSI sequence at the front of `bytes` (which begin ESC [), with the
// modifiers `held` from an Esc in front of it.
Match csiMatch(std::string_view bytes, std::uint8_t held, bool expectReport) {
  if (bytes.size() > 2 && bytes[2] == '[')
    return linuxConsoleMatch(bytes, held);
  Sequence s;
  std::size_t i = 2;
  if (i < bytes.size() && byteAt(bytes, i) >= 0x3C && byteAt(bytes, i) <= 0x3F)
    s.privateMarker = bytes[i++];
  for (; i < bytes.size(); ++i) {
    if (i >= kLongestSequence) return swallowed(i, Action::SkipRest);
    const std::uint8_t b = byteAt(bytes, i);
    // rxvt's `CSI 2$` ends on a byte that is an intermediate elsewhere; the
    // program asks for no answer that has one.
    if (isFinalByte(b) || (b == '$' && s.privateMarker == 0)) {
      s.final = static_cast<char>(b);
      return dispatchCsi(s, i + 1, held, expectReport);
    }
    if (isParameterByte(b)) {
      addParameterByte(s, static_cast<char>(b));
    } else if (isIntermediateByte(b)) {
      s.unusual = true;
    } else {
      return swallowed(i);  // cut short by a byte that belongs to no sequence
    }
  }
  return incomplete();
}

// `SS3 final`, or Konsole's `SS3 m final` with a modifier digit; the bytes
// begin ESC O.
Match ss3Match(std::string_view bytes, std::uint8_t held) {
  int parameter = -1;
  for (std::size_t i = 2; i < bytes.size(); ++i) {
    const std::uint8_t b = byteAt(bytes, i);
    if (isFinalByte(b))
      return sequenceMatch(i + 1, ss3Key(static_cast<char>(b)),
                           held | modifiersOf(parameter));
    if (b < '0' || b > '9' || i > 3) return swallowed(i);
    parameter = b - '0';
  }
  return incomplete();
}

Match sequenceAfterEsc(std::string_view bytes, std::uint8_t held,
                       bool expectReport) {
  if (bytes[1] == '[') return csiMatch(bytes, held, expectReport);
  return ss3Match(bytes, held);
}

bool isReport(const Match& m) {
  return m.result.kind == DecodedKind::CursorReport ||
         m.result.kind == DecodedKind::DeviceAttributes;
}

// ESC ESC ...: Alt with a sequence (rxvt and PuTTY send Alt+Left as
// ESC CSI D), or else Alt+Esc.
Match doubleEscMatch(std::string_view bytes, bool expectReport) {
  if (bytes.size() < 3) return incomplete();
  if (bytes[2] != '[' && bytes[2] != 'O')
    return keyMatch(2, pcKeyFor(TerminalKey::Esc, modifier::Alt));
  Match inner = sequenceAfterEsc(bytes.substr(1), modifier::Alt, expectReport);
  if (!inner.complete) return inner;
  // An Esc typed just before the terminal's answer is an Esc of its own.
  if (isReport(inner)) return keyMatch(1, pcKeyFor(TerminalKey::Esc, 0));
  ++inner.length;
  return inner;
}

Match escMatch(std::string_view bytes, TextEncoding encoding,
               bool expectReport) {
  if (bytes.size() < 2) return incomplete();
  const std::uint8_t next = byteAt(bytes, 1);
  if (next == '[' || next == 'O')
    return sequenceAfterEsc(bytes, modifier::None, expectReport);
  if (next == kEsc) return doubleEscMatch(bytes, expectReport);
  if (next < 0x80) return keyMatch(2, altPcKeyForByte(next));
  // Alt with a character beyond ASCII: the PC has no code for it.
  const CharacterMatch c = highCharacter(bytes.substr(1), encoding);
  return c.complete ? swallowed(1 + c.length) : incomplete();
}

Match matchAtFront(std::string_view bytes, TextEncoding encoding,
                   bool expectReport) {
  const std::uint8_t first = byteAt(bytes, 0);
  if (first == kEsc) return escMatch(bytes, encoding, expectReport);
  if (first < 0x80) return keyMatch(1, pcKeyForByte(first));
  return characterMatch(bytes, encoding);
}

// Inside a paste every byte is text. A line break or other control byte is
// dropped, a tab becomes a blank: a pasted line never presses Enter, Esc or
// Ctrl+C, so pasting "7" and its line end puts 7 at the prompt and leaves
// the choice to the user's own Enter.
Match pasteMatch(std::string_view bytes, TextEncoding encoding) {
  const std::uint8_t first = byteAt(bytes, 0);
  if (first == kEsc) {
    if (bytes.substr(0, kPasteEnd.size()) == kPasteEnd)
      return swallowed(kPasteEnd.size(), Action::PasteEnds);
    if (kPasteEnd.substr(0, bytes.size()) == bytes) return incomplete();
    return swallowed(1);
  }
  if (first == '\t') return keyMatch(1, pcKeyForByte(' '));
  if (first < 0x20 || first == 0x7F) return swallowed(1);
  if (first < 0x80) return keyMatch(1, pcKeyForByte(first));
  return characterMatch(bytes, encoding);
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes, std::int64_t nowMilliseconds) {
  if (bytes.empty()) return;
  held_.append(bytes);
  lastByteAt_ = nowMilliseconds;
}

Decoded KeyDecoder::next() {
  if (skippingSequence_) {
    if (const std::size_t n = skipRestOfSequence(); n > 0)
      return take(n, {DecodedKind::NotAKey, {}, {}});
  }
  if (held_.empty()) return {};
  const Match m = inPaste_
                      ? pasteMatch(held_, encoding_)
                      : matchAtFront(held_, encoding_, expectCursorReport_);
  if (!m.complete) return {};
  if (m.action == Action::PasteBegins) inPaste_ = true;
  if (m.action == Action::PasteEnds) inPaste_ = false;
  if (m.action == Action::SkipRest) skippingSequence_ = true;
  return take(m.length, m.result);
}

std::size_t KeyDecoder::skipRestOfSequence() {
  std::size_t n = 0;
  while (n < held_.size()) {
    const std::uint8_t b = byteAt(held_, n);
    if (isParameterByte(b) || isIntermediateByte(b)) {
      ++n;
      continue;
    }
    if (isFinalByte(b)) ++n;  // the sequence's own end goes with it
    skippingSequence_ = false;
    break;
  }
  return n;
}

std::optional<std::int64_t> KeyDecoder::settleDue() const {
  if (held_.empty() || inPaste_) return std::nullopt;
  if (awaitsContinuation(held_, encoding_))
    return lastByteAt_ + kCharacterPauseMilliseconds;
  return lastByteAt_ + kEscPauseMilliseconds;
}

Decoded KeyDecoder::settle(std::int64_t nowMilliseconds) {
  const Decoded whole = next();
  if (whole.kind != DecodedKind::NeedMore) return whole;
  const std::optional<std::int64_t> due = settleDue();
  if (!due || nowMilliseconds < *due) return {};
  const std::string_view held = held_;
  if (held == "\x1b")
    return take(1, {DecodedKind::Key, pcKeyForByte(0x1B), {}});
  if (held.size() == 2 && held[0] == kEsc &&
      (held[1] == '[' || held[1] == 'O' || held[1] == kEsc))
    return take(2, {DecodedKind::Key, altPcKeyForByte(byteAt(held, 1)), {}});
  return take(held.size(), {DecodedKind::NotAKey, {}, {}});
}

void KeyDecoder::reset() {
  held_.clear();
  inPaste_ = false;
  skippingSequence_ = false;
}

Decoded KeyDecoder::take(std::size_t length, Decoded result) {
  held_.erase(0, length);
  return result;
}
