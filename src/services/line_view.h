// Keeps the screen in step with the line editor: the line's cells from the
// first change on, the blanks behind a line that got shorter, and the
// cursor, all through the Console's own cursor moves and put character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "services/console.h"
#include "services/line_editor.h"

class LineView {
 public:
  explicit LineView(Console& console) : console_(console) {}

  // Before the first key of a line. `echo` false: the line is shown
  // nowhere. `outputRedirected`: the Console sends written text to standard
  // output, but the echo still belongs on the screen. A cursor standing past
  // the last column is taken to the start of the next row, where the line
  // then begins.
  void begin(bool echo, bool outputRedirected);
  // Makes the screen match the editor; `changedFrom` as the editor's
  // takeChangedFrom gives it.
  void show(const LineEditor& editor, std::size_t changedFrom);
  // A line end on the screen, behind an echo whose text went elsewhere.
  void lineEnd();

 private:
  class OnScreen;

  void moveTo(std::size_t position, std::span<const std::uint8_t> text);
  void stepLeft();
  void keepOffPastLastColumn(const LineEditor& editor);

  Console& console_;
  bool echo_ = true;
  bool outputRedirected_ = false;
  std::size_t at_ = 0;       // the line position the screen cursor is at
  std::size_t covered_ = 0;  // how many cells the shown line takes
};
