#include "platform/posix/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace {

// The C library's own IBM437 converter, an independent source for the
// printable ASCII range and the upper half.
char32_t IconvIbm437(std::uint8_t byte) {
  // Naming the byte order keeps a byte order mark out of the output, which has room for one
  // character only.
  iconv_t cd = iconv_open("UTF-32LE", "IBM437");
  if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
  char in = static_cast<char>(byte);
  unsigned char out[4] = {};
  char* inPtr = &in;
  char* outPtr = reinterpret_cast<char*>(out);
  std::size_t inLeft = 1, outLeft = 4;
  iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  // Joins the bytes lowest first: 'A' comes out as 41 00 00 00 and gives 0x41.
  return out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24;
}

TEST(Cp437, PrintableAndUpperHalfAgreeWithTheCLibrary) {
  if (IconvIbm437(0x41) != U'A') GTEST_SKIP() << "no IBM437 converter";
  for (int byte = 0x20; byte < 256; ++byte) {
    if (byte == 0x7F) continue;  // a control code to the C library
    EXPECT_EQ(Cp437ToUnicode(byte), IconvIbm437(byte)) << std::hex << byte;
  }
}

TEST(Cp437, ControlBytesShowTheirPcSymbols) {
  struct Case {
    std::uint8_t byte;
    char32_t glyph;
  };
  const Case cases[] = {
      {0x00, U' '},      {0x01, U'\u263A'}, {0x07, U'\u2022'},
      {0x0A, U'\u25D9'}, {0x0D, U'\u266A'}, {0x10, U'\u25BA'},
      {0x1B, U'\u2190'}, {0x1C, U'\u221F'}, {0x1F, U'\u25BC'},
      {0x7F, U'\u2302'}, {0xFF, U'\u00A0'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp437ToUnicode(c.byte), c.glyph) << std::hex << int{c.byte};
  }
}

TEST(Cp437, EveryByteHasAPrintableGlyphAndStandIn) {
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t glyph = Cp437ToUnicode(byte);
    EXPECT_GE(glyph, 0x20u) << byte;
    EXPECT_FALSE(glyph >= 0x7F && glyph < 0xA0) << byte;
    const char standIn = Cp437StandIn(byte);
    EXPECT_GE(standIn, 0x20) << byte;
    EXPECT_LE(standIn, 0x7E) << byte;
    if (byte >= 0x20 && byte < 0x7F) {
      EXPECT_EQ(standIn, byte);
    }
  }
  EXPECT_EQ(Cp437StandIn(0x00), ' ');
  EXPECT_EQ(Cp437StandIn(0xFF), ' ');
  EXPECT_EQ(Cp437StandIn(0xC4), '-');
  EXPECT_EQ(Cp437StandIn(0xB3), '|');
  EXPECT_EQ(Cp437StandIn(0x82), 'e');
}

TEST(Cp437, ReverseLookupFindsEveryGlyph) {
  // Starts at 1 because byte 0 shares the blank's glyph with 0x20, and the lookup answers 0x20 for
  // it.
  for (int byte = 1; byte < 256; ++byte) {
    EXPECT_EQ(Cp437FromUnicode(Cp437ToUnicode(byte)), byte) << byte;
  }
  EXPECT_EQ(Cp437FromUnicode(U' '), 0x20);
  EXPECT_EQ(Cp437FromUnicode(U'\r'), 0x0D);
  EXPECT_EQ(Cp437FromUnicode(0x7F), 0x7F);
  EXPECT_EQ(Cp437FromUnicode(U'\u03B2'), 0xE1);
  // Byte 0x10 shows U+25BA, yet this near twin finds it too.
  EXPECT_EQ(Cp437FromUnicode(U'\u25B6'), 0x10);
  EXPECT_EQ(Cp437FromUnicode(U'\u20AC'), -1);  // euro sign
  EXPECT_EQ(Cp437FromUnicode(0x80), -1);       // a C1 control
  EXPECT_EQ(Cp437FromUnicode(0x1F600), -1);
}

}  // namespace
