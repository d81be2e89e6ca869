// The answer line's editing cases, read from the files in
// tests/unit/answer_line/: keys in, the line and the screen out. A new case
// is a few lines in one of them:
//
//   case HomeThenTypeReplaces
//   keys "12" Home "x"
//   line "x2" 1 overwrite
//   screen "? x2" 4 overwrite
//   answer "x2"
//
// `keys`: text in quotes types its characters one key each, a bare word is
// a key by name (tests/support/key_names.h), <Keypad Home> a name with
// blanks. Then any of:
//   line TEXT CURSOR MODE  the line editor, the keys typed one at a time:
//                          its text, cursor (from 0) and mode
//   screen ROW COLUMN MODE the answer reader at the prompt "? ", waiting for
//                          a further key: row 1 (trailing blanks dropped,
//                          control bytes as ~), the cursor's column, and
//                          its shape for the mode
//   answer TEXT            the answer reader's answer after the keys and
//                          Enter
// In quotes \" is a quote, \\ a backslash and \xNN any byte. A line that
// starts with # is a comment.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "services/line_editor.h"
#include "services/services.h"
#include "support/fake_platform.h"
#include "support/key_names.h"
#include "support/screen_text.h"

namespace {

struct LineWanted {
  std::string text;
  std::size_t cursor = 0;
  EditMode mode = EditMode::Overwrite;
};

struct ScreenWanted {
  std::string row;
  int column = 1;
  CursorShape shape = CursorShape::Overwrite;
};

struct AnswerLineCase {
  std::string name;
  std::string where;  // file:line of its `case` line
  std::string error;  // a fault in the file, reported as the case's failure
  Keys keys;
  std::optional<LineWanted> line;
  std::optional<ScreenWanted> screen;
  std::optional<std::string> answer;
};

// Where the case is, in a test's name and its failures.
void PrintTo(const AnswerLineCase& c, std::ostream* out) { *out << c.where; }

// --- reading the files -------------------------------------------------------

AnswerLineCase Faulty(std::string name, std::string where, std::string error) {
  AnswerLineCase c;
  c.name = std::move(name);
  c.where = std::move(where);
  c.error = std::move(error);
  return c;
}

// The words of one line: "quoted text", <a key name>, or bare words.
class Words {
 public:
  explicit Words(std::string_view text) : text_(text) {}

  bool done() {
    skipBlanks();
    return at_ >= text_.size();
  }
  bool quoted() {
    skipBlanks();
    return at_ < text_.size() && text_[at_] == '"';
  }
  // The next word; a quoted one without its quotes and escapes.
  std::string next(std::string& error) {
    skipBlanks();
    if (at_ >= text_.size()) return error = "a word is missing", "";
    if (text_[at_] == '"') return quotedText(error);
    if (text_[at_] == '<') {
      const std::size_t end = text_.find('>', at_);
      if (end == std::string_view::npos) return error = "no closing >", "";
      std::string name(text_.substr(at_ + 1, end - at_ - 1));
      at_ = end + 1;
      return name;
    }
    const std::size_t end = std::min(text_.find(' ', at_), text_.size());
    std::string word(text_.substr(at_, end - at_));
    at_ = end;
    return word;
  }

 private:
  void skipBlanks() {
    while (at_ < text_.size() && text_[at_] == ' ') ++at_;
  }
  std::string quotedText(std::string& error) {
    std::string text;
    for (++at_; at_ < text_.size(); ++at_) {
      const char c = text_[at_];
      if (c == '"') {
        ++at_;
        return text;
      }
      if (c != '\\') {
        text += c;
      } else if (at_ + 1 < text_.size() && text_[at_ + 1] == 'x' &&
                 at_ + 3 < text_.size()) {
        const std::string hex(text_.substr(at_ + 2, 2));
        if (hex.find_first_not_of("0123456789abcdefABCDEF") !=
            std::string::npos)
          return error = "\\x without two hex digits", text;
        text += static_cast<char>(std::stoi(hex, nullptr, 16));
        at_ += 3;
      } else if (at_ + 1 < text_.size()) {
        text += text_[++at_];
      }
    }
    error = "no closing quote";
    return text;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

// A count or a column: digits only.
std::size_t Number(const std::string& word, std::string& error) {
  if (word.empty() || word.size() > 4 ||
      word.find_first_not_of("0123456789") != std::string::npos) {
    if (error.empty()) error = "\"" + word + "\" is no number";
    return 0;
  }
  return std::stoul(word);
}

std::optional<EditMode> ModeNamed(const std::string& word) {
  if (word == "overwrite") return EditMode::Overwrite;
  if (word == "insert") return EditMode::Insert;
  return std::nullopt;
}

// Reads one expectation or the keys into `c`; false with `error` set on a
// fault.
bool ReadLine(AnswerLineCase& c, const std::string& keyword, Words& words,
              std::string& error) {
  if (keyword == "keys") {
    while (!words.done() && error.empty()) {
      const bool text = words.quoted();
      const std::string word = words.next(error);
      if (text) {
        c.keys = c.keys + chars(word);
        continue;
      }
      try {
        key(word);
      } catch (const std::invalid_argument&) {
        error = "no key is named " + word;
      }
      c.keys.push_back(word);
    }
  } else if (keyword == "line") {
    LineWanted line;
    line.text = words.next(error);
    const std::string cursor = words.next(error);
    const auto mode = ModeNamed(words.next(error));
    if (!mode) error = "the mode is overwrite or insert";
    if (!error.empty()) return false;
    line.cursor = Number(cursor, error);
    line.mode = *mode;
    c.line = line;
  } else if (keyword == "screen") {
    ScreenWanted screen;
    screen.row = words.next(error);
    const std::string column = words.next(error);
    const auto mode = ModeNamed(words.next(error));
    if (!mode) error = "the mode is overwrite or insert";
    if (!error.empty()) return false;
    screen.column = static_cast<int>(Number(column, error));
    screen.shape = *mode == EditMode::Insert ? CursorShape::Insert
                                             : CursorShape::Overwrite;
    c.screen = screen;
  } else if (keyword == "answer") {
    c.answer = words.next(error);
  } else {
    error = "unknown line \"" + keyword + "\"";
  }
  if (error.empty() && !words.done()) error = "more words than the line takes";
  return error.empty();
}

std::vector<AnswerLineCase> ReadFile(const std::string& path,
                                     const std::string& file) {
  std::vector<AnswerLineCase> cases;
  std::ifstream in(path);
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    const std::string where = file + ":" + std::to_string(number);
    if (text.empty() || text[0] == '#') continue;
    Words words(text);
    std::string error;
    const std::string keyword = words.next(error);
    if (keyword == "case") {
      AnswerLineCase c;
      c.name = words.next(error);
      c.where = where;
      c.error = error;
      cases.push_back(c);
      continue;
    }
    if (cases.empty()) {
      cases.push_back(Faulty("BeforeAnyCase", where, "a line before any case"));
      continue;
    }
    if (!ReadLine(cases.back(), keyword, words, error) &&
        cases.back().error.empty())
      cases.back().error = where + ": " + error;
  }
  for (AnswerLineCase& c : cases)
    if (c.error.empty() && !c.line && !c.screen && !c.answer)
      c.error = "the case expects nothing";
  return cases;
}

std::vector<AnswerLineCase> ReadCases() {
  const std::string dir = ANSWER_LINE_CASES;
  std::vector<std::string> files;
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* entry = readdir(d)) {
      const std::string name = entry->d_name;
      if (name.size() > 5 && name.ends_with(".test")) files.push_back(name);
    }
    closedir(d);
  }
  std::sort(files.begin(), files.end());
  std::vector<AnswerLineCase> cases;
  for (const std::string& file : files) {
    for (AnswerLineCase& c : ReadFile(dir + "/" + file, file)) {
      c.name = file.substr(0, file.size() - 5) + "_" + c.name;
      cases.push_back(std::move(c));
    }
  }
  if (cases.empty())
    cases.push_back(Faulty("NoCases", dir, "no case files in " + dir));
  return cases;
}

// --- running a case ----------------------------------------------------------

std::function<void(Services&)> runningCycle;

enum class Ending { Returned, ProgramEnded, WaitingForKey };

void PrintTo(Ending ending, std::ostream* out) {
  constexpr const char* kNames[] = {"returned", "the program ended",
                                    "waiting for a further key"};
  *out << kNames[static_cast<int>(ending)];
}

// The answer reader on the fake platform, reading one line at the prompt
// "? " with the keys typed ahead, into an item that holds an older value.
struct Reader {
  explicit Reader(const Keys& keys) {
    for (const std::string& name : keys) platform.typeKey(key(name));
    constexpr std::string_view kOlder = "old";
    std::copy(kOlder.begin(), kOlder.end(), answer.bytes.begin());
    answer.length = static_cast<std::uint8_t>(kOlder.size());
  }
  Ending read() {
    bool returned = false;
    runningCycle = [this, &returned](Services& s) {
      AnswerString* items[] = {&answer};
      s.answerReader.readAnswer({0x1000, 0x0010}, {}, items);
      returned = true;
    };
    try {
      services.lifecycle.StartUp(services,
                                 [](Services& s) { runningCycle(s); });
    } catch (const ProgramEnded&) {
      return returned ? Ending::Returned : Ending::ProgramEnded;
    } catch (const ScriptExhausted&) {
      return Ending::WaitingForKey;
    }
    return Ending::Returned;
  }
  std::string row1() const {
    const std::string screen = ScreenText(platform);
    return screen.substr(0, screen.find('\n'));
  }

  FakePlatform platform;
  Services services{platform};
  AnswerString answer;
};

class AnswerLine : public testing::TestWithParam<AnswerLineCase> {};

TEST_P(AnswerLine, KeysGiveTheLineAndTheScreen) {
  const AnswerLineCase& c = GetParam();
  SCOPED_TRACE(c.where);
  ASSERT_EQ(c.error, "");
  if (c.line) {
    LineEditor editor;
    for (const std::string& name : c.keys) {
      editor.act(KeyboardKeyMeaning(key(name), KeyboardKind::Enhanced));
      editor.putWaitingGroup();
    }
    EXPECT_EQ(std::string(editor.text().begin(), editor.text().end()),
              c.line->text)
        << "line";
    EXPECT_EQ(editor.cursor(), c.line->cursor) << "line's cursor";
    EXPECT_EQ(editor.mode(), c.line->mode) << "line's mode";
  }
  if (c.screen) {
    Reader reader(c.keys);
    EXPECT_EQ(reader.read(), Ending::WaitingForKey);
    EXPECT_EQ(reader.row1(), c.screen->row) << "screen";
    EXPECT_EQ(reader.platform.cursorAt, (ScreenPosition{1, c.screen->column}))
        << "screen's cursor";
    EXPECT_TRUE(reader.platform.cursorShown);
    EXPECT_EQ(reader.platform.cursorShape, c.screen->shape) << "cursor shape";
  }
  if (c.answer) {
    Reader reader(c.keys + Keys{"Enter"});
    EXPECT_EQ(reader.read(), Ending::Returned) << "no answer after Enter";
    EXPECT_EQ(std::string(reader.answer.text()), *c.answer) << "answer";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, AnswerLine, testing::ValuesIn(ReadCases()),
                         [](const testing::TestParamInfo<AnswerLineCase>& i) {
                           return i.param.name;
                         });

}  // namespace
