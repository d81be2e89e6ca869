// Compiled terminfo entries for tests: a small entry compiled by tic (with
// extended capabilities, so it has every part of the format), where its
// parts lie, and folders that hold an entry as the library looks for it
// (FOLDER/t/tdwx).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace terminfo_entries {

inline constexpr const char* kName = "tdwx";

// Its extended table is 49 bytes: two booleans and four strings.
inline constexpr std::string_view kSource =
    "tdwx|a terminal for the check,\n"
    "\tam, bce, xenl, colors#8, cols#80, lines#24,\n"
    "\tbold=\\E[1m, blink=\\E[5m, civis=\\E[?25l, cnorm=\\E[?25h,\n"
    "\tcup=\\E[%i%p1%d;%p2%dH, clear=\\E[H\\E[2J, sgr0=\\E[0m,\n"
    "\tTc, XT, Ss=\\E[%p1%d q, Se=\\E[2 q, BE=\\E[?2004h, XR=\\E[>0q,\n";

inline std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A folder that goes away with the test.
class Folder {
 public:
  Folder() {
    std::string pattern = ::testing::TempDir() + "tdwarden_terminfo_XXXXXX";
    path_ = mkdtemp(pattern.data());
  }
  ~Folder() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  const std::string& path() const { return path_; }

  // `bytes` as the entry `name` of the terminfo folder `sub` inside this
  // one; the terminfo folder's path.
  std::string holdEntry(const std::string& sub, std::string_view bytes,
                        const std::string& name = kName) const {
    const std::string folder = path_ + "/" + sub;
    const std::string letter = folder + "/" + name.substr(0, 1);
    std::system(("mkdir -p '" + letter + "'").c_str());
    std::ofstream(letter + "/" + name, std::ios::binary) << std::string(bytes);
    return folder;
  }

 private:
  std::string path_;
};

// The entry compiled from kSource by the system's tic.
inline std::string CompiledEntry() {
  Folder scratch;
  const std::string source = scratch.path() + "/tdwx.src";
  std::ofstream(source) << kSource;
  const std::string command =
      "tic -x -o '" + scratch.path() + "' '" + source + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) {
    ADD_FAILURE() << "tic could not compile the test entry";
    return {};
  }
  return FileBytes(scratch.path() + "/t/tdwx");
}

inline int ShortAt(std::string_view bytes, std::size_t at) {
  return static_cast<std::int16_t>(static_cast<unsigned char>(bytes[at]) |
                                   static_cast<unsigned char>(bytes[at + 1])
                                       << 8);
}

inline void SetShort(std::string& bytes, std::size_t at, int value) {
  bytes[at] = static_cast<char>(value & 0xff);
  bytes[at + 1] = static_cast<char>((value >> 8) & 0xff);
}

// Where the parts of a sound compiled entry lie.
struct Layout {
  std::size_t namesAt = 12, names = 0, stringOffsetsAt = 0, strings = 0,
              stringTable = 0, extendedAt = 0, extendedValueOffsetsAt = 0,
              extendedNameOffsetsAt = 0, extendedTableAt = 0;

  explicit Layout(std::string_view e) {
    const std::size_t numberSize = ShortAt(e, 0) == 0432 ? 2 : 4;
    names = ShortAt(e, 2);
    std::size_t at = 12 + names + ShortAt(e, 4);
    at += at % 2;
    at += ShortAt(e, 6) * numberSize;
    stringOffsetsAt = at;
    strings = ShortAt(e, 8);
    at += strings * 2;
    stringTable = at;
    at += ShortAt(e, 10);
    extendedAt = at + at % 2;
    at = extendedAt + 10 + ShortAt(e, extendedAt);
    at += at % 2;
    at += ShortAt(e, extendedAt + 2) * numberSize;
    extendedValueOffsetsAt = at;
    extendedNameOffsetsAt = at + 2 * ShortAt(e, extendedAt + 4);
    extendedTableAt = extendedNameOffsetsAt +
                      2 * (ShortAt(e, extendedAt) + ShortAt(e, extendedAt + 2) +
                           ShortAt(e, extendedAt + 4));
  }
};

}  // namespace terminfo_entries
