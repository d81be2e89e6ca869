/*
 * Turns the bracketed lines of a commands file into settings and answers what holds for a DOS
 * line. ReadSettingLine only splits a line into parts; setPause and setLog then judge and store
 * them with their line number. A repeated setting is marked and not erased, so pauseFor and
 * lines() pass over it while later repeats can still name the first line. Pauses of single lines
 * are stored and looked up under FoldDosText, so both sides must keep using it.
 */
#include "comspec/run_settings.h"

#include <algorithm>

#include "comspec/dos_names.h"
#include "comspec/visible_text.h"

namespace comspec {

namespace {

constexpr std::string_view kForms =
    "expected \"[pause] = on-failure\", \"[pause] DOS command line = always\" "
    "or \"[log] = file\"";

std::optional<PauseRule> PauseRuleNamed(std::string_view name) {
  if (SameDosText(name, "on-failure")) return PauseRule::OnFailure;
  if (SameDosText(name, "always")) return PauseRule::Always;
  if (SameDosText(name, "never")) return PauseRule::Never;
  return std::nullopt;
}

// The reverse of PauseRuleNamed: lines() writes these words into a commands file, so each must be
// one that PauseRuleNamed reads back.
std::string_view NameOf(PauseRule rule) {
  switch (rule) {
    case PauseRule::Always:
      return "always";
    case PauseRule::Never:
      return "never";
    case PauseRule::OnFailure:
      break;
  }
  return "on-failure";
}

std::string Twice(std::string_view what, int first) {
  return std::string(what) + " is set twice, first on line " +
         std::to_string(first) + ": neither is used";
}

}  // namespace

// The line must start with "[", as IsSettingLine tells, since the first character is dropped
// unseen. In "[pause] C:\TG\TGNODE.EXE = never" the bracket closes at 6, so the name is the 5
// characters from 1, "pause".
std::variant<SettingLine, std::string> ReadSettingLine(std::string_view line) {
  const std::size_t close = line.find(']');
  if (close == std::string_view::npos) return std::string(kForms);
  const std::string_view name = line.substr(1, close - 1);
  SettingLine setting;
  if (SameDosText(name, "pause"))
    setting.name = SettingLine::Name::Pause;
  else if (SameDosText(name, "log"))
    setting.name = SettingLine::Name::Log;
  else
    return "no setting \"[" + Visible(name) +
           "]\": the settings are [pause] and [log]";
  const std::string_view rest = line.substr(close + 1);
  // The first "=" after the bracket divides the line, so a value may hold more of them: "[log] =
  // a=b" gives "a=b".
  const std::size_t equals = rest.find('=');
  if (equals == std::string_view::npos) return std::string(kForms);
  setting.dosLine = TrimBlanks(rest.substr(0, equals));
  setting.value = TrimBlanks(rest.substr(equals + 1));
  return setting;
}

std::vector<std::string> RunSettings::lines() const {
  std::vector<std::string> lines;
  if (everyLine_ && !everyLine_->twice)
    lines.push_back("[pause] = " + std::string(NameOf(everyLine_->rule)));
  std::vector<std::string> own;
  for (const auto& [line, entry] : lines_)
    if (!entry.twice)
      own.push_back("[pause] " + line + " = " +
                    std::string(NameOf(entry.rule)));
  // The map has no order of its own; sorting gives the same lines each time.
  std::sort(own.begin(), own.end());
  lines.insert(lines.end(), own.begin(), own.end());
  if (log_) lines.push_back("[log] = " + *log_);
  return lines;
}

// Unlike lines(), this keeps the DOS lines set twice, with the spelling and line number of the
// first.
std::vector<RunSettings::OwnPause> RunSettings::ownPauses() const {
  std::vector<OwnPause> pauses;
  for (const auto& [line, entry] : lines_)
    pauses.push_back({entry.written, entry.lineNumber});
  std::sort(pauses.begin(), pauses.end(),
            [](const OwnPause& a, const OwnPause& b) {
              return a.lineNumber < b.lineNumber;
            });
  return pauses;
}

PauseRule RunSettings::pauseFor(std::string_view dosLine) const {
  const auto it = lines_.find(FoldDosText(dosLine));
  // An own pause set twice counts as none: with "[pause] = always" the answer is then Always, not
  // OnFailure.
  if (it != lines_.end() && !it->second.twice) return it->second.rule;
  if (everyLine_ && !everyLine_->twice) return everyLine_->rule;
  return PauseRule::OnFailure;
}

std::optional<std::string> RunSettings::setPause(const SettingLine& setting,
                                                 int lineNumber) {
  // Checked before anything is stored, so a line with an unknown rule does not count as the first
  // of two.
  const std::optional<PauseRule> rule = PauseRuleNamed(setting.value);
  if (!rule)
    return "[pause] takes on-failure, always or never, not \"" +
           Visible(setting.value) + "\"";
  if (setting.dosLine.empty()) {
    if (everyLine_) {
      everyLine_->twice = true;
      return Twice("[pause]", everyLine_->lineNumber);
    }
    everyLine_ = Entry{*rule, lineNumber, false, {}};
    return std::nullopt;
  }
  // try_emplace leaves an entry that is there untouched, so the number reported is that of the
  // first line, even at a third.
  auto [it, added] =
      lines_.try_emplace(FoldDosText(setting.dosLine),
                         Entry{*rule, lineNumber, false, setting.dosLine});
  if (added) return std::nullopt;
  it->second.twice = true;
  return Twice("[pause] for \"" + Visible(setting.dosLine) + "\"",
               it->second.lineNumber);
}

std::optional<std::string> RunSettings::setLog(std::string file,
                                               int lineNumber) {
  // The second setting empties log_, so logTwice_ is what keeps a third from being taken as the
  // first.
  if (log_ || logTwice_) {
    logTwice_ = true;
    log_.reset();
    return Twice("[log]", logLine_);
  }
  log_ = std::move(file);
  logLine_ = lineNumber;
  return std::nullopt;
}

}  // namespace comspec
