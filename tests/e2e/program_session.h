// Small helpers for the end-to-end tests of the built program under a pty:
// the menu's texts (those of the golden screens), waits for the menu's
// prompt, the pty's settings, files for redirected handles.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

#include "support/golden_screens.h"
#include "support/pty_session.h"

namespace e2e {

using ::kFarewellAuthor;
using ::kFarewellCredit;
using ::kFarewellDocumentation;
using ::kFarewellTitle;
using ::kMenuCredit;
using ::kMenuLines;
using ::kMenuTitle;
using ::kPrompt;

// The last row with the function-key line on: 1 at column 1, 2 at column 9,
// ... 10 at columns 73 and 74, trailing blanks dropped.
inline std::string FunctionKeyLine() {
  std::string line;
  for (int key = 1; key <= 10; ++key) {
    std::string field = std::to_string(key);
    field.resize(8, ' ');
    line += field;
  }
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

inline const std::string kInterpreter =
    std::string(HELPERS_DIR) + "/test_interpreter";

inline bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
         a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Not the pty's defaults, so that settings "as found" cannot pass by chance.
inline termios UserSettings(termios t) {
  t.c_lflag &= ~ECHOCTL;
  t.c_cc[VERASE] = 0x08;
  return t;
}

inline std::string ScreenText(VtermScreen& screen) {
  std::string text;
  for (int row = 1; row <= screen.rows(); ++row)
    text += std::to_string(row) + "|" + screen.rowText(row) + "\n";
  return text;
}

// The menu is drawn and the reader waits behind "? " on row 18.
inline bool MenuWaiting(VtermScreen& screen) {
  return screen.rowText(18) == std::string(kPrompt) + "?" &&
         screen.cursorRow() == 18 && screen.cursorColumn() == 39 &&
         screen.cursorVisible();
}

inline bool WaitForMenu(PtySession& pty) {
  return pty.waitFor([&] { return MenuWaiting(pty.screen()); });
}

// The process sleeps in a wait for input (poll, select or a read), not in a
// pause and not running, as /proc tells it (Linux).
inline bool WaitingForInput(pid_t pid) {
  const std::string dir = "/proc/" + std::to_string(pid);
  // Read through a stream buffer, which turns the failed read of a process
  // that has just ended into an empty text (an istreambuf_iterator throws).
  std::ifstream statFile(dir + "/stat");
  std::ostringstream statText;
  statText << statFile.rdbuf();
  const std::string stat = statText.str();
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size()) return false;
  if (stat[close + 2] != 'S') return false;
  std::ifstream wchanFile(dir + "/wchan");
  std::string wchan;
  wchanFile >> wchan;
  for (const char* wait : {"poll", "select", "wait_woken", "read"})
    if (wchan.find(wait) != std::string::npos) return true;
  return false;
}

inline std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A file for a redirected handle, removed with the test.
class TempFile {
 public:
  explicit TempFile(std::string_view content = {}) {
    char name[] = "/tmp/tdwarden-e2e-XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) {
      if (!content.empty() && write(fd, content.data(), content.size()) !=
                                  static_cast<ssize_t>(content.size()))
        ADD_FAILURE() << "could not write " << name;
      close(fd);
    }
    path_ = name;
  }
  ~TempFile() { unlink(path_.c_str()); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const std::string& path() const { return path_; }
  std::string text() const { return FileText(path_); }

 private:
  std::string path_;
};

}  // namespace e2e
