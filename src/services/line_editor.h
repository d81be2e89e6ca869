// The answer line being edited: its text, cursor and mode, and the waiting
// group of typed characters not yet put in. Pure state; showing it on the
// screen is the line view's job.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "services/key_table.h"

enum class EditMode : std::uint8_t { Overwrite, Insert };

// What the reader must do besides showing the change.
enum class EditEvent : std::uint8_t {
  None,
  LineComplete,
  Break,
  SwitchFunctionKeyLine,
};

struct EditOutcome {
  int bells = 0;
  EditEvent event = EditEvent::None;
};

class LineEditor {
 public:
  static constexpr std::size_t kMaxLength = 255;
  static constexpr std::size_t kGroupSize = 16;
  // No position has changed since the last takeChangedFrom.
  static constexpr std::size_t kUnchanged = kMaxLength + 1;

  std::span<const std::uint8_t> text() const { return {text_.data(), length_}; }
  std::size_t length() const { return length_; }
  std::size_t cursor() const { return cursor_; }
  EditMode mode() const { return mode_; }
  std::size_t waiting() const { return groupLength_; }

  // Acts on one key, the waiting group first where the key asks for it.
  EditOutcome act(KeyMeaning key);
  // Puts the waiting group into the line. False when it would make the line
  // too long; the group is dropped then.
  bool putWaitingGroup();
  // The first position whose character changed since the last call (the
  // line may also have become shorter from there), or kUnchanged.
  std::size_t takeChangedFrom();

 private:
  bool putIn(std::span<const std::uint8_t> characters);
  bool edit(KeyAction action);
  void backspace();
  void deleteAt(std::size_t position);
  void cutFrom(std::size_t position);
  void wordLeft();
  void wordRight();
  bool tab();
  bool right();
  void changed(std::size_t position);

  std::array<std::uint8_t, kMaxLength> text_{};
  std::size_t length_ = 0;
  std::size_t cursor_ = 0;
  EditMode mode_ = EditMode::Overwrite;
  std::array<std::uint8_t, kGroupSize> group_{};
  std::size_t groupLength_ = 0;
  std::size_t changedFrom_ = kUnchanged;
};
