/*
 * Feeds terminal byte sequences to a KeyDecoder and compares the keys and answers that come out
 * with expected ones, as text. The table in rows() goes through decode() three times: in one read,
 * cut in two at each place, and a byte at a time. The tests after it call feed, next and settle by
 * hand to pin down the pauses, pastes, the reset and the cursor query. The last two use random
 * bytes, where no expected keys are written down, and check that read boundaries do not matter and
 * that a later key still decodes. Times are plain arguments, so no test sleeps or depends on the
 * machine's speed.
 */
#include "platform/posix/key_decoder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "support/key_names.h"

namespace {

// The tests use the decoder's own constant, so most follow a change of the pause; the one with
// literal times limits how far it may change.
constexpr std::int64_t kPause = KeyDecoder::kEscPauseMilliseconds;

// What the decoder made of some bytes, one entry per key or answer, as text
// so that a failing row shows the keys by name.
using Events = std::vector<std::string>;

// Goes from name to key and back, so the expected text is spelled just as keyName spells a decoded
// key.
std::string K(std::string_view name) { return keyName(key(name)); }
// For expected keys given by character and scan code, such as P(0x82, 0) for an e acute that
// arrived as UTF-8 and has no scan code.
std::string P(std::uint8_t character, std::uint8_t scanCode) {
  return keyName(PcKey{character, scanCode});
}
std::string CPR(int row, int column) {
  return "CPR " + std::to_string(row) + ";" + std::to_string(column);
}
const std::string DA = "DA";

// Takes everything the decoder can decide without more bytes or time. NotAKey adds no event but
// must not end the loop, since keys may follow: "\x1b[99~x" gives NotAKey for the unknown sequence
// and then x.
void drain(KeyDecoder& decoder, Events& events) {
  for (;;) {
    const Decoded d = decoder.next();
    switch (d.kind) {
      case DecodedKind::NeedMore:
        return;
      case DecodedKind::Key:
        events.push_back(keyName(d.key));
        break;
      case DecodedKind::NotAKey:
        break;
      case DecodedKind::CursorReport:
        events.push_back(CPR(d.position.row, d.position.column));
        break;
      case DecodedKind::DeviceAttributes:
        events.push_back(DA);
        break;
    }
  }
}

// Lets the pause run out on whatever is still held. One settle may decide only the front of the
// held bytes and free the rest, so each is followed by a drain, until nothing is held.
void settleAll(KeyDecoder& decoder, std::int64_t now, Events& events) {
  while (decoder.holdsBytes()) {
    const Decoded d = decoder.settle(now + kPause);
    if (d.kind == DecodedKind::Key) events.push_back(keyName(d.key));
    // A UTF-8 character cut short stops here as well, because its pause is longer than kPause.
    // Without the break the loop would ask again with the same time and never end.
    if (d.kind == DecodedKind::NeedMore) break;  // inside a paste
    drain(decoder, events);
  }
}

struct Row {
  std::string label;
  std::string bytes;
  // Empty when the bytes must produce nothing, as for a sequence cut short at the end.
  Events expected;
  // Decides how "\x1b[1;2R" is read: a cursor report while a query is out, Shift+F3 otherwise.
  bool queryPending = false;
  TextEncoding encoding = TextEncoding::Utf8;
};

// GoogleTest prints a parameter through this operator, so a failing row shows its label.
std::ostream& operator<<(std::ostream& out, const Row& row) {
  return out << row.label;
}

// The bytes fed in the given reads, a millisecond apart (well inside the
// pause), then the pause let run out.
Events decode(const Row& row, const std::vector<std::string>& reads) {
  // A new decoder for each call, so that an open paste or a held byte cannot pass from one
  // decoding to the next.
  KeyDecoder decoder(row.encoding);
  // Must come before the first feed, since the flag decides what a report in the bytes turns into.
  decoder.expectCursorReport(row.queryPending);
  Events events;
  std::int64_t now = 1000;
  for (const std::string& read : reads) {
    // The first read is at 1001, the next at 1002. No settle runs between reads, so even the row
    // of 104 single bytes is joined into one sequence.
    decoder.feed(read, ++now);
    drain(decoder, events);
  }
  // Needed by rows whose bytes could still go on: a lone Esc becomes a key only here, and "\x1b["
  // becomes Alt+[.
  settleAll(decoder, now, events);
  return events;
}

// clang-format off
std::vector<Row> rows() {
  // The parameter after the semicolon is one more than a sum of Shift 1, Alt 2, Ctrl 4 and Meta 8.
  // So 6 is Shift and Ctrl and gives Ctrl+Left, while 7 is Alt and Ctrl and gives Alt+Left: Alt
  // goes before Ctrl, and Ctrl before Shift. A trailing x or b in a row shows that the decoder
  // swallowed exactly the sequence and no more. Literals are split after a hex escape when a hex
  // digit follows: "\x1b" "a" is two bytes, but without the split the a would belong to the
  // escape.
  return {
    // xterm, VTE, Konsole, kitty, tmux, screen: normal cursor mode.
    {"Up", "\x1b[A", {K("Up")}},
    {"Down", "\x1b[B", {K("Down")}},
    {"Right", "\x1b[C", {K("Right")}},
    {"Left", "\x1b[D", {K("Left")}},
    {"Home xterm", "\x1b[H", {K("Home")}},
    {"End xterm", "\x1b[F", {K("End")}},
    {"Ins", "\x1b[2~", {K("Ins")}},
    {"Del", "\x1b[3~", {K("Del")}},
    {"PgUp", "\x1b[5~", {K("PgUp")}},
    {"PgDn", "\x1b[6~", {K("PgDn")}},
    {"Home VT220 tmux screen", "\x1b[1~", {K("Home")}},
    {"End VT220 tmux screen", "\x1b[4~", {K("End")}},
    {"keypad 5 xterm", "\x1b[E", {P(0, 0x4C)}},
    {"keypad 5 PuTTY Linux", "\x1b[G", {P(0, 0x4C)}},
    {"keypad 5 tmux screen", "\x1bOE", {P(0, 0x4C)}},
    {"F1-F4 xterm", "\x1bOP\x1bOQ\x1bOR\x1bOS",
     {K("F1"), K("F2"), K("F3"), K("F4")}},
    {"F5-F12", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
     {K("F5"), K("F6"), K("F7"), K("F8"), K("F9"), K("F10"), K("F11"), K("F12")}},
    {"Shift+Tab", "\x1b[Z", {K("Shift+Tab")}},
    // xterm modifier parameters: CSI 1;m X and CSI n;m ~.
    {"Ctrl+Left", "\x1b[1;5D", {K("Ctrl+Left")}},
    {"Ctrl+Right", "\x1b[1;5C", {K("Ctrl+Right")}},
    {"Ctrl+Up", "\x1b[1;5A", {K("Ctrl+Up")}},
    {"Ctrl+Home", "\x1b[1;5H", {K("Ctrl+Home")}},
    {"Ctrl+End", "\x1b[1;5F", {K("Ctrl+End")}},
    {"Ctrl+PgUp", "\x1b[5;5~", {K("Ctrl+PgUp")}},
    {"Ctrl+PgDn", "\x1b[6;5~", {K("Ctrl+PgDn")}},
    {"Ctrl+Ins", "\x1b[2;5~", {K("Ctrl+Ins")}},
    {"Ctrl+Del", "\x1b[3;5~", {K("Ctrl+Del")}},
    {"Shift+Left is Left", "\x1b[1;2D", {K("Left")}},
    {"Shift+Del is Del", "\x1b[3;2~", {K("Del")}},
    {"Ctrl+Shift+Left is Ctrl+Left", "\x1b[1;6D", {K("Ctrl+Left")}},
    {"Alt+Left", "\x1b[1;3D", {K("Alt+Left")}},
    {"Ctrl+Alt+Left is Alt+Left", "\x1b[1;7D", {K("Alt+Left")}},
    {"Meta+Up as Alt+Up", "\x1b[1;9A", {K("Alt+Up")}},
    {"Alt+Home", "\x1b[1;3H", {K("Alt+Home")}},
    {"Shift+F1", "\x1b[1;2P", {K("Shift+F1")}},
    {"Ctrl+F1", "\x1b[1;5P", {K("Ctrl+F1")}},
    {"Alt+F4", "\x1b[1;3S", {K("Alt+F4")}},
    {"Shift+F3 with no query out", "\x1b[1;2R", {K("Shift+F3")}},
    {"Ctrl+F3 with no query out", "\x1b[1;5R", {K("Ctrl+F3")}},
    {"Shift+F5", "\x1b[15;2~", {K("Shift+F5")}},
    {"Ctrl+F12", "\x1b[24;5~", {K("Ctrl+F12")}},
    {"Alt+F11", "\x1b[23;3~", {K("Alt+F11")}},
    {"Shift+F12", "\x1b[24;2~", {K("Shift+F12")}},
    // Application cursor and keypad modes.
    {"app Up Left", "\x1bOA\x1bOD", {K("Up"), K("Left")}},
    {"app Home End", "\x1bOH\x1bOF", {K("Home"), K("End")}},
    {"app keypad Enter", "\x1bOM", {K("Keypad Enter")}},
    {"app keypad digits", "\x1bOq\x1bOw\x1bOp",
     {P('1', 0x4F), P('7', 0x47), P('0', 0x52)}},
    {"app keypad operators", "\x1bOj\x1bOk\x1bOm\x1bOo\x1bOn",
     {P('*', 0x37), P('+', 0x4E), P('-', 0x4A), P('/', 0xE0), P('.', 0x53)}},
    {"app keypad + PuTTY Linux", "\x1bOl", {P('+', 0x4E)}},
    // Konsole: F1-F4 with a modifier as SS3 m final.
    {"Konsole Shift+F1", "\x1bO2P", {K("Shift+F1")}},
    {"Konsole Ctrl+F3", "\x1bO5R", {K("Ctrl+F3")}},
    // rxvt.
    {"rxvt Home End", "\x1b[7~\x1b[8~", {K("Home"), K("End")}},
    {"rxvt F1-F4", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~",
     {K("F1"), K("F2"), K("F3"), K("F4")}},
    {"rxvt Ctrl+Left Ctrl+Right", "\x1bOd\x1bOc", {K("Ctrl+Left"), K("Ctrl+Right")}},
    {"rxvt Ctrl+Up Ctrl+Down", "\x1bOa\x1bOb", {K("Ctrl+Up"), K("Ctrl+Down")}},
    {"rxvt Shift+arrows", "\x1b[a\x1b[d", {K("Up"), K("Left")}},
    {"rxvt Ctrl+Home Ctrl+End", "\x1b[7^\x1b[8^", {K("Ctrl+Home"), K("Ctrl+End")}},
    {"rxvt Ctrl+PgUp Ctrl+Del", "\x1b[5^\x1b[3^", {K("Ctrl+PgUp"), K("Ctrl+Del")}},
    {"rxvt Shift+Del", "\x1b[3$", {K("Del")}},
    {"rxvt Ctrl+F1 Ctrl+F10", "\x1b[11^\x1b[21^", {K("Ctrl+F1"), K("Ctrl+F10")}},
    {"rxvt Shift+F3 Shift+F10", "\x1b[25~\x1b[34~", {K("Shift+F3"), K("Shift+F10")}},
    {"rxvt Shift+F11 Shift+F12", "\x1b[23$\x1b[24$", {K("Shift+F11"), K("Shift+F12")}},
    {"rxvt Ctrl+Shift+F12", "\x1b[24@", {K("Ctrl+F12")}},
    {"rxvt Alt+Left", "\x1b\x1b[D", {K("Alt+Left")}},
    {"rxvt Alt+Home", "\x1b\x1b[7~", {K("Alt+Home")}},
    {"rxvt Alt+F1", "\x1b\x1b[11~", {K("Alt+F1")}},
    {"Alt with application Up", "\x1b\x1bOA", {K("Alt+Up")}},
    // The Linux console.
    {"Linux F1-F5", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
     {K("F1"), K("F2"), K("F3"), K("F4"), K("F5")}},
    // Alt as an Esc in front.
    {"Alt+a", "\x1b" "a", {K("Alt+A")}},
    {"Alt+Shift+a", "\x1b" "A", {K("Alt+A")}},
    {"Alt+z", "\x1bz", {K("Alt+Z")}},
    {"Alt+1 Alt+0", "\x1b" "1\x1b" "0", {K("Alt+1"), K("Alt+0")}},
    {"Alt+- Alt+=", "\x1b-\x1b=", {K("Alt+-"), K("Alt+=")}},
    {"Alt+shifted digit", "\x1b!", {K("Alt+1")}},
    {"Alt+punctuation", "\x1b;\x1b/", {K("Alt+;"), K("Alt+/")}},
    {"Alt+Backspace", "\x1b\x7f", {K("Alt+Backspace")}},
    {"Alt+Enter", "\x1b\r", {K("Alt+Enter")}},
    {"Alt+Tab", "\x1b\t", {K("Alt+Tab")}},
    {"Ctrl+Alt+a", "\x1b\x01", {K("Alt+A")}},
    {"Alt+blank", "\x1b ", {P(0x20, 0x39)}},
    {"Alt+Esc", "\x1b\x1b", {K("Alt+Esc")}},
    {"Alt+[ after the pause", "\x1b[", {K("Alt+[")}},
    {"Alt+O after the pause", "\x1bO", {K("Alt+O")}},
    {"Alt with a character beyond ASCII", "\x1b\xc3\xa9x", {K("x")}},
    // Control bytes.
    {"DEL is Backspace", "\x7f", {K("Backspace")}},
    {"BS is Ctrl+H", "\x08", {K("Ctrl+H")}},
    {"CR is Enter", "\r", {K("Enter")}},
    {"LF is the keypad's Enter", "\n", {K("Keypad Enter")}},
    {"HT is Tab", "\t", {K("Tab")}},
    {"ETX is Ctrl+C", "\x03", {K("Ctrl+C")}},
    {"NUL is Ctrl+2", std::string(1, '\0'), {K("Ctrl+2")}},
    {"Ctrl+A Ctrl+Z", "\x01\x1a", {K("Ctrl+A"), K("Ctrl+Z")}},
    {"Ctrl+\\ Ctrl+] Ctrl+6 Ctrl+-", "\x1c\x1d\x1e\x1f",
     {K("Ctrl+\\"), K("Ctrl+]"), K("Ctrl+6"), K("Ctrl+-")}},
    {"lone Esc after the pause", "\x1b", {K("Esc")}},
    // Printable characters with the scan code of their US key.
    {"letters and digits", "aZ5", {K("a"), K("Z"), K("5")}},
    {"shifted punctuation", "!_~", {P('!', 0x02), P('_', 0x0C), P('~', 0x29)}},
    {"blank", " ", {K(" ")}},
    // UTF-8: the PC character set's byte, no scan code.
    {"e acute", "\xc3\xa9", {P(0x82, 0)}},
    {"a grave", "\xc3\xa0", {P(133, 0)}},
    {"xterm's Alt+a as a-acute", "\xc3\xa1", {P(0xA0, 0)}},
    {"box corner", "\xe2\x95\x94", {P(0xC9, 0)}},
    {"house glyph", "\xe2\x8c\x82", {P(0x7F, 0)}},
    {"alpha, identical-to, superscript two ignored",
     "\xce\xb1\xe2\x89\xa1\xc2\xb2" "b", {K("b")}},
    {"no PC glyph: euro ignored", "\xe2\x82\xac" "b", {K("b")}},
    {"glyph of a control code ignored", "\xe2\x99\xaa" "b", {K("b")}},
    {"smiley as Ctrl+A", "\xe2\x98\xba", {K("Ctrl+A")}},
    {"both right triangles as Ctrl+P", "\xe2\x96\xba\xe2\x96\xb6",
     {K("Ctrl+P"), K("Ctrl+P")}},
    {"both left triangles as Ctrl+Q", "\xe2\x97\x84\xe2\x97\x80",
     {K("Ctrl+Q"), K("Ctrl+Q")}},
    {"arrows as Ctrl+X Ctrl+Y Ctrl+Z", "\xe2\x86\x91\xe2\x86\x93\xe2\x86\x92",
     {K("Ctrl+X"), K("Ctrl+Y"), K("Ctrl+Z")}},
    {"left arrow is no Esc", "\xe2\x86\x90" "b", {K("b")}},
    {"heart is no break key", "\xe2\x99\xa5" "b", {K("b")}},
    {"pasted smiley as Ctrl+A", "\x1b[200~\xe2\x98\xba\x1b[201~", {K("Ctrl+A")}},
    {"C1 code point ignored", "\xc2\x81" "b", {K("b")}},
    {"stray continuation byte", "\xa9" "b", {K("b")}},
    {"lead byte cut short", "\xc3" "b", {K("b")}},
    {"overlong form", "\xc0\xaf" "b", {K("b")}},
    {"surrogate", "\xed\xa0\x80" "b", {K("b")}},
    {"past U+10FFFF", "\xf4\x90\x80\x80" "b", {K("b")}},
    {"four-byte character ignored", "\xf0\x9f\x98\x80" "b", {K("b")}},
    {"Latin-1 e acute", "\xe9", {P(0x82, 0)}, false, TextEncoding::Latin1},
    {"Latin-1 C1 byte ignored", "\x9b" "b", {K("b")}, false, TextEncoding::Latin1},
    // Bracketed paste: text only.
    {"paste of two lines", "\x1b[200~ab\r\ncd\x1b[201~", {K("a"), K("b"), K("c"), K("d")}},
    {"paste of a choice and its line end", "\x1b[200~7\n\x1b[201~\r",
     {K("7"), K("Enter")}},
    {"paste presses no key", "\x1b[200~\x03\x1b\x7f\x08\x1b[A\x1b[201~x",
     {K("["), K("A"), K("x")}},
    {"paste tab as a blank", "\x1b[200~\t\x1b[201~", {K(" ")}},
    {"paste of UTF-8", "\x1b[200~\xc3\xa9\x1b[201~", {P(0x82, 0)}},
    {"paste end alone", "\x1b[201~x", {K("x")}},
    // Sequences the program does not know are swallowed whole.
    {"unknown tilde key", "\x1b[99~x", {K("x")}},
    {"too many parameters", "\x1b[1;2;3;4;5Ax", {K("x")}},
    {"SGR mouse report", "\x1b[<0;12;5Mx", {K("x")}},
    {"focus event", "\x1b[Ix", {K("x")}},
    {"mode report", "\x1b[?2004;2$yx", {K("x")}},
    {"unknown SS3", "\x1bOXx", {K("x")}},
    {"cursor report with no query out", "\x1b[12;34Rx", {K("x")}},
    {"sequence cut short by another", "\x1b[1;5\x1b[A", {K("Up")}},
    {"sequence cut short at the end", "\x1b[1;5", {}},
    {"sequence cut short by a control", "\x1b[2\rx", {K("Enter"), K("x")}},
    {"endless parameters", "\x1b[" + std::string(100, '1') + "Ax", {K("x")}},
    // Answers to the keyboard's cursor query.
    {"cursor report", "\x1b[1;2R", {CPR(1, 2)}, true},
    {"cursor report far down", "\x1b[24;80R", {CPR(24, 80)}, true},
    {"extended cursor report", "\x1b[?3;4R", {CPR(3, 4)}, true},
    {"device attributes xterm", "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", {DA}},
    {"device attributes with keys around", "a\x1b[5;7R\x1b[?1;2cb",
     {K("a"), CPR(5, 7), DA, K("b")}, true},
    {"Esc just before the answer", "\x1b\x1b[5;7R", {K("Esc"), CPR(5, 7)}, true},
  };
}
// clang-format on

class KeyDecoderRows : public testing::TestWithParam<Row> {};

// With the whole row in one read, next must find each boundary between keys by itself.
TEST_P(KeyDecoderRows, DecodesInOneRead) {
  EXPECT_EQ(decode(GetParam(), {GetParam().bytes}), GetParam().expected);
}

// The cuts fall between an Esc and its sequence, inside parameters, inside paste markers and
// inside UTF-8 characters. The part before the cut must be held, not decided early. A row of one
// byte has no cut and compares nothing here.
TEST_P(KeyDecoderRows, DecodesSplitAcrossTwoReadsAnywhere) {
  const std::string& bytes = GetParam().bytes;
  for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
    EXPECT_EQ(decode(GetParam(), {bytes.substr(0, cut), bytes.substr(cut)}),
              GetParam().expected)
        << "split after byte " << cut;
  }
}

TEST_P(KeyDecoderRows, DecodesOneByteAReadQuickly) {
  std::vector<std::string> reads;
  // The count-and-character constructor keeps a NUL byte as a string of length one, which the
  // Ctrl+2 row needs.
  for (char b : GetParam().bytes) reads.emplace_back(1, b);
  EXPECT_EQ(decode(GetParam(), reads), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Sequences, KeyDecoderRows, testing::ValuesIn(rows()),
                         [](const testing::TestParamInfo<Row>& info) {
                           // GoogleTest wants unique names of letters, digits and underscores.
                           // "Alt+[ after the pause" becomes "Alt___after_the_pause_" and its
                           // index, which keeps labels apart that differ only in punctuation.
                           std::string name;
                           for (char c : info.param.label)
                             name += std::isalnum(static_cast<unsigned char>(c))
                                         ? c
                                         : '_';
                           return name + "_" + std::to_string(info.index);
                         });

// --- the pause after Esc ---------------------------------------------------

Decoded feedAndNext(KeyDecoder& decoder, std::string_view bytes,
                    std::int64_t now) {
  // Returns only the first thing decoded. Whatever follows in the same bytes stays in the decoder
  // until the test calls next again.
  decoder.feed(bytes, now);
  return decoder.next();
}

TEST(KeyDecoderPause, LoneEscWaitsForThePauseThenIsEsc) {
  KeyDecoder decoder;
  EXPECT_EQ(feedAndNext(decoder, "\x1b", 100).kind, DecodedKind::NeedMore);
  EXPECT_EQ(decoder.settleDue(), 100 + kPause);
  // The due time itself counts as run out: a millisecond before it the Esc is still undecided, at
  // it the Esc is a key.
  EXPECT_EQ(decoder.settle(100 + kPause - 1).kind, DecodedKind::NeedMore);
  const Decoded d = decoder.settle(100 + kPause);
  EXPECT_EQ(d.kind, DecodedKind::Key);
  EXPECT_EQ(d.key, key("Esc"));
  EXPECT_FALSE(decoder.holdsBytes());
  // With nothing held there is no time to wait for, so a caller can block until the next byte.
  EXPECT_EQ(decoder.settleDue(), std::nullopt);
}

TEST(KeyDecoderPause, PauseCountsFromTheLastByte) {
  KeyDecoder decoder;
  feedAndNext(decoder, "\x1b", 100);
  EXPECT_EQ(feedAndNext(decoder, "[1;", 120).kind, DecodedKind::NeedMore);
  // The pause after the Esc at 100 would be over now, but the bytes at 120 started it again, so
  // the sequence stays open until 120 + kPause.
  EXPECT_EQ(decoder.settle(100 + kPause).kind, DecodedKind::NeedMore);
  const Decoded d = feedAndNext(decoder, "5D", 140);
  EXPECT_EQ(d.key, key("Ctrl+Left"));
}

TEST(KeyDecoderPause, EscThenTheRestOfASequenceAfterThePauseIsEscAndText) {
  KeyDecoder decoder;
  feedAndNext(decoder, "\x1b", 100);
  EXPECT_EQ(decoder.settle(100 + kPause).key, key("Esc"));
  // The Esc has already been given out as a key and cannot be taken back, so the late bytes are
  // ordinary text and not Up.
  EXPECT_EQ(feedAndNext(decoder, "[A", 200).key, key("["));
  EXPECT_EQ(decoder.next().key, key("A"));
}

TEST(KeyDecoderPause, TwoEscsEachAfterThePauseAreTwoEscs) {
  KeyDecoder decoder;
  for (std::int64_t at : {100, 200}) {
    feedAndNext(decoder, "\x1b", at);
    // Settling between the two is what keeps them apart: the same two bytes without a pause are
    // Alt+Esc.
    EXPECT_EQ(decoder.settle(at + kPause).key, key("Esc"));
  }
}

TEST(KeyDecoderPause, PasteWaitsForItsEndWithoutAPause) {
  KeyDecoder decoder;
  // The opening marker is a result of its own, NotAKey. The "\x1b[20" at the end may be the start
  // of the closing marker, so it is held after the a.
  EXPECT_EQ(feedAndNext(decoder, "\x1b[200~a\x1b[20", 100).kind,
            DecodedKind::NotAKey);
  EXPECT_EQ(decoder.next().key, key("a"));
  EXPECT_EQ(decoder.next().kind, DecodedKind::NeedMore);
  // No due time is given inside a paste, and a settle long afterwards changes nothing. Were the
  // pause to apply, the held part of the closing marker would be broken up and the paste would not
  // end.
  EXPECT_EQ(decoder.settleDue(), std::nullopt);
  EXPECT_EQ(decoder.settle(100000).kind, DecodedKind::NeedMore);
  // These bytes complete the marker begun in the earlier read. The carriage return after it lies
  // outside the paste and is Enter again.
  EXPECT_EQ(feedAndNext(decoder, "1~\r", 100001).kind, DecodedKind::NotAKey);
  EXPECT_EQ(decoder.next().key, key("Enter"));
}

// --- a character split across reads ----------------------------------------

const std::string kSmiley = "\xe2\x98\xba";  // U+263A, the PC's code 1

TEST(KeyDecoderCharacterPause, SplitCharacterWaitsPastTheEscPause) {
  // Cuts the three bytes as E2 | 98 BA and as E2 98 | BA.
  for (std::size_t cut : {1u, 2u}) {
    KeyDecoder decoder;
    EXPECT_EQ(feedAndNext(decoder, kSmiley.substr(0, cut), 100).kind,
              DecodedKind::NeedMore);
    EXPECT_EQ(decoder.settleDue(),
              100 + KeyDecoder::kCharacterPauseMilliseconds);
    // Ten Esc pauses have gone by and the character is still held, which requires
    // kCharacterPauseMilliseconds to be more than ten times kPause.
    EXPECT_EQ(decoder.settle(100 + 10 * kPause).kind, DecodedKind::NeedMore)
        << "cut after " << cut;
    const Decoded d =
        feedAndNext(decoder, kSmiley.substr(cut), 100 + 20 * kPause);
    EXPECT_EQ(d.kind, DecodedKind::Key) << "cut after " << cut;
    EXPECT_EQ(d.key, key("Ctrl+A")) << "cut after " << cut;
  }
}

TEST(KeyDecoderCharacterPause, ByteThatCannotContinueDropsTheCharacterAtOnce) {
  KeyDecoder decoder;
  feedAndNext(decoder, "\xe2\x98", 100);
  // The long pause is only for bytes that could still complete the character. A b cannot, so the
  // held part is dropped first, as NotAKey, and the b itself is kept for the next call.
  EXPECT_EQ(feedAndNext(decoder, "b", 110).kind, DecodedKind::NotAKey);
  EXPECT_EQ(decoder.next().key, key("b"));
  feedAndNext(decoder, "\xc3", 120);
  // An Esc ends the unfinished character in the same way and is then held itself, as the start of
  // a possible sequence.
  EXPECT_EQ(feedAndNext(decoder, "\x1b", 130).kind, DecodedKind::NotAKey);
  EXPECT_EQ(decoder.settleDue(), 130 + kPause);  // the Esc's own short pause
  EXPECT_EQ(decoder.settle(130 + kPause).key, key("Esc"));
}

TEST(KeyDecoderCharacterPause,
     CharacterNeverFinishedIsDroppedAfterTheLongPause) {
  KeyDecoder decoder;
  const std::int64_t due = 100 + KeyDecoder::kCharacterPauseMilliseconds;
  // Two of the four bytes of U+1F600.
  feedAndNext(decoder, "\xf0\x9f", 100);
  EXPECT_EQ(decoder.settle(due - 1).kind, DecodedKind::NeedMore);
  // At the due time the unfinished character is dropped as NotAKey, not turned into a key, and
  // nothing stays held.
  EXPECT_EQ(decoder.settle(due).kind, DecodedKind::NotAKey);
  EXPECT_FALSE(decoder.holdsBytes());
  EXPECT_EQ(feedAndNext(decoder,
                        "\x98\x80"
                        "b",
                        due + 1)
                .kind,
            DecodedKind::NotAKey);  // the rest, come too late, is no key
}

// The pause itself, told in times and not measured: a sequence whose bytes
// come 10 ms apart is still one key, a lone Esc is Esc within 30 ms, below
// the repeat of a held key.
TEST(KeyDecoderPause, PauseJoinsBytesTenMillisecondsApartAndEndsBeforeThirty) {
  KeyDecoder decoder;
  feedAndNext(decoder, "\x1b", 100);
  // This and the settle at 120 both come 10 ms after the last byte and must still wait, so the
  // pause has to be longer than 10 ms.
  EXPECT_EQ(decoder.settle(110).kind, DecodedKind::NeedMore);
  EXPECT_EQ(feedAndNext(decoder, "[1;", 110).kind, DecodedKind::NeedMore);
  EXPECT_EQ(decoder.settle(120).kind, DecodedKind::NeedMore);
  EXPECT_EQ(feedAndNext(decoder, "5D", 120).key, key("Ctrl+Left"));
  feedAndNext(decoder, "\x1b", 200);
  // The Esc came at 200, so this holds only if the pause is at most 30 ms.
  EXPECT_EQ(decoder.settle(230).key, key("Esc"));
}

TEST(KeyDecoderReset, ForgetsHeldBytesAndAPasteUnderWay) {
  KeyDecoder decoder;
  // Only the opening marker has been taken out by now; the a and the b are still held when the
  // reset comes.
  feedAndNext(decoder, "\x1b[200~ab", 100);
  decoder.reset();
  EXPECT_FALSE(decoder.holdsBytes());
  // A line end inside a paste gives no key, so getting Enter here shows that the paste itself was
  // forgotten along with its bytes.
  EXPECT_EQ(feedAndNext(decoder, "\r", 101).key, key("Enter"));
}

TEST(KeyDecoderQuery, CursorReportIsAKeyOnceTheQueryIsOver) {
  KeyDecoder decoder;
  decoder.expectCursorReport(true);
  // The report is decoded inside this call, while the flag is still set. The same bytes after the
  // flag is cleared are a key.
  EXPECT_EQ(feedAndNext(decoder, "\x1b[1;2R", 100).kind,
            DecodedKind::CursorReport);
  decoder.expectCursorReport(false);
  EXPECT_EQ(feedAndNext(decoder, "\x1b[1;2R", 101).key, key("Shift+F3"));
}

// --- any bytes at all
// ---------------------------------------------------------

// Bytes drawn mostly from what sequences are made of, so that random runs
// open, cut short and nest sequences, pastes and UTF-8 characters.
std::string randomBytes(std::mt19937& random, std::size_t length) {
  // Characters that are repeated here are drawn more often: Esc and [ stand three times each, so
  // that many sequences get started. The digits and the tilde allow paste markers to form.
  static const std::string alphabet =
      "\x1b\x1b\x1b[[[OO012;;5~~$^@ARDPcau\r\n\x7f\x03\xc3\xa9\xe2\x95\x94"
      "\xf0\x9f\x80?<";
  std::string bytes;
  for (std::size_t i = 0; i < length; ++i) {
    // About one byte in eight may have any value, which brings in bytes that no sequence uses and
    // broken UTF-8.
    if (random() % 8 == 0)
      bytes += static_cast<char>(random() % 256);
    else
      bytes += alphabet[random() % alphabet.size()];
  }
  return bytes;
}

TEST(KeyDecoderAnyBytes, HowTheBytesAreSplitIntoReadsNeverMatters) {
  // The seed is fixed and the generator's output is set by the C++ standard, so a failing run
  // fails again with the same bytes.
  std::mt19937 random(20240601);
  for (int run = 0; run < 2000; ++run) {
    const Row row{"random", randomBytes(random, 1 + random() % 40), {}};
    // The result of a single read serves as the expected value, so the row's own expected list
    // stays empty.
    const Events whole = decode(row, {row.bytes});
    std::vector<std::string> reads;
    for (std::size_t at = 0; at < row.bytes.size();) {
      const std::size_t n = 1 + random() % 6;
      // Between 1 and 6 bytes a read; substr shortens the last one. With 8 bytes left over two
      // reads of 6 and 5, the second holds 2 bytes and the loop ends at 11.
      reads.push_back(row.bytes.substr(at, n));
      at += n;
    }
    // ASSERT stops at the first difference, and PrintToString shows the control bytes as escapes
    // so that the run can be copied into a row.
    ASSERT_EQ(decode(row, reads), whole) << testing::PrintToString(row.bytes);
  }
}

TEST(KeyDecoderAnyBytes, EveryKeyAfterTheNoiseStillDecodes) {
  std::mt19937 random(7);
  for (int run = 0; run < 2000; ++run) {
    // Noise that leaves no paste open, then a pause, then a plain key.
    std::string noise = randomBytes(random, 1 + random() % 40) + "\x1b[201~";
    KeyDecoder decoder;
    Events events;
    // The paste end added to the noise closes a paste that the random bytes may have opened.
    // Without it the decoder could rightly treat the key below as pasted text.
    decoder.feed(noise, 0);
    drain(decoder, events);
    // Lets the pause run out, so that nothing held from the noise can join the next bytes: an Esc
    // left over would turn the key below into an Alt key.
    settleAll(decoder, 0, events);
    decoder.feed("\x1b[1;5D", 1000);
    // The first result must already be the key, so any leftover of the noise, even a NotAKey,
    // fails the run.
    const Decoded d = decoder.next();
    ASSERT_EQ(d.kind, DecodedKind::Key) << testing::PrintToString(noise);
    ASSERT_EQ(d.key, key("Ctrl+Left")) << testing::PrintToString(noise);
  }
}

}  // namespace
