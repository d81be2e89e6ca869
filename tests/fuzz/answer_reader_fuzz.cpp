// The answer reader on the fake platform: any keys, typed ahead or one at a
// time, or any redirected input bytes, at any screen size and with a small
// string space. It must return or end the program; the cursor and every
// cell it writes stay on the screen; the line never grows past 255.
//
// The input: flags (bit 0 input redirected, bit 1 output redirected, bit 2
// no question mark, bit 3 no line end, bit 4 function-key line on), width,
// height, string space bytes (in fours) and temporaries, items per line, a
// 16-bit pattern of what keyWaiting answers, where the display says the
// cursor is at the start (row, column), the prompt's length and the prompt,
// then the keys (or the redirected bytes).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "fuzz_platform.h"
#include "screen_checks.h"
#include "services/line_editor.h"
#include "services/services.h"
#include "support/fake_platform.h"

namespace {

// The editing keys a user presses, for the bytes E0h-FDh of the key stream.
constexpr PcKey kEditingKeys[] = {
    {0xE0, scan::Left},
    {0xE0, scan::Right},
    {0xE0, scan::Home},
    {0xE0, scan::End},
    {0xE0, scan::Del},
    {0xE0, scan::Ins},
    {0xE0, scan::CtrlLeft},
    {0xE0, scan::CtrlRight},
    {0xE0, scan::CtrlEnd},
    {0x08, scan::Backspace},
    {0x0D, scan::Enter},
    {0x1B, scan::Esc},
    {0x09, scan::Tab},
    {0x0A, scan::Enter},
    {0x14, 0x14},  // Ctrl+T
    {0x0D, scan::GreyKeypad},
    {0, scan::Left},
    {0, scan::Right},
    {0, scan::Home},
    {0, scan::End},
    {0, scan::Del},
    {0, scan::Ins},
    {0, scan::F1},
    {0, scan::ShiftF1},
    {0, scan::Up},
    {0, scan::Down},
    {0x7F, scan::Backspace},
    {0x05, 0x12},  // Ctrl+E
    {0x15, 0x16},  // Ctrl+U
    {0x12, 0x13},  // Ctrl+R
};
static_assert(sizeof kEditingKeys / sizeof kEditingKeys[0] == 0xFE - 0xE0);

std::deque<KeyEvent> keysFrom(std::string_view stream) {
  std::deque<KeyEvent> keys;
  for (std::size_t i = 0; i < stream.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(stream[i]);
    if (b == 0xFE) {
      keys.push_back({KeyStatus::HangUp, {}});
    } else if (b == 0xFF && i + 2 < stream.size()) {
      keys.push_back({KeyStatus::Key,
                      {static_cast<std::uint8_t>(stream[i + 1]),
                       static_cast<std::uint8_t>(stream[i + 2])}});
      i += 2;
    } else if (b >= 0xE0 && b < 0xFE) {
      keys.push_back({KeyStatus::Key, kEditingKeys[b - 0xE0]});
    } else {
      keys.push_back({KeyStatus::Key, {b, 0}});
    }
  }
  return keys;
}

// The editor alone on the same keys: its line and cursor within bounds
// after every key, whether the waiting group goes in early or late.
void checkEditor(const std::deque<KeyEvent>& keys, bool redirected,
                 std::string_view bytes, std::uint16_t pattern) {
  LineEditor editor;
  const std::size_t count = redirected ? bytes.size() : keys.size();
  for (std::size_t i = 0; i < count; ++i) {
    if ((pattern >> (i % 16)) & 1) editor.putWaitingGroup();
    KeyMeaning meaning;
    if (redirected) {
      meaning = StandardInputByteMeaning(static_cast<std::uint8_t>(bytes[i]));
    } else {
      if (keys[i].status == KeyStatus::HangUp) return;
      // Both kinds of keyboard, by the pattern's top bit.
      meaning = KeyboardKeyMeaning(keys[i].key, (pattern >> 15) & 1
                                                    ? KeyboardKind::Standard
                                                    : KeyboardKind::Enhanced);
    }
    const std::size_t before = editor.length();
    const EditOutcome outcome = editor.act(meaning);
    FUZZ_CHECK(editor.length() <= LineEditor::kMaxLength);
    FUZZ_CHECK(editor.cursor() <= editor.length());
    FUZZ_CHECK(editor.waiting() <= LineEditor::kGroupSize);
    FUZZ_CHECK(outcome.bells >= 0);
    const std::size_t changed = editor.takeChangedFrom();
    FUZZ_CHECK(changed == LineEditor::kUnchanged ||
               changed <= std::max(before, editor.length()));
    if (outcome.event == EditEvent::Break) return;
    if (outcome.event == EditEvent::LineComplete) {
      FUZZ_CHECK(editor.waiting() == 0);
      editor = LineEditor{};
    }
  }
}

struct Case {
  std::uint8_t flags = 0;
  std::size_t items = 1;
  std::string prompt;
};

struct Run {
  FuzzPlatform* platform = nullptr;
  Case request;
};
Run* running = nullptr;

void readAnswers(Services& services) {
  const Case& c = running->request;
  AnswerRequest request;
  request.prompt = c.prompt;
  request.showQuestionMark = !(c.flags & 4);
  request.writeLineEnd = !(c.flags & 8);
  AnswerString answers[4];
  AnswerString* items[] = {&answers[0], &answers[1], &answers[2], &answers[3]};
  for (int line = 0; line < 3; ++line) {
    services.answerReader.readAnswer({0x1000, 0x0010}, request,
                                     std::span(items, c.items));
    std::size_t total = 0;
    for (std::size_t i = 0; i < c.items; ++i) total += answers[i].length;
    FUZZ_CHECK(total <= LineEditor::kMaxLength);
    const ScreenPosition at = services.console.cursor();
    const ScreenSize size = running->platform->fake.size;
    FUZZ_CHECK(at.row >= 1 && at.row <= size.height);
    FUZZ_CHECK(at.column >= 1 && at.column <= size.width + 1);
  }
}

void runReader(FuzzPlatform& platform, const Case& c, std::size_t bytes,
               std::size_t temporaries) {
  Services services(platform);
  services.answerReader.setStringSpace(bytes, temporaries);
  if (c.flags & 16) services.console.switchFunctionKeyLine();
  Run run{&platform, c};
  running = &run;
  try {
    services.lifecycle.StartUp(services, readAnswers);
  } catch (const ProgramEnded& end) {
    FUZZ_CHECK(end.exitCode == 0);
  } catch (const ScriptExhausted&) {
    // Waiting for a key that never comes: a state the program may be in.
  } catch (const std::out_of_range& e) {
    fuzzFailure(e.what());
  }
  running = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  FuzzInput input(data, size);
  Case c;
  c.flags = input.byte();
  const ScreenSize screen{input.inRange(1, 160), input.inRange(1, 40)};
  const std::size_t bytes = input.byte() * 4u;
  const std::size_t temporaries = input.byte() % 10;
  c.items = 1 + input.byte() % 4;
  const std::uint8_t patternHigh = input.byte();
  const auto pattern =
      static_cast<std::uint16_t>(patternHigh << 8 | input.byte(0xFF));
  const ScreenPosition report{1 + input.byte() % screen.height,
                              1 + input.byte() % (screen.width + 1)};
  c.prompt = std::string(input.bytes(input.byte() % 16));
  const std::string_view stream = input.rest();

  FuzzPlatform platform(screen, pattern);
  const bool redirected = c.flags & 1;
  platform.fake.inputRedirected = redirected;
  platform.fake.outputRedirected = c.flags & 2;
  platform.fake.cursorReport = report;
  std::deque<KeyEvent> keys = keysFrom(stream);
  if (redirected) {
    for (char b : stream)
      platform.fake.standardInput.push_back(static_cast<std::uint8_t>(b));
  } else {
    platform.fake.keys = keys;
  }
  runReader(platform, c, bytes, temporaries);
  checkGrid(platform.fake);
  checkEndCursor(platform.fake);
  checkEditor(keys, redirected, stream, pattern);
  return 0;
}
