#include "platform/dos/display_mode.h"

namespace {

constexpr std::uint8_t kMonochromeMode = 7;
constexpr std::uint8_t kColour40Mode = 1;
constexpr std::uint8_t kColour80Mode = 3;

bool isTextMode(std::uint8_t mode) {
  return mode <= kColour80Mode || mode == kMonochromeMode;
}

}  // namespace

// 40 columns when the screen has 40, else 80; the monochrome mode always
// has 80. A text mode is kept as found, unless its height is none the
// display can give (25, 43 or 50 rows), when it is set again at 25 rows; a
// graphics mode gives way to the text mode of its width.
DisplayTaken TakeDisplay(const DisplayFound& found) {
  DisplayTaken taken;
  const bool text = isTextMode(found.mode);
  taken.monochrome =
      found.mode == kMonochromeMode || (!text && found.monochromeDisplay);
  taken.size.width =
      (found.columns == 40 && found.mode != kMonochromeMode) ? 40 : 80;
  // A CGA or MDA keeps no row count: its 0 stands for 25 rows.
  const int rows = found.rowsLessOne == 0 ? 25 : found.rowsLessOne + 1;
  const bool heightKept = rows == 25 || rows == 43 || rows == 50;
  taken.size.height = heightKept ? rows : 25;
  if (text)
    taken.mode = found.mode;
  else if (taken.monochrome)
    taken.mode = kMonochromeMode;
  else
    taken.mode = taken.size.width == 40 ? kColour40Mode : kColour80Mode;
  taken.mustSetMode = !text || !heightKept;
  return taken;
}
