// The key decoder on any bytes, in reads cut anywhere, with the clock and
// the pause, the cursor query and the reset in any order.
//
// The input: a flags byte (bit 0 Latin-1, bit 1 a cursor query out), the
// length of a control run and the run itself, then the terminal's bytes.
// Each control byte cuts one read and says what happens around it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_input.h"
#include "platform/posix/key_decoder.h"

namespace {

constexpr std::int64_t kPause = KeyDecoder::kEscPauseMilliseconds;
// Longer than any sequence a terminal sends, an Esc in front of it
// included: past this the decoder must have decided.
constexpr std::size_t kMostHeld = 66;

// --- the keys an enhanced PC keyboard can give --------------------------

// The US layout's scan codes, with the characters each key types unshifted
// and shifted.
struct UsKey {
  std::uint8_t scan;
  char plain;
  char shifted;
};
constexpr UsKey kUsKeys[] = {
    {0x29, '`', '~'},  {0x02, '1', '!'},  {0x03, '2', '@'}, {0x04, '3', '#'},
    {0x05, '4', '$'},  {0x06, '5', '%'},  {0x07, '6', '^'}, {0x08, '7', '&'},
    {0x09, '8', '*'},  {0x0A, '9', '('},  {0x0B, '0', ')'}, {0x0C, '-', '_'},
    {0x0D, '=', '+'},  {0x10, 'q', 'Q'},  {0x11, 'w', 'W'}, {0x12, 'e', 'E'},
    {0x13, 'r', 'R'},  {0x14, 't', 'T'},  {0x15, 'y', 'Y'}, {0x16, 'u', 'U'},
    {0x17, 'i', 'I'},  {0x18, 'o', 'O'},  {0x19, 'p', 'P'}, {0x1A, '[', '{'},
    {0x1B, ']', '}'},  {0x2B, '\\', '|'}, {0x1E, 'a', 'A'}, {0x1F, 's', 'S'},
    {0x20, 'd', 'D'},  {0x21, 'f', 'F'},  {0x22, 'g', 'G'}, {0x23, 'h', 'H'},
    {0x24, 'j', 'J'},  {0x25, 'k', 'K'},  {0x26, 'l', 'L'}, {0x27, ';', ':'},
    {0x28, '\'', '"'}, {0x2C, 'z', 'Z'},  {0x2D, 'x', 'X'}, {0x2E, 'c', 'C'},
    {0x2F, 'v', 'V'},  {0x30, 'b', 'B'},  {0x31, 'n', 'N'}, {0x32, 'm', 'M'},
    {0x33, ',', '<'},  {0x34, '.', '>'},  {0x35, '/', '?'}, {0x39, ' ', ' '},
};

// The keypad's characters with NumLock on, and the grey slash.
constexpr UsKey kKeypadKeys[] = {
    {0x47, '7', 0}, {0x48, '8', 0}, {0x49, '9', 0}, {0x4B, '4', 0},
    {0x4C, '5', 0}, {0x4D, '6', 0}, {0x4F, '1', 0}, {0x50, '2', 0},
    {0x51, '3', 0}, {0x52, '0', 0}, {0x53, '.', 0}, {0x37, '*', 0},
    {0x4A, '-', 0}, {0x4E, '+', 0}, {0xE0, '/', 0},
};

// Control characters other than Ctrl with a letter, and their keys.
constexpr PcKey kControlKeys[] = {
    {0x08, 0x0E}, {0x09, 0x0F}, {0x0D, 0x1C}, {0x0D, 0xE0}, {0x0A, 0x1C},
    {0x0A, 0xE0}, {0x1B, 0x01}, {0x1B, 0x1A}, {0x1C, 0x2B}, {0x1D, 0x1B},
    {0x1E, 0x07}, {0x1F, 0x0C}, {0x7F, 0x0E},
};

// The grey cursor block alone or with Shift, and with Ctrl.
constexpr std::uint8_t kGreyScans[] = {0x47, 0x48, 0x49, 0x4B, 0x4D, 0x4F, 0x50,
                                       0x51, 0x52, 0x53, 0x73, 0x74, 0x75, 0x76,
                                       0x77, 0x84, 0x8D, 0x91, 0x92, 0x93};

// The scan codes that come with character 00h.
bool extendedScan(std::uint8_t s) {
  if (s == 0x01 || s == 0x03 || s == 0x0E || s == 0x0F || s == 0x37)
    return true;
  if (s == 0x9A || s == 0x9C || s == 0x9E) return false;
  return (s >= 0x10 && s <= 0x1C) || (s >= 0x1E && s <= 0x29) ||
         (s >= 0x2B && s <= 0x35) || (s >= 0x3B && s <= 0x44) ||
         (s >= 0x47 && s <= 0xA6);
}

bool typesCharacter(std::uint8_t c, std::uint8_t s) {
  for (const UsKey& k : kUsKeys)
    if (k.scan == s && (k.plain == c || k.shifted == c)) return true;
  for (const UsKey& k : kKeypadKeys)
    if (k.scan == s && k.plain == c) return true;
  return false;
}

bool isCtrlLetter(std::uint8_t c, std::uint8_t s) {
  return c >= 1 && c <= 26 &&
         typesCharacter(static_cast<std::uint8_t>('a' + c - 1), s);
}

bool pcCanGive(PcKey key) {
  const std::uint8_t c = key.character;
  const std::uint8_t s = key.scan;
  if (c == 0) return extendedScan(s);
  if (c == kGreyKeyCharacter && s != 0) {
    for (std::uint8_t grey : kGreyScans)
      if (grey == s) return true;
    return false;
  }
  // A character with no key of its own comes as Alt and the keypad give
  // it: code page 437 beyond ASCII, bar the three an enhanced keyboard
  // cannot type that way.
  if (s == 0) return c >= 0x7F && c != 224 && c != 240 && c != 253;
  if (c < 0x20 || c == 0x7F) {
    for (const PcKey& k : kControlKeys)
      if (k == key) return true;
    return isCtrlLetter(c, s);
  }
  return c < 0x7F && typesCharacter(c, s);
}

// --- driving the decoder ---------------------------------------------------

// What the decoder gave, as text, for comparing two runs.
using Events = std::vector<std::string>;

struct Run {
  KeyDecoder decoder;
  bool expecting = false;
  Events events;

  explicit Run(TextEncoding encoding) : decoder(encoding) {}

  void expect(bool on) {
    expecting = on;
    decoder.expectCursorReport(on);
  }

  void record(const Decoded& d) {
    char text[32];
    switch (d.kind) {
      case DecodedKind::NeedMore:
      case DecodedKind::NotAKey:
        return;
      case DecodedKind::Key:
        if (!pcCanGive(d.key)) {
          std::fprintf(stderr, "no PC key gives %02X%02X\n", d.key.scan,
                       d.key.character);
          fuzzFailure("every key is one a PC keyboard can give");
        }
        std::snprintf(text, sizeof text, "key %02X%02X", d.key.scan,
                      d.key.character);
        break;
      case DecodedKind::CursorReport:
        FUZZ_CHECK(expecting);
        FUZZ_CHECK(d.position.row >= 1 && d.position.column >= 1);
        std::snprintf(text, sizeof text, "report %d;%d", d.position.row,
                      d.position.column);
        break;
      case DecodedKind::DeviceAttributes:
        std::snprintf(text, sizeof text, "attributes");
        break;
    }
    events.emplace_back(text);
  }

  void drain() {
    for (Decoded d = decoder.next(); d.kind != DecodedKind::NeedMore;
         d = decoder.next())
      record(d);
    FUZZ_CHECK(decoder.heldBytes() <= kMostHeld);
  }

  // The pause over: everything held is decided, unless a paste is open.
  void settleAll(std::int64_t now) {
    for (int guard = 0; decoder.settleDue(); ++guard) {
      FUZZ_CHECK(guard <= static_cast<int>(kMostHeld));
      const Decoded d = decoder.settle(now + kPause);
      if (d.kind == DecodedKind::NeedMore) {
        FUZZ_CHECK(!decoder.settleDue() || *decoder.settleDue() > now + kPause);
        break;
      }
      record(d);
      drain();
    }
  }
};

// The length of the read a control byte cuts: 1 to 8 bytes.
std::size_t readLength(std::uint8_t control) { return 1 + (control & 7); }

// Reads a millisecond apart, well inside the pause, with early settle calls
// that must change nothing: the decoder promises the same keys as from one
// read.
void checkSplitsAgree(std::string_view bytes, std::string_view controls,
                      TextEncoding encoding, bool query) {
  Run whole(encoding);
  whole.expect(query);
  whole.decoder.feed(bytes, 1000);
  whole.drain();
  whole.settleAll(1000);

  Run split(encoding);
  split.expect(query);
  std::int64_t now = 1000;
  std::size_t at = 0;
  for (std::size_t i = 0; at < bytes.size(); ++i) {
    const auto control =
        static_cast<std::uint8_t>(controls[i % controls.size()]);
    const std::string_view read = bytes.substr(at, readLength(control));
    at += read.size();
    split.decoder.feed(read, ++now);
    split.drain();
    if (control & 0x80) split.record(split.decoder.settle(now + kPause - 1));
  }
  split.settleAll(now);

  if (split.events != whole.events) {
    std::fprintf(stderr, "one read gave %zu events, split reads %zu\n",
                 whole.events.size(), split.events.size());
    for (std::size_t i = 0; i < whole.events.size() || i < split.events.size();
         ++i)
      std::fprintf(stderr, "  %-16s %s\n",
                   i < whole.events.size() ? whole.events[i].c_str() : "-",
                   i < split.events.size() ? split.events[i].c_str() : "-");
    fuzzFailure("reads split anywhere give the keys of one read");
  }
}

// The time between two reads: at once, within the pause, just at its end,
// or just at the end of the longer pause a character's bytes wait.
std::int64_t gapBefore(std::uint8_t control) {
  static constexpr std::array<std::int64_t, 4> kGaps{
      0, 1, kPause, KeyDecoder::kCharacterPauseMilliseconds};
  return kGaps[(control >> 3) & 3];
}

// Anything in any order; afterwards the decoder is whole again: a paste
// closed and the pause let run out, the next key decodes as it should.
void checkAnyOrder(std::string_view bytes, std::string_view controls,
                   TextEncoding encoding) {
  Run run(encoding);
  std::int64_t now = 0;
  std::size_t at = 0;
  for (std::size_t i = 0; at < bytes.size(); ++i) {
    const auto control =
        static_cast<std::uint8_t>(controls[i % controls.size()]);
    const std::string_view read = bytes.substr(at, readLength(control));
    at += read.size();
    now += gapBefore(control);
    if (control & 0x20) run.record(run.decoder.settle(now));
    run.decoder.feed(read, now);
    run.drain();
    if (control & 0x40) run.expect(!run.expecting);
    if ((control & 0xC0) == 0xC0) run.decoder.reset();
    if (control & 0x80) run.settleAll(now);
  }
  run.expect(false);
  run.settleAll(now += 5000);
  run.decoder.feed("\x1b[201~", now += 5000);
  run.drain();
  run.settleAll(now);
  FUZZ_CHECK(!run.decoder.holdsBytes());
  run.events.clear();
  run.decoder.feed("\x1b[1;5D", now += 5000);
  run.drain();
  FUZZ_CHECK(run.events.size() == 1 && run.events[0] == "key 73E0");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  FuzzInput input(data, size);
  const std::uint8_t flags = input.byte();
  const TextEncoding encoding =
      flags & 1 ? TextEncoding::Latin1 : TextEncoding::Utf8;
  std::string_view controls = input.bytes(input.byte());
  if (controls.empty()) controls = "\x07";  // reads of 8 bytes
  const std::string_view bytes = input.rest();
  checkSplitsAgree(bytes, controls, encoding, flags & 2);
  checkAnyOrder(bytes, controls, encoding);
  return 0;
}
