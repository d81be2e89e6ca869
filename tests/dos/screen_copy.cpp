/*
 * Decodes screen dumps: the file is read whole, then cut into records of 4,004 bytes, 4,000 for
 * the cells and 4 for the cursor.
 */
#include "dos/screen_copy.h"

#include <fstream>
#include <iterator>

namespace dos_runs {

namespace {
constexpr std::size_t kCells = 80 * 25;
constexpr std::size_t kCopySize = kCells * 2 + 4;
}  // namespace

std::string ScreenCopy::rowText(int row) const {
  std::string text = screen.rowText(row);
  // On an all-blank row the search gives npos, and npos + 1 wraps to 0, so the whole row is
  // erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<ScreenCopy> ReadScreenCopies(const std::filesystem::path& file) {
  const std::string bytes = ReadBytes(file);
  std::vector<ScreenCopy> copies;
  // A tail shorter than a record is dropped: 8,010 bytes give two copies, with 2 bytes left over.
  for (std::size_t at = 0; at + kCopySize <= bytes.size(); at += kCopySize) {
    ScreenCopy& copy = copies.emplace_back();
    auto byte = [&](std::size_t i) {
      return static_cast<std::uint8_t>(bytes[at + i]);
    };
    for (std::size_t cell = 0; cell < kCells; ++cell)
      copy.screen.cells[cell] = {byte(2 * cell), byte(2 * cell + 1)};
    copy.cursor = {byte(2 * kCells) + 1, byte(2 * kCells + 1) + 1};
    copy.firstScanLine = byte(2 * kCells + 2);
    copy.lastScanLine = byte(2 * kCells + 3);
  }
  return copies;
}

}  // namespace dos_runs
