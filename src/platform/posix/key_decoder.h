// Bytes from a terminal's keyboard, turned into the PC's key codes.
//
// The decoder is fed bytes as they arrive, together with the time they
// arrived, and hands out what they make one at a time. It knows the forms of
// xterm (normal and application cursor and keypad modes, its modifier
// parameters), the VT220, rxvt, the Linux console, tmux and screen; Alt as an
// Esc in front of a key; UTF-8 (or Latin-1) characters, mapped to the PC
// character set; bracketed paste; and the answers to a cursor position query.
//
// It holds no file and reads no clock: a lone Esc is only told from the start
// of a sequence by the pause behind it, so the caller asks settle() once the
// pause is over (settleDue() says when).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/pc_key.h"
#include "platform/platform.h"

enum class DecodedKind : std::uint8_t {
  NeedMore,          // nothing whole yet: more bytes, or the pause, decide
  Key,               // `key` holds the key
  NotAKey,           // bytes swallowed: an unknown sequence, a character the
                     // PC cannot type, a paste's framing
  CursorReport,      // `position` holds the answer to CSI 6n
  DeviceAttributes,  // the answer to CSI c: every earlier answer is in
};

struct Decoded {
  DecodedKind kind = DecodedKind::NeedMore;
  PcKey key;
  ScreenPosition position;
};

enum class TextEncoding : std::uint8_t {
  Utf8,
  Latin1,  // any other locale: a byte of 80h or more is that code point
};

class KeyDecoder {
 public:
  // How long a lone Esc waits for the rest of a sequence. Terminals write a
  // key's sequence in one go, so its bytes come within a millisecond or so
  // locally; 25 ms leaves room for a sequence split across reads, stays
  // below the 30-40 ms between the repeats of a held key (so a held Esc is
  // Esc after Esc), and adds little where tmux (500 ms) or screen (300 ms)
  // already held the Esc back before passing it on.
  static constexpr std::int64_t kEscPauseMilliseconds = 25;
  // How long the first bytes of a UTF-8 character wait for the rest. Its
  // bytes leave the terminal together, but a slow link may deliver them in
  // two reads far apart; no key can begin inside a character, so waiting
  // long costs nothing but the wait for bytes that never come. A byte that
  // cannot continue the character drops it at once.
  static constexpr std::int64_t kCharacterPauseMilliseconds = 1000;

  explicit KeyDecoder(TextEncoding encoding = TextEncoding::Utf8)
      : encoding_(encoding) {}

  // Adds bytes that arrived at `nowMilliseconds` (any steady clock).
  void feed(std::string_view bytes, std::int64_t nowMilliseconds);

  // The next thing the held bytes make. Bytes that begin a sequence but do
  // not yet end it stay held: NeedMore.
  Decoded next();

  // The time from which settle() decides what the held bytes are: the Esc
  // pause after the last byte, or the longer character pause when the held
  // bytes begin a UTF-8 character; none when nothing is held, or inside a
  // paste (which only its end closes).
  std::optional<std::int64_t> settleDue() const;

  // Once the pause is over, takes the held bytes as they stand: a lone Esc
  // is Esc, Esc Esc is Alt+Esc, Esc [ and Esc O are Alt+[ and Alt+O, and
  // anything else cut short is swallowed. NeedMore before settleDue().
  Decoded settle(std::int64_t nowMilliseconds);

  // While a cursor position query is out, CSI row;col R is its answer and
  // not Shift+F3 or the like, which send the same bytes.
  void expectCursorReport(bool expect) { expectCursorReport_ = expect; }

  // Forgets the held bytes and any paste under way.
  void reset();

  bool holdsBytes() const { return !held_.empty(); }
  // How many bytes wait for the rest of a sequence or for the pause.
  std::size_t heldBytes() const { return held_.size(); }

 private:
  Decoded take(std::size_t length, Decoded result);
  std::size_t skipRestOfSequence();

  TextEncoding encoding_;
  std::string held_;
  std::int64_t lastByteAt_ = 0;
  bool inPaste_ = false;
  bool skippingSequence_ = false;
  bool expectCursorReport_ = false;
};
