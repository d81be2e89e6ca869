/*
 * Checks how a terminal's colour depth, UTF-8 use, background erase and cursor shapes are worked
 * out. TraitsFrom gets fixed sources, so its table does not depend on the machine; ReadTerminfo
 * and LocaleCodeset are checked alone, and DetectTerminalTraits through real environment
 * variables. That last test changes the process's environment and puts TERM and LANG back. Tests
 * built on an installed terminfo entry skip themselves when it is absent.
 */
#include "platform/posix/terminal_traits.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

namespace {

constexpr ColourDepth k8 = ColourDepth::Eight;
constexpr ColourDepth k16 = ColourDepth::Sixteen;
constexpr ColourDepth k256 = ColourDepth::Palette256;
constexpr ColourDepth k24 = ColourDepth::Direct;

// Entries as ncurses 6.4 has them (infocmp -1 -x).
constexpr TerminfoAnswers kXterm256 = {true, 256, true, false, true};
// The fields are found, colours, bce, rgb and ss, in that order; ss is false here, so the linux
// rows expect no cursor shapes.
constexpr TerminfoAnswers kLinux = {true, 8, true, false, false};
constexpr TerminfoAnswers kScreen = {true, 8, false, false, false};
constexpr TerminfoAnswers kTmux256 = {true, 256, false, false, true};
constexpr TerminfoAnswers kXtermDirect = {true, 0x1000000, true, true, true};
constexpr TerminfoAnswers kKitty = {true, 256, false, true, false};
// -1 is terminfo's answer for a number the entry lacks; it has to end as eight colours.
constexpr TerminfoAnswers kVt100 = {true, -1, false, false, false};
// 88 lies between the steps 16 and 256 and goes down to 16, as the full 256 palette is not there.
constexpr TerminfoAnswers kRxvt88 = {true, 88, true, false, false};
constexpr TerminfoAnswers kMissing = {};

struct Case {
  const char* name;
  TraitsSources sources;
  TerminalTraits expected;
};

// COLORTERM is compared without regard to case and beats the entry's count: 24BIT over 256 colours
// gives Direct, while rxvt-xpm leaves 256. With no entry the result is 16 colours, no background
// erase and cursor shapes on, and a COLORTERM claim still raises the depth.
TEST(TerminalTraits, FollowTermColortermTerminfoAndLocale) {
  const Case cases[] = {
      {"xterm-256color",
       {"xterm-256color", "", "UTF-8", kXterm256},
       {k256, true, true, true}},
      {"truecolor claim wins",
       {"xterm-256color", "truecolor", "UTF-8", kXterm256},
       {k24, true, true, true}},
      {"24bit claim, any case",
       {"xterm-256color", "24BIT", "utf8", kXterm256},
       {k24, true, true, true}},
      {"urxvt's COLORTERM is no claim",
       {"xterm-256color", "rxvt-xpm", "UTF-8", kXterm256},
       {k256, true, true, true}},
      {"linux console",
       {"linux", "", "UTF-8", kLinux},
       {k8, true, true, false}},
      {"screen lacks bce",
       {"screen", "", "UTF-8", kScreen},
       {k8, true, false, false}},
      {"tmux lacks bce",
       {"tmux-256color", "", "UTF-8", kTmux256},
       {k256, true, false, true}},
      {"RGB flag",
       {"xterm-direct", "", "UTF-8", kXtermDirect},
       {k24, true, true, true}},
      {"Tc flag",
       {"xterm-kitty", "", "UTF-8", kKitty},
       {k24, true, false, false}},
      {"no colours entry",
       {"vt100", "", "UTF-8", kVt100},
       {k8, true, false, false}},
      {"88 colours use the 16",
       {"rxvt-88color", "", "UTF-8", kRxvt88},
       {k16, true, true, false}},
      {"ASCII locale",
       {"xterm-256color", "", "ANSI_X3.4-1968", kXterm256},
       {k256, false, true, true}},
      {"Latin-1 locale",
       {"linux", "", "ISO-8859-1", kLinux},
       {k8, false, true, false}},
      {"unknown TERM",
       {"no-such-terminal", "", "UTF-8", kMissing},
       {k16, true, false, true}},
      {"unset TERM", {"", "", "UTF-8", kMissing}, {k16, true, false, true}},
      {"unknown TERM claiming truecolor",
       {"no-such", "truecolor", "UTF-8", kMissing},
       {k24, true, false, true}},
  };
  for (const Case& c : cases) {
    const TerminalTraits traits = TraitsFrom(c.sources);
    EXPECT_EQ(traits.colours, c.expected.colours) << c.name;
    EXPECT_EQ(traits.utf8, c.expected.utf8) << c.name;
    EXPECT_EQ(traits.backgroundColourErase, c.expected.backgroundColourErase)
        << c.name;
    EXPECT_EQ(traits.cursorShapes, c.expected.cursorShapes) << c.name;
  }
}

// The thin layer over the installed terminfo database.
TEST(TerminalTraits, ReadsTheInstalledTerminfoEntries) {
  const TerminfoAnswers xterm = ReadTerminfo("xterm-256color");
  if (!xterm.found) GTEST_SKIP() << "no xterm-256color entry installed";
  EXPECT_EQ(xterm.colours, 256);
  EXPECT_TRUE(xterm.bce);
  EXPECT_TRUE(xterm.ss);
  EXPECT_FALSE(xterm.rgb);

  const TerminfoAnswers screen = ReadTerminfo("screen");
  if (screen.found) {
    EXPECT_EQ(screen.colours, 8);
    EXPECT_FALSE(screen.bce);
    EXPECT_FALSE(screen.ss);
  }
  // A failed lookup, even of an empty name, has to come back as found == false.
  EXPECT_FALSE(ReadTerminfo("no-such-terminal-here").found);
  EXPECT_FALSE(ReadTerminfo("").found);
}

TEST(TerminalTraits, TakesTheCodesetFromTheLocaleName) {
  // The codeset stands between the dot and any @ modifier, its spelling kept: de_DE.UTF-8@euro
  // gives UTF-8, en_US.utf8 gives utf8. A name without a dot gives an empty one.
  const std::pair<const char*, const char*> cases[] = {
      {"C.UTF-8", "UTF-8"},         {"en_US.utf8", "utf8"},
      {"de_DE.UTF-8@euro", "UTF-8"}, {"sr_RS@latin", ""},
      {"C", ""},                    {"POSIX", ""},
      {"", ""},                     {"ja_JP.eucJP", "eucJP"},
  };
  for (const auto& [name, codeset] : cases) {
    EXPECT_EQ(LocaleCodeset(name), codeset) << name;
  }
}

TEST(TerminalTraits, DetectsFromTheEnvironment) {
  if (!ReadTerminfo("linux").found) GTEST_SKIP() << "no linux entry";
  const char* oldTerm = std::getenv("TERM");
  // Copied, because a later setenv may change what getenv's pointer refers to; the pointer itself
  // is afterwards only compared with null, to tell unset from empty.
  const std::string savedTerm = oldTerm == nullptr ? "" : oldTerm;
  const char* oldLang = std::getenv("LANG");
  const std::string savedLang = oldLang == nullptr ? "" : oldLang;
  setenv("TERM", "linux", 1);
  // The linux entry has 8 colours, so Direct shows that COLORTERM was read. LC_ALL=C keeps utf8
  // false whatever LANG the run inherited.
  setenv("COLORTERM", "truecolor", 1);
  setenv("LC_ALL", "C", 1);
  const TerminalTraits traits = DetectTerminalTraits();
  EXPECT_EQ(traits.colours, ColourDepth::Direct);
  EXPECT_FALSE(traits.utf8);
  EXPECT_TRUE(traits.backgroundColourErase);
  // LC_ALL wins over LC_CTYPE, which wins over LANG; an empty one counts
  // as unset.
  setenv("LC_ALL", "", 1);
  setenv("LC_CTYPE", "C.UTF-8", 1);
  setenv("LANG", "C", 1);
  EXPECT_TRUE(DetectTerminalTraits().utf8);
  setenv("LC_ALL", "POSIX", 1);
  EXPECT_FALSE(DetectTerminalTraits().utf8);
  unsetenv("LC_ALL");
  unsetenv("LC_CTYPE");
  setenv("LANG", "en_GB.UTF-8", 1);
  EXPECT_TRUE(DetectTerminalTraits().utf8);
  unsetenv("COLORTERM");
  unsetenv("LC_ALL");
  // A failed EXPECT does not leave the test, so the restoring is reached after one too.
  if (oldLang == nullptr) {
    unsetenv("LANG");
  } else {
    setenv("LANG", savedLang.c_str(), 1);
  }
  if (oldTerm == nullptr) {
    unsetenv("TERM");
  } else {
    setenv("TERM", savedTerm.c_str(), 1);
  }
}

}  // namespace
