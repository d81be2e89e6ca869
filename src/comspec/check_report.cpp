/*
 * Says for each of the menu's command lines what it would run and whether that can start here, and
 * gathers what looks wrong in the commands file. CheckCommands hands the file and the probes to a
 * Report, whose parts append to one string, so the order of the calls in make() is the order of
 * the text. A menu line is looked up among the mappings first, and among the programs on the
 * drives only when no mapping runs it. For a mapping, ProgramOf picks the word that names the
 * program, and the probes say whether that program is there.
 */
#include "comspec/check_report.h"

#include <algorithm>
#include <iterator>
#include <variant>
#include <vector>

#include "comspec/dos_names.h"
#include "comspec/drive_program.h"
#include "comspec/menu_lines.h"
#include "comspec/visible_text.h"

namespace comspec {

namespace {

// What sh runs itself, whatever PATH holds.
constexpr std::string_view kShellWords[] = {
    "!",     "{",      "}",       "case",     "do",      "done",     "elif",
    "else",  "esac",   "fi",      "for",      "if",      "in",       "then",
    "until", "while",  ".",       ":",        "alias",   "bg",       "break",
    "cd",    "chdir",  "command", "continue", "echo",    "exec",     "eval",
    "exit",  "export", "false",   "fg",       "getopts", "hash",     "jobs",
    "kill",  "local",  "printf",  "pwd",      "read",    "readonly", "return",
    "set",   "shift",  "test",    "[",        "times",   "trap",     "true",
    "type",  "ulimit", "umask",   "unalias",  "unset",   "wait",
};

// The whole word must match, case included: "Echo" is not a shell word and is looked for on PATH.
bool IsShellWord(std::string_view word) {
  return std::find(std::begin(kShellWords), std::end(kShellWords), word) !=
         std::end(kShellWords);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The next word of a command, up to a blank or an operator.
std::string_view NextWord(std::string_view& text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  std::size_t end = 0;
  // An operator ends the word without a blank before it: "ls;pwd" gives "ls" and leaves ";pwd".
  // Text that starts with an operator gives an empty word. Quotes do not hold a word together, but
  // the quote stays in the piece, where OnlyTheShellCanRead finds it.
  while (end < text.size() && !IsBlank(text[end]) &&
         std::string_view(";&|<>()").find(text[end]) == std::string_view::npos)
    ++end;
  const std::string_view word = text.substr(0, end);
  text.remove_prefix(end);
  return word;
}

// The part before the first "=" must be a name as the shell takes it: "A1=x" and "A=" are
// assignments, "=x" and "1A=x" are not.
bool IsAssignment(std::string_view word) {
  const std::size_t equals = word.find('=');
  if (equals == 0 || equals == std::string_view::npos) return false;
  for (std::size_t i = 0; i < equals; ++i) {
    const char c = word[i];
    const bool letter =
        c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
  }
  return true;
}

// Holds for a word with a quote, an expansion or a pattern in it. "~/" is let through because
// located() puts HOME in its place; "~" alone and "~user/x" are left to the shell.
bool OnlyTheShellCanRead(std::string_view word) {
  return word.find_first_of("$`\"'\\*?[]#") != std::string_view::npos ||
         (word.starts_with('~') && !word.starts_with("~/"));
}

// Edits that turn one into the other, or more than `bound`.
std::size_t Distance(std::string_view a, std::string_view b,
                     std::size_t bound) {
  // The edits are at least the difference in length, so lengths too far apart need no table. The
  // smaller is taken from the larger because the sizes are unsigned.
  if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > bound)
    return bound + 1;
  // One row of the edit table is kept: after round i, row[j] is the number of edits from the first
  // i bytes of `a` to the first j of `b`.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      // Here row[j] is still the row above, row[j - 1] is already this row's, and `diagonal` is
      // the old row[j - 1], which would be lost if it were not saved before the overwrite.
      row[j] = std::min({row[j] + 1, row[j - 1] + 1,
                         diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  // Past the length test the count is exact and may be well above `bound`, so callers must compare
  // it and not test for `bound + 1`.
  return row[b.size()];
}

// `best` starts at 4, so a line more than 3 edits away is never offered, and of equally near lines
// the first in the menu wins. Both sides are folded before they are compared, but the line given
// back is the menu's own spelling.
std::optional<std::string_view> NearestMenuLine(std::string_view dosLine) {
  constexpr std::size_t kNear = 3;
  const std::string folded = FoldDosText(dosLine);
  std::optional<std::string_view> nearest;
  std::size_t best = kNear + 1;
  for (const MenuLine& menu : kMenuLines) {
    const std::size_t d = Distance(folded, FoldDosText(menu.line), kNear);
    if (d < best) {
      best = d;
      nearest = menu.line;
    }
  }
  return nearest;
}

bool IsMenuLine(std::string_view dosLine) {
  for (const MenuLine& menu : kMenuLines)
    if (SameDosText(menu.line, dosLine)) return true;
  return false;
}

std::string Lines(const std::vector<int>& numbers) {
  std::string text = numbers.size() == 1 ? "line " : "lines ";
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) text += i + 1 == numbers.size() ? " and " : ", ";
    text += std::to_string(numbers[i]);
  }
  return text;
}

// Keeps references to the file and the probes, so it must not outlive them. make() is meant for
// one call: a second would append to the first one's text.
class Report {
 public:
  Report(const CheckedFile& file, const CheckProbes& probes)
      : file_(file), commands_(file.commands), probes_(probes) {}

  // menuLine() both writes a line's text and says whether it can run. Only that count decides the
  // result: warnings and unused lines leave it as it is.
  CheckReport make() {
    header();
    int running = 0;
    for (std::size_t i = 0; i < kMenuLines.size(); ++i)
      if (menuLine(kMenuLines[i])) ++running;
    warnings();
    unused();
    const int total = static_cast<int>(kMenuLines.size());
    text_ += "\n";
    if (running == total)
      text_ += "All " + std::to_string(total) +
               " of the menu's command lines run something.\n";
    else
      text_ += std::to_string(running) + " of the menu's " +
               std::to_string(total) + " command lines run something; " +
               std::to_string(total - running) + " do not.\n";
    return {text_, running == total};
  }

 private:
  void header() {
    const std::string path = Visible(file_.location.path);
    text_ += "Commands file: " + path + "\n";
    if (file_.refusal) {
      // Made of visible text already, a line at a time.
      std::string_view refusal = *file_.refusal;
      text_ += "  not read, so nothing is mapped:\n";
      while (!refusal.empty()) {
        // Without a last newline `end` is npos: substr then takes the whole rest and the prefix
        // removed is all of it, which ends the loop.
        const std::size_t end = refusal.find('\n');
        text_ += "  " + std::string(refusal.substr(0, end)) + "\n";
        refusal.remove_prefix(end == std::string_view::npos ? refusal.size()
                                                            : end + 1);
      }
    } else if (!file_.exists)
      text_ +=
          "  not there: nothing is mapped (tdwarden-comspec --init "
          "writes one)\n";
    for (const std::string& hidden : file_.location.hidden)
      text_ += "Hidden by it, so not read: " + Visible(hidden) + "\n";
    // Calling an empty std::function throws, so `environment` may be left out and is tested first.
    // The other three probes are called without a test and must be set.
    const std::optional<std::string> named =
        probes_.environment ? probes_.environment("TDWARDEN_LOG")
                            : std::nullopt;
    if (named && !named->empty())
      text_ += "Log: " + Visible(*named) + " (TDWARDEN_LOG)\n";
    else if (commands_.settings.log())
      text_ += "Log: " + Visible(*commands_.settings.log()) + "\n";
    text_ += "\n";
  }

  // One of the menu's lines and what it runs; whether it can run.
  bool menuLine(const MenuLine& menu) {
    text_ += std::string(1, menu.choice) + "  " + std::string(menu.line) + "\n";
    // Only a rule other than waiting on failure gets a line in the report.
    switch (commands_.settings.pauseFor(menu.line)) {
      case PauseRule::Always:
        text_ += "   waits for Enter after every run ([pause] always)\n";
        break;
      case PauseRule::Never:
        text_ += "   never waits for Enter ([pause] never)\n";
        break;
      case PauseRule::OnFailure:
        break;
    }
    // find() gives null for a line that is left empty or mapped twice too, so such a line can
    // still run from a drive.
    if (const Mapping* mapping = commands_.find(menu.line))
      return unixSide(*mapping);
    const std::variant<DriveProgram, DriveMiss> found =
        FindDriveProgram(commands_, menu.line);
    if (const DriveProgram* program = std::get_if<DriveProgram>(&found)) {
      text_ += "   runs in DOSBox: " + Visible(program->file) + "\n";
      if (!probes_.findOnPath("dosbox")) {
        text_ += "   but DOSBox is not installed (dosbox is not on PATH)\n";
        return false;
      }
      if (probes_.haveDisplay) return true;
      text_ +=
          "   but DOSBox has no display here (DISPLAY, WAYLAND_DISPLAY "
          "and SDL_VIDEODRIVER are unset)\n";
      return false;
    }
    // No program was found, so the variant holds a DriveMiss. The reason from the mappings comes
    // first, the one from the drives after it.
    std::string why = whyNotMapped(menu.line);
    const std::string miss = DescribeMiss(std::get<DriveMiss>(found));
    if (!miss.empty()) why += "; " + miss;
    text_ += "   nothing: " + why + "\n";
    return false;
  }

  // A program that only the shell can read counts as able to run, so the total may include lines
  // that were not checked.
  bool unixSide(const Mapping& mapping) {
    text_ += "   runs: " + Visible(mapping.unixLine) + "\n";
    const UnixProgram program = ProgramOf(mapping.unixLine);
    const std::string word = Visible(program.word);
    switch (program.kind) {
      case UnixProgram::Kind::Builtin:
        // The word is empty when the Unix side has assignments alone or starts with an operator,
        // as "(cd /x; ls)" does.
        if (!program.word.empty())
          text_ += "   " + word + " is a shell builtin\n";
        return true;
      case UnixProgram::Kind::Unknown:
        text_ += "   its program is not checked: only the shell can read " +
                 word + "\n";
        return true;
      case UnixProgram::Kind::Named:
        break;
    }
    if (std::optional<std::string> found = located(program.word)) {
      if (*found != program.word)
        text_ += "   " + word + " is " + Visible(*found) + "\n";
      return true;
    }
    if (program.word.find('/') != std::string::npos)
      text_ += "   but " + word + " is not there or cannot be run\n";
    else
      text_ += "   but " + word + " is not on PATH\n";
    return false;
  }

  // "~/" is tested first because it holds a slash too. With HOME=/home/a, "~/bin/x" becomes
  // "/home/a/bin/x"; substr(1) keeps the slash. A word with a slash is tried as it stands, and any
  // other goes to PATH.
  std::optional<std::string> located(const std::string& word) {
    if (word.starts_with("~/")) {
      const std::optional<std::string> home =
          probes_.environment ? probes_.environment("HOME") : std::nullopt;
      if (!home) return std::nullopt;
      const std::string path = *home + word.substr(1);
      if (probes_.canRun(path)) return path;
      return std::nullopt;
    }
    if (word.find('/') != std::string::npos) {
      if (probes_.canRun(word)) return word;
      return std::nullopt;
    }
    return probes_.findOnPath(word);
  }

  // Called once find() has failed. A single filled mapping would have been found, so `filled`
  // holds none or several; empty lines are given as the reason only when there are none filled.
  std::string whyNotMapped(std::string_view line) {
    std::vector<int> filled, empty;
    for (const Mapping& mapping : commands_.mappings)
      if (SameDosText(mapping.dosLine, line))
        (mapping.unixLine.empty() ? empty : filled)
            .push_back(mapping.lineNumber);
    if (filled.size() > 1)
      return "mapped more than once, on " + Lines(filled) +
             ", and none of them runs";
    if (!empty.empty()) return "left empty on " + Lines(empty);
    return "not in the file";
  }

  void warnings() {
    constexpr int kNearMissesShown = 20;
    std::vector<std::string> lines;
    int strangers = 0;
    const auto stranger = [&](std::string_view what, std::string_view dosLine,
                              int lineNumber) {
      // The order matters: a menu line returns before it is counted, and past the limit lines are
      // counted but no nearest line is searched for. With 25 strangers, 20 are shown and the last
      // line says 5 more. Mappings and pauses share the limit.
      if (IsMenuLine(dosLine) || ++strangers > kNearMissesShown) return;
      std::string warning = "line " + std::to_string(lineNumber) + ": " +
                            std::string(what) + "\"" + Visible(dosLine) +
                            "\" is none of the menu's lines";
      if (std::optional<std::string_view> near = NearestMenuLine(dosLine))
        warning += "; " + std::string(*near) + "?";
      lines.push_back(warning);
    };
    for (const Mapping& mapping : commands_.mappings)
      stranger("", mapping.dosLine, mapping.lineNumber);
    // A pause meant for a line the menu never runs changes nothing.
    for (const RunSettings::OwnPause& own : commands_.settings.ownPauses())
      stranger("[pause] for ", own.dosLine, own.lineNumber);
    if (strangers > kNearMissesShown)
      lines.push_back("(and " + std::to_string(strangers - kNearMissesShown) +
                      " more lines that are none of the menu's)");
    // drive() gives null for a letter named twice, so comparing addresses leaves out folders that
    // are not used and would only add a second complaint.
    for (const DriveFolder& drive : commands_.drives)
      if (commands_.drive(drive.letter) == &drive &&
          !probes_.isFolder(drive.folder))
        lines.push_back("line " + std::to_string(drive.lineNumber) +
                        ": drive " + std::string(1, drive.letter) +
                        ":'s folder " + Visible(drive.folder) +
                        " is not there");
    section("Warnings:", lines);
  }

  void unused() {
    std::vector<std::string> lines;
    for (const ParseError& error : commands_.errors)
      lines.push_back("line " + std::to_string(error.lineNumber) + ": " +
                      error.message);
    // errorCount includes the errors that found no room in the list, so the difference is how many
    // are not shown.
    const int more =
        commands_.errorCount - static_cast<int>(commands_.errors.size());
    if (more > 0) lines.push_back("(and " + std::to_string(more) + " more)");
    section("Lines not used:", lines);
  }

  void section(const std::string& title,
               const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    text_ += "\n" + title + "\n";
    for (const std::string& line : lines) text_ += "  " + line + "\n";
  }

  const CheckedFile& file_;
  const Commands& commands_;
  const CheckProbes& probes_;
  std::string text_;
};

}  // namespace

UnixProgram ProgramOf(std::string_view unixLine) {
  std::string_view rest = unixLine;
  std::string_view word = NextWord(rest);
  // The loop stops at a value with quotes or expansions, since it may hold blanks: A="x y" prog
  // splits after "x, and y" would pass for the program.
  while (IsAssignment(word)) {
    if (OnlyTheShellCanRead(word))
      return {UnixProgram::Kind::Unknown, std::string(word)};
    word = NextWord(rest);
  }
  // "exec ~/bin/node 1" gives "~/bin/node". Before an option, as in "command -v x", the word stays
  // "command" and counts as a builtin.
  if (word == "exec" || word == "command") {
    std::string_view after = rest;
    const std::string_view next = NextWord(after);
    if (!next.empty() && !next.starts_with('-')) word = next;
  }
  const std::string text(word);
  // Shell words go before the test for quoting, which would take "[" for a pattern.
  if (word.empty() || IsShellWord(word))
    return {UnixProgram::Kind::Builtin, text};
  if (OnlyTheShellCanRead(word)) return {UnixProgram::Kind::Unknown, text};
  return {UnixProgram::Kind::Named, text};
}

CheckReport CheckCommands(const CheckedFile& file, const CheckProbes& probes) {
  return Report(file, probes).make();
}

}  // namespace comspec
