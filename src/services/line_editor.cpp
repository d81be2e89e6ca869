/*
 * Gathers typed characters in a group and puts them into the line together; any later key that is
 * not ignored settles the group before taking effect itself. Edits that add text go through putIn,
 * which refuses to exceed kMaxLength, and those that remove text through deleteAt or cutFrom.
 * These three record the earliest altered position until takeChangedFrom collects it. After each
 * key the cursor stands within the text or just behind it.
 */
#include "services/line_editor.h"

#include <algorithm>
#include <utility>

namespace {

constexpr bool isWordCharacter(std::uint8_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
         (c >= 'a' && c <= 'z');
}

// The editing keys after which a typed character replaces rather than
// inserts.
constexpr bool endsInsertMode(KeyAction action) {
  switch (action) {
    case KeyAction::Enter:
    case KeyAction::Left:
    case KeyAction::Right:
    case KeyAction::Home:
    case KeyAction::End:
    case KeyAction::WordLeft:
    case KeyAction::WordRight:
    case KeyAction::DeleteToEnd:
    case KeyAction::DeleteLine:
    case KeyAction::Nothing:
      return true;
    default:
      return false;
  }
}

}  // namespace

EditOutcome LineEditor::act(KeyMeaning key) {
  EditOutcome outcome;
  switch (key.action) {
    case KeyAction::Ignored:
      return outcome;
    case KeyAction::Character:
      // If the line has no room, the sixteen waiting characters are lost with one bell, but the
      // new character still starts the next group.
      if (groupLength_ == kGroupSize && !putWaitingGroup()) ++outcome.bells;
      group_[groupLength_++] = key.character;
      return outcome;
    case KeyAction::Refused:
      outcome.bells = putWaitingGroup() ? 1 : 2;
      return outcome;
    default:
      break;
  }
  if (!putWaitingGroup()) ++outcome.bells;
  // Must follow putWaitingGroup: characters typed in insert mode are still inserted when Left or
  // Enter then ends that mode.
  if (endsInsertMode(key.action)) mode_ = EditMode::Overwrite;
  switch (key.action) {
    case KeyAction::Enter:
      cursor_ = length_;
      outcome.event = EditEvent::LineComplete;
      break;
    case KeyAction::Break:
      cursor_ = length_;
      outcome.event = EditEvent::Break;
      break;
    case KeyAction::SwitchFunctionKeyLine:
      outcome.event = EditEvent::SwitchFunctionKeyLine;
      break;
    default:
      if (!edit(key.action)) ++outcome.bells;
      break;
  }
  return outcome;
}

bool LineEditor::edit(KeyAction action) {
  switch (action) {
    case KeyAction::Backspace:
      backspace();
      break;
    case KeyAction::Delete:
      deleteAt(cursor_);
      break;
    case KeyAction::Left:
      cursor_ -= cursor_ > 0 ? 1 : 0;
      break;
    case KeyAction::Right:
      return right();
    case KeyAction::Home:
      cursor_ = 0;
      break;
    case KeyAction::End:
      cursor_ = length_;
      break;
    case KeyAction::WordLeft:
      wordLeft();
      break;
    case KeyAction::WordRight:
      wordRight();
      break;
    case KeyAction::DeleteToEnd:
      cutFrom(cursor_);
      break;
    case KeyAction::DeleteLine:
      cutFrom(0);
      cursor_ = 0;
      break;
    case KeyAction::SwitchMode:
      mode_ =
          mode_ == EditMode::Insert ? EditMode::Overwrite : EditMode::Insert;
      break;
    case KeyAction::Tab:
      return tab();
    default:
      break;
  }
  return true;
}

bool LineEditor::putWaitingGroup() {
  if (groupLength_ == 0) return true;
  const bool accepted = putIn({group_.data(), groupLength_});
  groupLength_ = 0;
  return accepted;
}

std::size_t LineEditor::takeChangedFrom() {
  return std::exchange(changedFrom_, kUnchanged);
}

bool LineEditor::putIn(std::span<const std::uint8_t> characters) {
  const std::size_t n = characters.size();
  // With length 5, cursor 3 and four characters, inserting gives 9 and overwriting max(5, 7) = 7.
  // Checked before anything changes, so a refusal leaves the line as it was.
  const std::size_t grown =
      mode_ == EditMode::Insert ? length_ + n : std::max(length_, cursor_ + n);
  if (grown > kMaxLength) return false;
  if (mode_ == EditMode::Insert)
    std::copy_backward(text_.begin() + cursor_, text_.begin() + length_,
                       text_.begin() + grown);
  std::copy(characters.begin(), characters.end(), text_.begin() + cursor_);
  changed(cursor_);
  length_ = grown;
  cursor_ += n;
  return true;
}

// At the start of the line this deletes the character under the cursor instead.
void LineEditor::backspace() {
  if (length_ == 0) return;
  if (cursor_ == 0) {
    deleteAt(0);
    return;
  }
  --cursor_;
  deleteAt(cursor_);
}

void LineEditor::deleteAt(std::size_t position) {
  if (position >= length_) return;
  std::copy(text_.begin() + position + 1, text_.begin() + length_,
            text_.begin() + position);
  --length_;
  changed(position);
}

void LineEditor::cutFrom(std::size_t position) {
  if (position >= length_) return;
  length_ = position;
  changed(position);
}

// From 4 in "ab, cd" the cursor first passes the blank and comma to 2, then the word to 0.
void LineEditor::wordLeft() {
  while (cursor_ > 0 && !isWordCharacter(text_[cursor_ - 1])) --cursor_;
  while (cursor_ > 0 && isWordCharacter(text_[cursor_ - 1])) --cursor_;
}

void LineEditor::wordRight() {
  while (cursor_ < length_ && isWordCharacter(text_[cursor_])) ++cursor_;
  while (cursor_ < length_ && !isWordCharacter(text_[cursor_])) ++cursor_;
}

bool LineEditor::tab() {
  static constexpr std::array<std::uint8_t, 8> kBlanks{' ', ' ', ' ', ' ',
                                                       ' ', ' ', ' ', ' '};
  // Blanks up to the next multiple of 8: three from 5, eight from 8. From 248 the line would reach
  // 256, so the tab is refused.
  return putIn({kBlanks.data(), 8 - cursor_ % 8});
}

// Behind the last character the line grows by a blank, until it is full and the key only rings the
// bell.
bool LineEditor::right() {
  if (cursor_ < length_) {
    ++cursor_;
    return true;
  }
  static constexpr std::uint8_t kBlank = ' ';
  return putIn({&kBlank, 1});
}

void LineEditor::changed(std::size_t position) {
  changedFrom_ = std::min(changedFrom_, position);
}
