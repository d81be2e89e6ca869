// The check of compiled terminfo entries against their format, on entries
// tic compiled and on the same entries damaged, and the folders it looks
// in, as ncurses does.
#include "platform/posix/terminfo_check.h"

#include <curses.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/posix/terminal_traits.h"
#include "support/terminfo_entries.h"

namespace {

using namespace terminfo_entries;

const std::string kSystemEntry = "/lib/terminfo/x/xterm-256color";

void ForEachFileUnder(const std::string& folder,
                      const std::function<void(const std::string&)>& each) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = folder + "/" + name;
    struct stat found {};
    if (stat(path.c_str(), &found) != 0) continue;
    if (S_ISDIR(found.st_mode))
      ForEachFileUnder(path, each);
    else if (S_ISREG(found.st_mode))
      each(path);
  }
  closedir(dir);
}

TEST(TerminfoCheck, PassesEveryEntryTicWrites) {
  const std::string compiled = CompiledEntry();
  ASSERT_FALSE(compiled.empty());
  EXPECT_EQ(CompiledEntryDamage(compiled), "");
  int checked = 0;
  for (const char* folder :
       {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    ForEachFileUnder(folder, [&](const std::string& path) {
      if (path.ends_with("README")) return;
      ++checked;
      EXPECT_EQ(CompiledEntryDamage(FileBytes(path)), "") << path;
    });
  }
  EXPECT_GT(checked, 20) << "the system's entries (ncurses-base)";
}

struct Damage {
  const char* what;
  std::function<void(std::string&, const Layout&)> apply;
  std::string_view why;
};

// Each a short or a few bytes changed in the compiled entry, as a damaged
// disk or a careless edit leaves it.
TEST(TerminfoCheck, FindsEachKindOfDamage) {
  const std::string sound = CompiledEntry();
  ASSERT_FALSE(sound.empty());
  const Layout layout(sound);
  ASSERT_EQ(ShortAt(sound, layout.extendedAt + 8), 49) << "the table's size";
  constexpr std::string_view kName =
      "an extended capability's name lies outside its table";
  const std::vector<Damage> damages = {
      // The entry that killed the program: sizes that agree, one name at
      // 4100h in a 49-byte table.
      {"an extended name at 4100h",
       [](std::string& e, const Layout& l) {
         SetShort(e, l.extendedNameOffsetsAt + 2, 0x4100);
       },
       kName},
      {"an extended name a little past the table",
       [](std::string& e, const Layout& l) {
         SetShort(e, l.extendedNameOffsetsAt + 2, 40);
       },
       kName},
      {"an extended name that is absent",
       [](std::string& e, const Layout& l) {
         SetShort(e, l.extendedNameOffsetsAt, -1);
       },
       kName},
      {"an extended value past the table",
       [](std::string& e, const Layout& l) {
         SetShort(e, l.extendedValueOffsetsAt + 2, 0x7000);
       },
       "an extended capability's value lies outside its place"},
      {"an extended value inside another",
       [](std::string& e, const Layout& l) {
         SetShort(e, l.extendedValueOffsetsAt + 2, 1);
       },
       "an extended capability's value lies outside its place"},
      {"the extended table's last NUL gone",
       [](std::string& e, const Layout&) { e.back() = 'x'; }, kName},
      {"a count of extended items that disagrees",
       [](std::string& e, const Layout& l) {
         SetShort(e, l.extendedAt + 6, ShortAt(e, l.extendedAt + 6) + 1);
       },
       "its extended table's sizes disagree with its contents"},
      {"an extended table smaller than its contents",
       [](std::string& e, const Layout& l) {
         SetShort(e, l.extendedAt + 8, 40);
       },
       kName},
      {"a negative count of extended strings",
       [](std::string& e, const Layout& l) {
         SetShort(e, l.extendedAt + 4, -5);
       },
       "a negative count in its extended header"},
      {"many extended booleans",
       [](std::string& e, const Layout& l) {
         SetShort(e, l.extendedAt, 0x3000);
       },
       "its extended part is larger than the file"},
      {"cut inside the extended part",
       [](std::string& e, const Layout& l) { e.resize(l.extendedAt + 6); },
       "its extended part is larger than the file"},
      {"a string past the string table",
       [](std::string& e, const Layout& l) {
         SetShort(e, l.stringOffsetsAt + 2 * 5, 0x4100);
       },
       "a string capability lies outside the string table"},
      {"a string offset of -3",
       [](std::string& e, const Layout& l) {
         SetShort(e, l.stringOffsetsAt + 2 * 5, -3);
       },
       "a string capability lies outside the string table"},
      {"the names' NUL gone",
       [](std::string& e, const Layout& l) {
         e[l.namesAt + l.names - 1] = 'x';
       },
       "its terminal names have no end"},
      {"names larger than the file",
       [](std::string& e, const Layout&) { SetShort(e, 2, 0x7fff); },
       "its terminal names have no end"},
      {"a negative count of numbers",
       [](std::string& e, const Layout&) { SetShort(e, 6, -1); },
       "a negative count in its header"},
      {"more strings than the file holds",
       [](std::string& e, const Layout&) { SetShort(e, 8, 0x2000); },
       "its sections are larger than the file"},
      {"cut inside the string table",
       [](std::string& e, const Layout& l) { e.resize(l.stringTable + 3); },
       "its sections are larger than the file"},
      {"another magic number",
       [](std::string& e, const Layout&) { SetShort(e, 0, 0433); },
       "it is no compiled terminfo entry"},
      {"shorter than the header",
       [](std::string& e, const Layout&) { e.resize(11); },
       "it is shorter than its header"},
      {"larger than the legacy format allows",
       [](std::string& e, const Layout&) { e.append(4096, '\0'); },
       "it is larger than any entry"},
  };
  for (const Damage& d : damages) {
    std::string damaged = sound;
    d.apply(damaged, layout);
    EXPECT_EQ(CompiledEntryDamage(damaged), d.why) << d.what;
  }
}

// What the library makes of the entry `name` of the folder TERMINFO names:
// every capability the program asks for, and the colours.
int ReadThroughTheLibrary(const char* name) {
  use_extended_names(TRUE);
  int error = 0;
  if (setupterm(name, -1, &error) != OK) return -2;
  for (const char* flag : {"am", "bce", "Tc", "XT", "RGB"})
    (void)tigetflag(flag);
  for (const char* capability :
       {"cup", "bold", "civis", "Ss", "Se", "BE", "XR", "sgr0"}) {
    const char* value = tigetstr(capability);
    if (value != nullptr && value != reinterpret_cast<char*>(-1)) {
      volatile std::size_t length = std::string_view(value).size();
      (void)length;
    }
  }
  const int colours = tigetnum("colors");
  del_curterm(cur_term);
  return colours;
}

class WithTerminfo {
 public:
  explicit WithTerminfo(const std::string& folder) {
    if (const char* old = std::getenv("TERMINFO")) saved_ = old;
    setenv("TERMINFO", folder.c_str(), 1);
  }
  ~WithTerminfo() {
    if (saved_)
      setenv("TERMINFO", saved_->c_str(), 1);
    else
      unsetenv("TERMINFO");
  }

 private:
  std::optional<std::string> saved_;
};

// Whatever the check lets through, the library reads without a fault: many
// entries damaged at random (bytes, shorts, the reproduction's 4100h, cut
// short), each read as the program would read it. (The same entries
// unchecked crash the library dozens of times: a crash here ends the test.)
TEST(TerminfoCheck, WhatItPassesTheLibraryReadsSafely) {
  std::vector<std::string> sources = {CompiledEntry()};
  if (access(kSystemEntry.c_str(), R_OK) == 0)
    sources.push_back(FileBytes(kSystemEntry));
  Folder folder;
  const std::string terminfo = folder.holdEntry("terminfo", "");
  const std::string entryPath = terminfo + "/t/" + kName;
  WithTerminfo using_(terminfo);
  // Each write is read afresh, not from a copy kept by the library.
  std::string eight = sources.front(), sixteen = eight;
  // "colors" is the 14th number.
  const std::size_t colours =
      Layout(eight).stringOffsetsAt - 2 * ShortAt(eight, 6) + 2 * 13;
  ASSERT_EQ(ShortAt(eight, colours), 8) << "colors#8";
  SetShort(sixteen, colours, 16);
  std::ofstream(entryPath, std::ios::binary | std::ios::trunc) << eight;
  EXPECT_EQ(ReadThroughTheLibrary(kName), 8);
  std::ofstream(entryPath, std::ios::binary | std::ios::trunc) << sixteen;
  EXPECT_EQ(ReadThroughTheLibrary(kName), 16);

  std::mt19937 random(20240517);
  int passed = 0, refused = 0;
  for (const std::string& sound : sources) {
    ASSERT_FALSE(sound.empty());
    for (int n = 0; n < 2000; ++n) {
      std::string e = sound;
      const std::size_t evenByte = (random() % (e.size() / 2)) * 2;
      switch (random() % 4) {
        case 0:
          for (int k = 1 + random() % 4; k > 0; --k)
            e[random() % e.size()] = static_cast<char>(random());
          break;
        case 1:
          SetShort(e, evenByte, static_cast<int>(random() % 65536));
          break;
        case 2:
          e.resize(random() % e.size());
          break;
        default:
          SetShort(
              e, evenByte,
              random() % 3 == 0 ? 0x4100 : static_cast<int>(random() % 512));
      }
      if (!CompiledEntryDamage(e).empty()) {
        ++refused;
        continue;
      }
      ++passed;
      std::ofstream(entryPath, std::ios::binary | std::ios::trunc) << e;
      ReadThroughTheLibrary(kName);
    }
  }
  // Neither side empty, or the property says nothing.
  EXPECT_GT(passed, 1000);
  EXPECT_GT(refused, 1000);
}

TEST(TerminfoCheck, LooksWhereTheLibraryLooksInItsOrder) {
  const std::vector<std::string> system = {"/etc/terminfo", "/lib/terminfo",
                                           "/usr/share/terminfo"};
  const auto with = [&](std::vector<std::string> first) {
    first.insert(first.end(), system.begin(), system.end());
    return first;
  };
  struct Case {
    TerminfoPlaces places;
    std::vector<std::string> folders;
  };
  const Case cases[] = {
      {{}, system},
      {{"/ti", "/home/u", "/a:/b"},
       with({"/ti", "/home/u/.terminfo", "/a", "/b"})},
      // An empty TERMINFO is none; an empty member of TERMINFO_DIRS is the
      // system's first folder.
      {{"", std::nullopt, ":/b:"},
       with({"/etc/terminfo", "/b", "/etc/terminfo"})},
      {{std::nullopt, "", ""}, with({"/.terminfo"})},
  };
  for (const Case& c : cases) EXPECT_EQ(TerminfoFolders(c.places), c.folders);
}

// The library's own search, asked with the same places: an entry is found
// through each, and the first of them wins; the check finds a damaged one
// wherever it lies, also behind a sound one the library would take first.
TEST(TerminfoCheck, FindsADamagedEntryWhereverTheLibraryMightReadIt) {
  const std::string sound = CompiledEntry();
  ASSERT_FALSE(sound.empty());
  std::string damaged = sound;
  SetShort(damaged, Layout(sound).extendedNameOffsetsAt + 2, 0x4100);
  Folder folder;
  const std::string a = folder.holdEntry("a", sound);
  const std::string home = folder.path() + "/home";
  folder.holdEntry("home/.terminfo", sound);
  const std::string b = folder.holdEntry("b", damaged);
  mkdir((folder.path() + "/empty").c_str(), 0755);
  const std::string empty = folder.path() + "/empty";

  EXPECT_FALSE(FindDamagedEntry(kName, {a, home, empty}));
  const auto found = FindDamagedEntry(kName, {a, home, empty + ":" + b});
  ASSERT_TRUE(found);
  EXPECT_EQ(found->path, b + "/t/tdwx");
  EXPECT_EQ(found->why, "an extended capability's name lies outside its table");
  EXPECT_TRUE(FindDamagedEntry(kName, {b, std::nullopt, std::nullopt}));
  EXPECT_TRUE(
      FindDamagedEntry(kName, {std::nullopt, folder.path() + "/nohome", b}));
  // Names the library does not take, and entries that are not there.
  EXPECT_FALSE(FindDamagedEntry("", {b, std::nullopt, std::nullopt}));
  EXPECT_FALSE(FindDamagedEntry("../b/t/tdwx", {b, std::nullopt, b}));
  EXPECT_FALSE(FindDamagedEntry("tdwy", {b, home, b}));

  // A FIFO would keep the library waiting for a writer; a folder is no
  // entry at all.
  const std::string fifo = folder.path() + "/fifo";
  mkdir(fifo.c_str(), 0755);
  mkdir((fifo + "/t").c_str(), 0755);
  ASSERT_EQ(mkfifo((fifo + "/t/tdwx").c_str(), 0644), 0);
  const auto pipe = FindDamagedEntry(kName, {fifo, std::nullopt, std::nullopt});
  ASSERT_TRUE(pipe);
  EXPECT_EQ(pipe->why, "it is no regular file");
  mkdir((folder.path() + "/dir").c_str(), 0755);
  mkdir((folder.path() + "/dir/t").c_str(), 0755);
  mkdir((folder.path() + "/dir/t/tdwx").c_str(), 0755);
  EXPECT_FALSE(
      FindDamagedEntry(kName, {folder.path() + "/dir", std::nullopt, a}));
}

TEST(TerminfoCheck, TheNoteIsOneLineWithControlBytesShown) {
  const std::string note = DamagedEntryNote(
      "x\x1b]0;owned\x07", {"/tmp/t\x1b[2J/x/x\n", "it is no regular file"});
  EXPECT_EQ(note,
            "tdwarden: TERM=x\\x1b]0;owned\\x07 is taken as an unknown "
            "terminal: its entry /tmp/t\\x1b[2J/x/x\\x0a is damaged (it is "
            "no regular file)\n");
}

// The program asks through ReadTerminfo: a damaged entry is an unknown
// terminal, with the note on standard error, and the library never sees it.
TEST(TerminfoCheck, ADamagedEntryIsReadAsAnUnknownTerminal) {
  const std::string sound = CompiledEntry();
  ASSERT_FALSE(sound.empty());
  std::string damaged = sound;
  SetShort(damaged, Layout(sound).extendedNameOffsetsAt + 2, 0x4100);
  Folder folder;
  const std::string good = folder.holdEntry("good", sound);
  const std::string bad = folder.holdEntry("bad", damaged);
  const char* old = std::getenv("TERMINFO");
  const std::string saved = old == nullptr ? "" : old;

  setenv("TERMINFO", good.c_str(), 1);
  const TerminfoAnswers read = ReadTerminfo(kName);
  EXPECT_TRUE(read.found);
  EXPECT_EQ(read.colours, 8);
  EXPECT_TRUE(read.rgb) << "Tc";
  EXPECT_EQ(read.se.view(), "\x1b[2 q");

  setenv("TERMINFO", bad.c_str(), 1);
  ::testing::internal::CaptureStderr();
  const TerminfoAnswers refused = ReadTerminfo(kName);
  const std::string note = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(refused.found);
  EXPECT_EQ(note, DamagedEntryNote(kName, {bad + "/t/tdwx",
                                           "an extended capability's name "
                                           "lies outside its table"}));
  if (old == nullptr)
    unsetenv("TERMINFO");
  else
    setenv("TERMINFO", saved.c_str(), 1);
}

}  // namespace
