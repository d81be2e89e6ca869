// The PC's 16 text colours on a terminal: their RGB values, their ANSI
// numbers, the nearest of xterm's 256, and the SGR parameters that give an
// attribute byte at each colour depth.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/posix/terminal_traits.h"

struct Rgb {
  std::uint8_t red = 0, green = 0, blue = 0;
  friend constexpr bool operator==(Rgb, Rgb) = default;
};

// The standard CGA/EGA/VGA text palette, by PC colour number 0-15.
Rgb PcColourRgb(int pcColour);

// The ANSI colour (0-7 normal, 8-15 bright) of a PC colour: PC orders
// blue-green-red by bits, ANSI red-green-blue.
int AnsiColour(int pcColour);

// The nearest colour of xterm's 6x6x6 cube and grey ramp (16-255) by
// Euclidean distance; 0-15 are left out, since terminals differ there.
int Nearest256(Rgb colour);

// The SGR parameters (between CSI and "m") that take the terminal from
// showing `from` (nullopt: unknown, so everything is set from a reset) to
// `to`. Empty when nothing changes. Bits 0-3 of the attribute are the
// foreground, 4-6 the background, 7 blinking. A terminal without `bold` or
// `blink` is sent neither.
std::string SgrParameters(std::optional<std::uint8_t> from, std::uint8_t to,
                          ColourDepth depth, bool bold = true,
                          bool blink = true);
