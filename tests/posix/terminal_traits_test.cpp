/*
 * Checks how a terminal's traits are worked out, from pure rules to the live environment.
 * TraitsFrom is fed hand-written sources in a table, so those rows depend neither on the machine's
 * variables nor on its terminfo database. ReadTerminfo is then held against the installed entries,
 * which backs the hand-written constants, and LocaleCodeset against locale names.
 * DetectTerminalTraits comes last, with real variables set, so that test changes process-wide
 * state and has to put TERM and LANG back.
 */
#include "platform/posix/terminal_traits.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

namespace {

constexpr ColourDepth kNone = ColourDepth::None;
constexpr ColourDepth k8 = ColourDepth::Eight;
constexpr ColourDepth k16 = ColourDepth::Sixteen;
constexpr ColourDepth k256 = ColourDepth::Palette256;
constexpr ColourDepth k24 = ColourDepth::Direct;

// Entries as ncurses 6.4 has them (infocmp -1 -x): found, colors, bce, RGB
// or Tc, Ss, cup, bold, blink, civis and cnorm, BE.
constexpr TerminfoAnswers kXterm256 = {true, 256,  true, false, true,
                                       true, true, true, true,  true};
// The tenth value, be, is left out here just as in kVt100. The table still expects bracketed paste
// on linux and not on vt100, so that trait rests on more than be.
constexpr TerminfoAnswers kLinux = {true, 8,    true, false, false,
                                    true, true, true, true};
constexpr TerminfoAnswers kScreen = {true, 8,    false, false, false,
                                     true, true, true,  true};
constexpr TerminfoAnswers kTmux256 = {true, 256,  false, false, true,
                                      true, true, true,  true,  true};
// 0x1000000 is 2^24, one colour for each 24-bit value. The rgb flag is set as well, and the row
// expects Direct without any COLORTERM.
constexpr TerminfoAnswers kXtermDirect = {true, 0x1000000, true, true, true,
                                          true, true,      true, true};
// Counts 256 colours but sets the fourth member, so the flag has to outrank the count: the row
// expects Direct, not Palette256.
constexpr TerminfoAnswers kKitty = {true, 256,  false, true, false,
                                    true, true, true,  true};
// A colour count of -1 means the entry has no such number. ReadTerminfo gives the same for the
// installed vt100.
constexpr TerminfoAnswers kVt100 = {true, -1,   false, false, false,
                                    true, true, true,  false};
constexpr TerminfoAnswers kVt52 = {true, -1,    false, false, false,
                                   true, false, false, false};
constexpr TerminfoAnswers kDumb = {true,  -1,    false, false, false,
                                   false, false, false, false};
// 88 lies between two depths. It is rounded down to Sixteen, since indexes from 88 to 255 would
// not exist on such a terminal.
constexpr TerminfoAnswers kRxvt88 = {true, 88,   true, false, false,
                                     true, true, true, true};
constexpr TerminfoAnswers kMissing = {};

// What a terminal has that the program may use, besides colours and UTF-8.
struct Has {
  // The defaults suit an ordinary terminal, so a row names just what differs. {.visibility =
  // false, .paste = false} still expects bold, blink and addressing, but neither bce nor shapes.
  bool bce = false, shapes = false, bold = true, blink = true,
       visibility = true, addressing = true, paste = true;
};
// The two positional values are bce and shapes, in that order; the rest keep their defaults.
// Reordering the members of Has would silently change the meaning of these four constants.
constexpr Has kAll = {true, true};
constexpr Has kNoBce = {false, true};
constexpr Has kNoShapes = {true, false};
constexpr Has kPlain = {false, false};

struct Case {
  const char* name;
  // In order: TERM, COLORTERM, the codeset, the terminfo answers and NO_COLOR. The codeset is the
  // bare name, such as "UTF-8", not a whole locale name. An empty string stands for an unset
  // variable.
  TraitsSources sources;
  ColourDepth colours;
  bool utf8;
  Has has;
};

// The colour rows fix an order of precedence. A non-empty NO_COLOR beats everything; next, a found
// entry without colours gives None; then a COLORTERM claim or the entry's flag gives Direct; then
// the count decides. With no entry and no claim the result is Sixteen. So "truecolor" gives None
// on vt100 but Direct on an unknown terminal.
TEST(TerminalTraits, FollowTermColortermNoColorTerminfoAndLocale) {
  const Case cases[] = {
      {"xterm-256color",
       {"xterm-256color", "", "UTF-8", kXterm256, ""},
       k256,
       true,
       kAll},
      {"truecolor claim wins",
       {"xterm-256color", "truecolor", "UTF-8", kXterm256, ""},
       k24,
       true,
       kAll},
      {"24bit claim, any case",
       {"xterm-256color", "24BIT", "utf8", kXterm256, ""},
       k24,
       true,
       kAll},
      {"urxvt's COLORTERM is no claim",
       {"xterm-256color", "rxvt-xpm", "UTF-8", kXterm256, ""},
       k256,
       true,
       kAll},
      {"linux console",
       {"linux", "", "UTF-8", kLinux, ""},
       k8,
       true,
       kNoShapes},
      {"screen lacks bce",
       {"screen", "", "UTF-8", kScreen, ""},
       k8,
       true,
       kPlain},
      {"tmux lacks bce",
       {"tmux-256color", "", "UTF-8", kTmux256, ""},
       k256,
       true,
       kNoBce},
      {"RGB flag",
       {"xterm-direct", "", "UTF-8", kXtermDirect, ""},
       k24,
       true,
       kAll},
      {"Tc flag", {"xterm-kitty", "", "UTF-8", kKitty, ""}, k24, true, kPlain},
      {"88 colours use the 16",
       {"rxvt-88color", "", "UTF-8", kRxvt88, ""},
       k16,
       true,
       kNoShapes},
      {"ASCII locale",
       {"xterm-256color", "", "ANSI_X3.4-1968", kXterm256, ""},
       k256,
       false,
       kAll},
      {"Latin-1 locale",
       {"linux", "", "ISO-8859-1", kLinux, ""},
       k8,
       false,
       kNoShapes},
      // No colours in the entry: none, whatever COLORTERM claims; the cursor
      // cannot be hidden on a vt100.
      {"vt100",
       {"vt100", "", "UTF-8", kVt100, ""},
       kNone,
       true,
       {.visibility = false, .paste = false}},
      {"vt100 claiming truecolor",
       {"vt100", "truecolor", "UTF-8", kVt100, ""},
       kNone,
       true,
       {.visibility = false, .paste = false}},
      {"vt52: no bold, no blink",
       {"vt52", "", "UTF-8", kVt52, ""},
       kNone,
       true,
       {.bold = false, .blink = false, .visibility = false, .paste = false}},
      {"dumb: a glass teletype",
       {"dumb", "", "UTF-8", kDumb, ""},
       kNone,
       true,
       {.bold = false,
        .blink = false,
        .visibility = false,
        .addressing = false,
        .paste = false}},
      // NO_COLOR set and not empty takes every colour away, nothing else.
      {"NO_COLOR",
       {"xterm-256color", "truecolor", "UTF-8", kXterm256, "1"},
       kNone,
       true,
       kAll},
      {"NO_COLOR on an unknown terminal",
       {"no-such", "", "UTF-8", kMissing, "yes"},
       kNone,
       true,
       {.shapes = true}},
      {"NO_COLOR empty",
       {"linux", "", "UTF-8", kLinux, ""},
       k8,
       true,
       kNoShapes},
      {"unknown TERM",
       {"no-such-terminal", "", "UTF-8", kMissing, ""},
       k16,
       true,
       {.shapes = true}},
      {"unset TERM",
       {"", "", "UTF-8", kMissing, ""},
       k16,
       true,
       {.shapes = true}},
      {"unknown TERM claiming truecolor",
       {"no-such", "truecolor", "UTF-8", kMissing, ""},
       k24,
       true,
       {.shapes = true}},
  };
  for (const Case& c : cases) {
    // EXPECT_EQ lets the loop go on after a failure, so the trace is what tells which row failed.
    SCOPED_TRACE(c.name);
    // An unknown terminal is taken to be an xterm, which erases characters
    // and addresses columns.
    const bool entry = !c.sources.term.empty() && c.sources.terminfo.found;
    // cursorShapeReset is not named here and keeps its default; ResetTheCursorShapeAsTheEntrySays
    // checks its value. ech and hpa are taken from the row's own entry, and none of the constants
    // sets them by hand.
    const TerminalTraits expected = {
        .colours = c.colours,
        .utf8 = c.utf8,
        .backgroundColourErase = c.has.bce,
        .cursorShapes = c.has.shapes,
        .bold = c.has.bold,
        .blink = c.has.blink,
        .cursorVisibility = c.has.visibility,
        .eraseCharacters = !entry || c.sources.terminfo.ech,
        .columnAddressing = !entry || c.sources.terminfo.hpa,
        .cursorAddressing = c.has.addressing,
        .bracketedPaste = c.has.paste,
    };
    EXPECT_EQ(TraitsFrom(c.sources), expected);
  }
}

// The thin layer over the installed terminfo database.
TEST(TerminalTraits, ReadsTheInstalledTerminfoEntries) {
  const TerminfoAnswers xterm = ReadTerminfo("xterm-256color");
  // Skipping leaves the whole test, so without this entry the vt100, dumb and screen checks do not
  // run either. Those three are optional one by one instead.
  if (!xterm.found) GTEST_SKIP() << "no xterm-256color entry installed";
  EXPECT_EQ(xterm.colours, 256);
  EXPECT_TRUE(xterm.bce);
  EXPECT_TRUE(xterm.ss);
  EXPECT_FALSE(xterm.rgb);
  EXPECT_TRUE(xterm.cup && xterm.bold && xterm.blink && xterm.civis);
  EXPECT_TRUE(xterm.be);
  EXPECT_EQ(xterm.se.view(), "\x1b[2 q");
  EXPECT_TRUE(xterm.ech && xterm.hpa);
  // The table has no found entry with ech and hpa set, so a copy of kLinux gets both, to show that
  // they reach the traits.
  TerminfoAnswers withBoth = kLinux;
  withBoth.ech = withBoth.hpa = true;
  const TerminalTraits linux =
      TraitsFrom({"linux", "", "UTF-8", withBoth, ""});
  EXPECT_TRUE(linux.eraseCharacters && linux.columnAddressing);

  const TerminfoAnswers vt100 = ReadTerminfo("vt100");
  if (vt100.found) {
    EXPECT_EQ(vt100.colours, -1);
    EXPECT_TRUE(vt100.cup && vt100.bold && vt100.blink);
    EXPECT_FALSE(vt100.civis);
    EXPECT_FALSE(vt100.be);
    EXPECT_FALSE(vt100.ech || vt100.hpa) << "neither ECH nor HPA on a VT100";
  }
  const TerminfoAnswers dumb = ReadTerminfo("dumb");
  if (dumb.found) {
    // Joined with ||, so a single capability present is enough to fail.
    EXPECT_FALSE(dumb.cup || dumb.bold || dumb.blink || dumb.civis);
  }

  const TerminfoAnswers screen = ReadTerminfo("screen");
  if (screen.found) {
    EXPECT_EQ(screen.colours, 8);
    EXPECT_FALSE(screen.bce);
    EXPECT_FALSE(screen.ss);
    EXPECT_FALSE(screen.ech);
    EXPECT_TRUE(screen.hpa);
    // With no reset of its own, such an entry leads TraitsFrom to fall back on DECSCUSR 0.
    EXPECT_TRUE(screen.se.empty());
  }
  EXPECT_FALSE(ReadTerminfo("no-such-terminal-here").found);
  EXPECT_FALSE(ReadTerminfo("").found);
}

// The default shape a child and the shell get back: the entry's own reset
// where it has one, else DECSCUSR 0, also for an unknown terminal.
TEST(TerminalTraits, ResetTheCursorShapeAsTheEntrySays) {
  TerminfoAnswers vte = kXterm256;
  // Shape 1 differs from both the fallback 0 and the 2 of the installed xterm entry, so a fixed
  // answer could not pass.
  vte.se = ShortSequence("\x1b[1 q");
  EXPECT_EQ(TraitsFrom({"vte-256color", "", "UTF-8", vte, ""})
                .cursorShapeReset.view(),
            "\x1b[1 q");
  EXPECT_EQ(TraitsFrom({"xterm-256color", "", "UTF-8", kXterm256, ""})
                .cursorShapeReset.view(),
            "\x1b[0 q");
  EXPECT_EQ(
      TraitsFrom({"no-such", "", "UTF-8", kMissing, ""}).cursorShapeReset.view(),
      "\x1b[0 q");
}

// The codeset is what stands between the dot and any "@" modifier: "de_DE.UTF-8@euro" gives
// "UTF-8", while "sr_RS@latin" has no dot and gives nothing. The spelling is kept, "utf8" staying
// "utf8", so TraitsFrom has to accept both forms.
TEST(TerminalTraits, TakesTheCodesetFromTheLocaleName) {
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
  // Skips before any variable is changed, so there is nothing to restore on this path.
  if (!ReadTerminfo("linux").found) GTEST_SKIP() << "no linux entry";
  const char* oldTerm = std::getenv("TERM");
  // Copied at once, because setenv may invalidate the text getenv points to. Later oldTerm is just
  // compared with nullptr, to tell an unset variable from an empty one.
  const std::string savedTerm = oldTerm == nullptr ? "" : oldTerm;
  const char* oldLang = std::getenv("LANG");
  const std::string savedLang = oldLang == nullptr ? "" : oldLang;
  setenv("TERM", "linux", 1);
  // The linux entry has 8 colours, so Direct below can come only from this claim, while the bce
  // check shows that the entry was read: an unknown terminal would have none.
  setenv("COLORTERM", "truecolor", 1);
  setenv("LC_ALL", "C", 1);
  const TerminalTraits traits = DetectTerminalTraits();
  EXPECT_EQ(traits.colours, ColourDepth::Direct);
  EXPECT_FALSE(traits.utf8);
  EXPECT_TRUE(traits.backgroundColourErase);
  // LC_ALL wins over LC_CTYPE, which wins over LANG; an empty one counts
  // as unset.
  setenv("LC_ALL", "", 1);
  // One result proves two steps: the empty LC_ALL is passed over, and LC_CTYPE wins over a LANG
  // that names no codeset.
  setenv("LC_CTYPE", "C.UTF-8", 1);
  setenv("LANG", "C", 1);
  EXPECT_TRUE(DetectTerminalTraits().utf8);
  // LC_CTYPE still says UTF-8 here, so a false answer shows that LC_ALL overrides it.
  setenv("LC_ALL", "POSIX", 1);
  EXPECT_FALSE(DetectTerminalTraits().utf8);
  unsetenv("LC_ALL");
  unsetenv("LC_CTYPE");
  setenv("LANG", "en_GB.UTF-8", 1);
  EXPECT_TRUE(DetectTerminalTraits().utf8);
  unsetenv("COLORTERM");
  unsetenv("LC_ALL");
  // The checks above are EXPECT, not ASSERT, so a failed one still reaches this restoring code. A
  // variable that was unset is unset again rather than left empty.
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
