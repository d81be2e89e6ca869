#include "platform/posix/terminal_traits.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <string>

#include "platform/posix/terminfo_check.h"

namespace {

// A terminal whose entry is missing or unknown is taken to be an xterm that
// is sure to have what every emulator in use has had for decades: the 16
// ANSI colours with 90-97/100-107 and DECSCUSR (ignored as an unknown CSI by
// the rest). Background-colour erase is not assumed, since writing blanks is
// right everywhere.
constexpr TerminalTraits kUnknownTerminal = {
    .colours = ColourDepth::Sixteen,
    .utf8 = true,
    .backgroundColourErase = false,
    .cursorShapes = true,
};

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

bool IsUtf8(std::string_view codeset) {
  return EqualsIgnoringCase(codeset, "UTF-8") ||
         EqualsIgnoringCase(codeset, "UTF8");
}

// VTE, Konsole and kitty say "truecolor"; some older ones "24bit". urxvt's
// "rxvt-xpm" is no claim about colours.
bool ClaimsDirectColour(std::string_view colorTerm) {
  return EqualsIgnoringCase(colorTerm, "truecolor") ||
         EqualsIgnoringCase(colorTerm, "24bit");
}

ColourDepth DepthFromEntry(const TerminfoAnswers& entry) {
  // The *-direct entries carry RGB and colors#0x1000000; kitty's carries Tc.
  if (entry.rgb || entry.colours >= 0x1000000) return ColourDepth::Direct;
  if (entry.colours >= 256) return ColourDepth::Palette256;
  if (entry.colours >= 16) return ColourDepth::Sixteen;
  if (entry.colours >= 8) return ColourDepth::Eight;
  return ColourDepth::None;  // vt100, dumb: no colours at all
}

const char* StringCapability(const char* name) {
  const char* value = tigetstr(name);
  return value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

bool HasString(const char* name) { return StringCapability(name) != nullptr; }

// Sent as it stands, outside tputs: so only an escape sequence of printable
// bytes, with no padding ($<..>) and no parameter (%).
ShortSequence PlainSequence(const char* value) {
  if (value == nullptr || value[0] != '\x1b') return {};
  const std::string_view bytes(value);
  for (const char c : bytes.substr(1)) {
    if (c < 0x20 || c > 0x7e || c == '%') return {};
  }
  if (bytes.find("$<") != std::string_view::npos) return {};
  return ShortSequence(bytes);
}

std::string_view EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string_view() : std::string_view(value);
}

// The locale the C library would take for LC_CTYPE: the first of these that
// is set and not empty.
std::string_view CharacterLocaleName() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const std::string_view value = EnvironmentValue(name);
    if (!value.empty()) return value;
  }
  return {};
}

}  // namespace

std::string_view LocaleCodeset(std::string_view localeName) {
  const std::size_t dot = localeName.find('.');
  if (dot == std::string_view::npos) return {};
  const std::string_view codeset = localeName.substr(dot + 1);
  return codeset.substr(0, codeset.find('@'));
}

TerminalTraits TraitsFrom(const TraitsSources& sources) {
  TerminalTraits traits = kUnknownTerminal;
  if (!sources.term.empty() && sources.terminfo.found) {
    const TerminfoAnswers& entry = sources.terminfo;
    traits.colours = DepthFromEntry(entry);
    traits.backgroundColourErase = entry.bce;
    traits.cursorShapes = entry.ss;
    if (!entry.se.empty()) traits.cursorShapeReset = entry.se;
    traits.bold = entry.bold;
    traits.blink = entry.blink;
    traits.cursorVisibility = entry.civis;
    traits.cursorAddressing = entry.cup;
    traits.eraseCharacters = entry.ech;
    traits.columnAddressing = entry.hpa;
    // Most emulators' entries (rxvt, Konsole, PuTTY, screen) predate "BE"
    // although the emulators take the mode; the entries without colours are
    // those of terminals (vt100, vt220) that never had it.
    traits.bracketedPaste = entry.be || entry.colours >= 8;
  }
  // The entry wins: a claim of direct colour does not give a terminal
  // without colours any.
  if (traits.colours != ColourDepth::None &&
      ClaimsDirectColour(sources.colorTerm)) {
    traits.colours = ColourDepth::Direct;
  }
  if (!sources.noColor.empty()) traits.colours = ColourDepth::None;
  traits.utf8 = IsUtf8(sources.codeset);
  return traits;
}

TerminfoAnswers ReadTerminfo(const char* term) {
  TerminfoAnswers answers;
  int error = 0;
  use_extended_names(TRUE);
  if (term == nullptr || *term == '\0') return answers;
  // The library would crash on a damaged entry: one is not read at all.
  if (const auto damaged =
          FindDamagedEntry(term, TerminfoPlacesFromEnvironment())) {
    const std::string note = DamagedEntryNote(term, *damaged);
    const ssize_t written = write(STDERR_FILENO, note.data(), note.size());
    (void)written;  // nowhere to say it otherwise
    return answers;
  }
  if (setupterm(term, -1, &error) != OK) return answers;
  answers.found = true;
  answers.colours = tigetnum("colors");
  answers.bce = tigetflag("bce") > 0;
  answers.rgb = tigetflag("RGB") > 0 || tigetflag("Tc") > 0;
  answers.ss = HasString("Ss");
  answers.cup = HasString("cup");
  answers.bold = HasString("bold");
  answers.blink = HasString("blink");
  answers.civis = HasString("civis") && HasString("cnorm");
  answers.be = HasString("BE");
  answers.ech = HasString("ech");
  answers.hpa = HasString("hpa");
  answers.se = PlainSequence(StringCapability("Se"));
  del_curterm(cur_term);
  return answers;
}

TerminalTraits DetectTerminalTraits() {
  const std::string term(EnvironmentValue("TERM"));
  TraitsSources sources;
  sources.term = term;
  sources.colorTerm = EnvironmentValue("COLORTERM");
  sources.noColor = EnvironmentValue("NO_COLOR");
  // Read from the name, not by setlocale: loading the locale's files would
  // cost more than the whole first draw, for one yes or no.
  sources.codeset = LocaleCodeset(CharacterLocaleName());
  sources.terminfo = ReadTerminfo(term.c_str());
  return TraitsFrom(sources);
}
