// A copy of the PC's text screen as the DOS helpers write it: the 4,000
// bytes of text memory, then the cursor as the BIOS reports it (row and
// column from 0, first and last scan line). The cells land in a
// FakePlatform's grid, so ScreenText and AttributeMap read them as they read
// the core's own screens.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/fake_platform.h"

namespace dos_runs {

struct ScreenCopy {
  FakePlatform screen;
  ScreenPosition cursor;  // from 1, as the program counts
  int firstScanLine = 0;
  int lastScanLine = 0;
  bool cursorHidden() const { return (firstScanLine & 0x20) != 0; }
  std::string rowText(int row) const;  // trailing blanks dropped
};

// Every copy in the file, in order; none when the file is missing.
std::vector<ScreenCopy> ReadScreenCopies(const std::filesystem::path& file);

// The file's bytes; empty when it is missing.
std::string ReadBytes(const std::filesystem::path& file);

}  // namespace dos_runs
