#include "platform/posix/terminal_colours.h"

#include <array>

namespace {

// The Linux console's default_red/grn/blu, in PC order; 6 is brown
// (#AA5500), not dark yellow.
constexpr std::array<Rgb, 16> kPcPalette = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

// The same table maps PC to ANSI and back (the Linux console's color_table).
constexpr std::array<int, 8> kPcToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

// xterm's 256-colour palette: 16-231 a cube of these levels, 232-255 greys.
constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

Rgb Colour256(int index) {
  if (index >= 232) {
    const auto grey = static_cast<std::uint8_t>(8 + 10 * (index - 232));
    return {grey, grey, grey};
  }
  const int cube = index - 16;
  return {static_cast<std::uint8_t>(kCubeLevels[cube / 36]),
          static_cast<std::uint8_t>(kCubeLevels[cube / 6 % 6]),
          static_cast<std::uint8_t>(kCubeLevels[cube % 6])};
}

int DistanceSquared(Rgb a, Rgb b) {
  const int red = a.red - b.red;
  const int green = a.green - b.green;
  const int blue = a.blue - b.blue;
  return red * red + green * green + blue * blue;
}

std::string RgbParameters(int selector, Rgb colour) {
  return std::to_string(selector) + ";2;" + std::to_string(colour.red) + ";" +
         std::to_string(colour.green) + ";" + std::to_string(colour.blue);
}

std::string ForegroundParameters(int pcColour, ColourDepth depth) {
  const int ansi = AnsiColour(pcColour);
  switch (depth) {
    case ColourDepth::Direct:
      return RgbParameters(38, PcColourRgb(pcColour));
    case ColourDepth::Palette256:
      return "38;5;" + std::to_string(Nearest256(PcColourRgb(pcColour)));
    case ColourDepth::Sixteen:
      return std::to_string(ansi < 8 ? 30 + ansi : 90 + ansi - 8);
    case ColourDepth::Eight:
      break;
    case ColourDepth::None:
      return "";
  }
  return std::to_string(30 + ansi % 8);  // brightness is the bold
}

std::string BackgroundParameters(int pcColour, ColourDepth depth) {
  switch (depth) {
    case ColourDepth::Direct:
      return RgbParameters(48, PcColourRgb(pcColour));
    case ColourDepth::Palette256:
      return "48;5;" + std::to_string(Nearest256(PcColourRgb(pcColour)));
    case ColourDepth::Sixteen:
    case ColourDepth::Eight:
      break;
    case ColourDepth::None:
      return "";
  }
  return std::to_string(40 + AnsiColour(pcColour));
}

// An attribute byte split into what SGR sets separately.
struct Rendition {
  bool bold = false;
  bool blink = false;
  std::string foreground, background;
};

Rendition RenditionOf(std::uint8_t attribute, ColourDepth depth, bool bold,
                      bool blink) {
  const int foreground = attribute & 0x0F;
  const bool brightAsBold =
      depth == ColourDepth::Eight || depth == ColourDepth::None;
  return {.bold = bold && brightAsBold && foreground >= 8,
          .blink = blink && (attribute & 0x80) != 0,
          .foreground = ForegroundParameters(foreground, depth),
          .background = BackgroundParameters((attribute >> 4) & 0x07, depth)};
}

void AddParameter(std::string& out, const std::string& parameter) {
  if (!out.empty()) out += ';';
  out += parameter;
}

}  // namespace

Rgb PcColourRgb(int pcColour) { return kPcPalette[pcColour & 0x0F]; }

int AnsiColour(int pcColour) {
  return kPcToAnsi[pcColour & 0x07] + (pcColour & 0x08);
}

int Nearest256(Rgb colour) {
  int best = 16;
  for (int index = 17; index < 256; ++index) {
    if (DistanceSquared(Colour256(index), colour) <
        DistanceSquared(Colour256(best), colour)) {
      best = index;
    }
  }
  return best;
}

std::string SgrParameters(std::optional<std::uint8_t> from, std::uint8_t to,
                          ColourDepth depth, bool bold, bool blink) {
  const Rendition next = RenditionOf(to, depth, bold, blink);
  // From a reset: bold and blink are off, the colours the terminal's own.
  Rendition now;
  if (from) now = RenditionOf(*from, depth, bold, blink);
  // A terminal without colours may have no way to end bold or blinking but
  // a reset (a VT100 knows neither 22 nor 25): what stays is set again.
  const bool endsOne = (now.bold && !next.bold) || (now.blink && !next.blink);
  std::string out;
  if (!from || (depth == ColourDepth::None && endsOne)) {
    now = Rendition{};
    out = "0";
  }
  if (next.bold != now.bold) AddParameter(out, next.bold ? "1" : "22");
  if (next.blink != now.blink) AddParameter(out, next.blink ? "5" : "25");
  if (next.foreground != now.foreground) AddParameter(out, next.foreground);
  if (next.background != now.background) AddParameter(out, next.background);
  return out;
}
