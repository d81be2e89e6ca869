/*
 * Rewrites any bytes as text that a terminal shows and does not act on. Visible goes through the
 * text from the front, and PrintableCharacter decides whether a byte from 0x80 up starts a
 * character that may pass whole. What may not is written as hex.
 */
#include "comspec/visible_text.h"

namespace comspec {

namespace {

constexpr char kHex[] = "0123456789abcdef";

void AppendHex(std::string& out, unsigned char byte) {
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 15];
}

// The length of the well-formed UTF-8 character at the start of `text` that
// is not a C1 control, or 0.
std::size_t PrintableCharacter(std::string_view text) {
  const auto byte = [&](std::size_t i) {
    return static_cast<unsigned char>(text[i]);
  };
  // Needs a text that is not empty, which the loop in Visible ensures.
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  char32_t code = 0;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
    code = lead & 0x1f;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    code = lead & 0x0f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xc0) != 0x80) return 0;
    // Each further byte adds six bits: e2 82 ac goes 0x2, 0x82, 0x20ac.
    code = (code << 6) | (byte(i) & 0x3f);
  }
  // Indexed by length, so the first two are never used.
  const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < least[length] || code > 0x10ffff) return 0;  // overlong, too big
  if (code >= 0xd800 && code <= 0xdfff) return 0;         // a surrogate
  if (code < 0xa0) return 0;                              // C1 controls
  return length;
}

}  // namespace

std::string Visible(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const auto c = static_cast<unsigned char>(text.front());
    if (c < 0x20 || c == 0x7f) {
      out += '^';
      // Flipping 0x40 turns 0x1b into "[" and 0x7f into "?".
      out += static_cast<char>(c ^ 0x40);
      text.remove_prefix(1);
    } else if (c < 0x80) {
      out += static_cast<char>(c);
      text.remove_prefix(1);
    } else if (const std::size_t length = PrintableCharacter(text)) {
      out.append(text.substr(0, length));
      text.remove_prefix(length);
    } else {
      AppendHex(out, c);
      // Drops one byte only, so a good character after a broken one is kept.
      text.remove_prefix(1);
    }
  }
  return out;
}

}  // namespace comspec
