// Screens as text, for golden comparisons: the rows as characters, and a
// run-length map of the attribute bytes ("0E*17 8F*43 0E*20").
#pragma once

#include <string>

#include "support/fake_platform.h"

// One line per row, trailing blanks dropped. Bytes below 0x20 and from 0x7F
// up show as '~' so a golden stays printable ASCII.
std::string ScreenText(const FakePlatform& platform);

// One line per row: runs of equal attribute bytes as HH*count.
std::string AttributeMap(const FakePlatform& platform);
