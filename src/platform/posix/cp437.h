// The PC's character set (code page 437) as a Unix terminal shows it.
//
// Every one of the 256 bytes is a glyph on the PC's text screen, the control
// bytes and DEL included, so each has a printable form here: a Unicode code
// point for a UTF-8 terminal, and a printable ASCII stand-in for a terminal
// whose locale is not UTF-8.
#pragma once

#include <cstdint>
#include <string>

// The code point the PC shows for `character`. 0x00 shows as a blank (U+0020)
// and 0xFF as a no-break space (U+00A0).
char32_t Cp437ToUnicode(std::uint8_t character);

// A printable ASCII byte (0x20-0x7E) that looks most like `character`:
// the byte itself for 0x20-0x7E, a blank for 0x00 and 0xFF, an unaccented
// letter for an accented one, '+', '-', '|', '=' for the box lines.
char Cp437StandIn(std::uint8_t character);

// The byte whose glyph is `codePoint`, or -1 when code page 437 has none.
// U+0020 gives 0x20 (not 0x00). U+0000-U+001F and U+007F give the same byte,
// as control codes. A few code points that other tables use for the same
// glyphs are taken too: U+25B6/U+25C0 (0x10/0x11) and beta U+03B2 (0xE1).
int Cp437FromUnicode(char32_t codePoint);

// The bytes the PC shows as an empty cell: 0x20, 0x00 and 0xFF.
bool ShowsBlank(std::uint8_t character);

// Appends how a terminal is sent `character`: its glyph in UTF-8, or its
// stand-in where the locale is not UTF-8. Never a control byte.
void AppendCp437Glyph(std::string& out, std::uint8_t character, bool utf8);
