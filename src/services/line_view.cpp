#include "services/line_view.h"

namespace {

constexpr std::uint8_t kBlank = ' ';

}  // namespace

// While the echo is drawn, the Console writes the screen even when written
// text goes to standard output.
class LineView::OnScreen {
 public:
  explicit OnScreen(const LineView& view)
      : console_(view.console_), redirected_(view.outputRedirected_) {
    if (redirected_) console_.setOutputRedirected(false);
  }
  ~OnScreen() {
    if (redirected_) console_.setOutputRedirected(true);
  }
  OnScreen(const OnScreen&) = delete;
  OnScreen& operator=(const OnScreen&) = delete;

 private:
  Console& console_;
  bool redirected_;
};

void LineView::begin(bool echo, bool outputRedirected) {
  echo_ = echo;
  outputRedirected_ = outputRedirected;
  at_ = 0;
  covered_ = 0;
  if (!echo_) return;
  const OnScreen screen(*this);
  if (console_.cursor().column <= console_.screenWidth()) return;
  console_.putCharacter(kBlank);
  stepLeft();
}

void LineView::show(const LineEditor& editor, std::size_t changedFrom) {
  if (!echo_) return;
  const OnScreen screen(*this);
  const std::span<const std::uint8_t> text = editor.text();
  if (changedFrom != LineEditor::kUnchanged) {
    moveTo(changedFrom, text);
    for (; at_ < text.size(); ++at_) console_.putCharacter(text[at_]);
    for (; at_ < covered_; ++at_) console_.putCharacter(kBlank);
    covered_ = text.size();
  }
  moveTo(editor.cursor(), text);
  keepOffPastLastColumn(editor);
}

void LineView::lineEnd() {
  if (!echo_) return;
  const OnScreen screen(*this);
  console_.lineEnd();
}

// Left one cell at a time; right by writing what the cursor passes over, so
// that a move across the end of a row follows the row below.
void LineView::moveTo(std::size_t position,
                      std::span<const std::uint8_t> text) {
  for (; at_ > position; --at_) stepLeft();
  for (; at_ < position; ++at_)
    console_.putCharacter(at_ < text.size() ? text[at_] : kBlank);
}

void LineView::stepLeft() {
  const ScreenPosition at = console_.cursor();
  if (at.column > 1)
    console_.moveCursor({at.row, at.column - 1});
  else if (at.row > 1)
    console_.moveCursor({at.row - 1, console_.screenWidth()});
}

// Behind the last column the cursor would show on the wrong row: write the
// cell it stands for at the start of the next row and step back onto it.
void LineView::keepOffPastLastColumn(const LineEditor& editor) {
  if (console_.cursor().column <= console_.screenWidth()) return;
  const std::span<const std::uint8_t> text = editor.text();
  const std::size_t position = editor.cursor();
  console_.putCharacter(position < text.size() ? text[position] : kBlank);
  stepLeft();
}
