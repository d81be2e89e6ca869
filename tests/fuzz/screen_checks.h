// Checks on what the fake platform was left with, shared by the targets
// that run the services.
#pragma once

#include <algorithm>
#include <string_view>

#include "fuzz_input.h"
#include "support/fake_platform.h"

// The cursor the display shows lies on the screen.
inline void checkShownCursor(const FakePlatform& platform) {
  FUZZ_CHECK(platform.cursorAt.row >= 1 &&
             platform.cursorAt.row <= platform.size.height);
  FUZZ_CHECK(platform.cursorAt.column >= 1 &&
             platform.cursorAt.column <= platform.size.width);
}

// The cursor the end showed, unless the fake's own answer to a position
// query (which may be one column past the last) came after it.
inline void checkEndCursor(const FakePlatform& platform) {
  const auto last = [&](std::string_view event) {
    const auto found =
        std::find(platform.events.rbegin(), platform.events.rend(), event);
    return platform.events.rend() - found;
  };
  const auto restored = last("restoreScreen");
  if (restored > 0 && restored > last("readCursorPosition"))
    checkShownCursor(platform);
}

// The grid is still the size of the screen.
inline void checkGrid(const FakePlatform& platform) {
  FUZZ_CHECK(
      platform.cells.size() ==
      static_cast<std::size_t>(platform.size.width * platform.size.height));
}
