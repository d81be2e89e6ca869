// The commands file's settings of how lines are run: when the bridge waits
// for Enter after a run, and the log. A setting's line starts with its name
// in brackets, which no DOS command line can start with:
//
//   [pause] = always                   every line
//   [pause] C:\TG\TGNODE.EXE = never   one line, before the setting above
//   [log] = ~/tdwarden.log
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace comspec {

// When the bridge stops after a run so that its output can be read.
enum class PauseRule {
  OnFailure,  // a status other than 0, a signal, or a program that cannot start
  Always,
  Never,
};

// A line that starts with "[".
inline bool IsSettingLine(std::string_view line) {
  return line.starts_with('[');
}

struct SettingLine {
  enum class Name { Pause, Log };
  Name name = Name::Pause;
  std::string dosLine;  // between the name and "=", blanks dropped
  std::string value;    // after "=", as written
};

// The parts of a setting's line, or why it is none.
std::variant<SettingLine, std::string> ReadSettingLine(std::string_view line);

class RunSettings {
 public:
  // The line's own pause, else the one for every line, else on-failure.
  PauseRule pauseFor(std::string_view dosLine) const;
  const std::optional<std::string>& log() const { return log_; }
  // The settings taken, each as a line that means the same in a commands
  // file of any folder: what --init copies from the system's file.
  std::vector<std::string> lines() const;
  // The DOS lines that have a pause of their own, as written, in the
  // file's order, with the line of the file that sets each.
  struct OwnPause {
    std::string dosLine;
    int lineNumber = 0;
  };
  std::vector<OwnPause> ownPauses() const;

  // Each returns why the setting is not taken, or nothing. A setting made
  // twice is not taken at all: which one was meant is not known.
  std::optional<std::string> setPause(const SettingLine& setting,
                                      int lineNumber);
  std::optional<std::string> setLog(std::string file, int lineNumber);

 private:
  struct Entry {
    PauseRule rule = PauseRule::OnFailure;
    int lineNumber = 0;
    bool twice = false;
    std::string written;  // a line's own: its DOS line as the file has it
  };
  std::optional<Entry> everyLine_;
  std::unordered_map<std::string, Entry> lines_;  // by FoldDosText
  std::optional<std::string> log_;
  int logLine_ = 0;
  bool logTwice_ = false;
};

}  // namespace comspec
