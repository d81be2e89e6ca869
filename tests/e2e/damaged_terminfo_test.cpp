// The built program (which links its own static ncurses) on a TERM whose
// compiled entry is damaged, wherever the user's environment puts it: the
// menu as for an unknown terminal and a one-line note on standard error,
// never a crash before the terminal is touched, never a wait on a FIFO.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "e2e/program_session.h"
#include "support/pty_session.h"
#include "support/terminfo_entries.h"

namespace {

using namespace e2e;
using namespace terminfo_entries;

struct Place {
  const char* variable;  // TERMINFO, TERMINFO_DIRS or HOME
  std::string sub;       // the folder under the scratch one it names
  std::string entryFolder;
};

TEST(DamagedTerminfoEntry, IsAnUnknownTerminalWithANoteWhereverItLies) {
  const std::string sound = CompiledEntry();
  ASSERT_FALSE(sound.empty());
  std::string damaged = sound;
  // The reproduction: one extended name at 4100h in a 49-byte table.
  SetShort(damaged, Layout(sound).extendedNameOffsetsAt + 2, 0x4100);
  const Place places[] = {
      {"TERMINFO", "ti", "ti"},
      {"TERMINFO_DIRS", "dirs", "dirs"},
      {"HOME", "home", "home/.terminfo"},
  };
  for (const Place& place : places) {
    SCOPED_TRACE(place.variable);
    Folder folder;
    const std::string entries = folder.holdEntry(place.entryFolder, damaged);
    TempFile errors;
    PtyOptions options;
    options.environment = {{"TERM", kName},
                           {"LANG", "C.UTF-8"},
                           {"COLORTERM", std::nullopt},
                           {"TERMINFO", std::nullopt},
                           {"TERMINFO_DIRS", std::nullopt},
                           {place.variable, folder.path() + "/" + place.sub}};
    options.standardError = errors.path();
    PtySession pty(options);
    pty.start(TDWARDEN_PATH);
    ASSERT_TRUE(WaitForMenu(pty))
        << ScreenText(pty.screen())
        << Describe(pty.waitForExit(std::chrono::milliseconds(0)));
    EXPECT_EQ(errors.text(),
              "tdwarden: TERM=tdwx is taken as an unknown terminal: its "
              "entry " +
                  entries +
                  "/t/tdwx is damaged (an extended capability's name lies "
                  "outside its table)\n");
    pty.send("8\r");
    const ExitStatus status = pty.waitForExit();
    EXPECT_TRUE(status.exited && status.code == 0) << Describe(status);
    EXPECT_EQ(pty.screen().rowText(5), kFarewellTitle);
  }
}

// The library would open it and wait for a writer that never comes.
TEST(DamagedTerminfoEntry, AFifoInItsPlaceKeepsNothingWaiting) {
  Folder folder;
  const std::string entries = folder.holdEntry("ti", "");
  const std::string fifo = entries + "/t/" + kName;
  unlink(fifo.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  TempFile errors;
  PtyOptions options;
  options.environment = {{"TERM", kName}, {"TERMINFO", entries}};
  options.standardError = errors.path();
  PtySession pty(options);
  pty.start(TDWARDEN_PATH);
  ASSERT_TRUE(WaitForMenu(pty)) << ScreenText(pty.screen());
  EXPECT_EQ(errors.text(),
            "tdwarden: TERM=tdwx is taken as an unknown terminal: its entry " +
                fifo + " is damaged (it is no regular file)\n");
  pty.send("8\r");
  EXPECT_TRUE(pty.waitForExit().exited);
}

}  // namespace
