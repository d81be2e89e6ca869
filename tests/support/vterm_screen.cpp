/*
 * Passes a program's bytes to libvterm and reads back cells, cursor and replies, turning
 * libvterm's positions from 0 into positions from 1. feed() hands the bytes on unchanged until
 * eraseInDefaultBackground() is called; after that they go through a splitter that puts the
 * default background around each sequence that fills cells. Callbacks keep the bell, scroll and
 * cursor members up to date and collect replies in answers_, which takeAnswers() empties.
 */
#include "support/vterm_screen.h"

#include <vterm.h>

namespace {

ShownColour shown(const VTermScreen* screen, VTermColor colour) {
  ShownColour c;
  c.isDefault =
      VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour);
  // The index has to be read before the conversion below, which overwrites `colour` in place with
  // its RGB form.
  if (VTERM_COLOR_IS_INDEXED(&colour)) {
    c.indexed = true;
    c.index = colour.indexed.idx;
  }
  vterm_screen_convert_color_to_rgb(screen, &colour);
  c.red = colour.rgb.red;
  c.green = colour.rgb.green;
  c.blue = colour.rgb.blue;
  return c;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // U+00E9 becomes 0xC3 0xA9: the top bits give 0xC0 | 3, the low six bits 0x80 | 0x29.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string Utf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) appendUtf8(out, c);
  return out;
}

VtermScreen::VtermScreen(int rows, int columns)
    : rows_(rows), columns_(columns), vt_(vterm_new(rows, columns)) {
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  // The table is static because libvterm keeps the pointer to it, not a copy. Its entries go by
  // position: the ones filled in are the property change, the bell and the row pushed off the top.
  static const VTermScreenCallbacks callbacks = {
      nullptr,
      nullptr,
      nullptr,
      [](VTermProp prop, VTermValue* value, void* self) {
        return onSetTermProp(prop, value, self);
      },
      [](void* self) {
        ++static_cast<VtermScreen*>(self)->bells_;
        return 1;
      },
      nullptr,
      [](int, const VTermScreenCell*, void* self) {
        ++static_cast<VtermScreen*>(self)->scrolledOff_;
        return 1;
      },
      nullptr,
  };
  // The callbacks are registered before the reset below, so that the properties the reset sets are
  // reported to this object.
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_output_set_callback(
      vt_,
      [](const char* bytes, size_t length, void* self) {
        static_cast<VtermScreen*>(self)->answers_.append(bytes, length);
      },
      this);
  vterm_screen_reset(screen_, 1);
}

VtermScreen::~VtermScreen() { vterm_free(vt_); }

// Both pointers come as void* so that the header needs no libvterm types here. Properties other
// than the cursor's visibility and shape are accepted and ignored.
int VtermScreen::onSetTermProp(int prop, void* value, void* self) {
  auto* me = static_cast<VtermScreen*>(self);
  auto* v = static_cast<VTermValue*>(value);
  if (prop == VTERM_PROP_CURSORVISIBLE) me->cursorVisible_ = v->boolean;
  if (prop == VTERM_PROP_CURSORSHAPE) me->cursorShape_ = v->number;
  return 1;
}

void VtermScreen::feed(std::string_view bytes) {
  if (defaultErase_) {
    feedWithoutColourErase(bytes);
  } else {
    vterm_input_write(vt_, bytes.data(), bytes.size());
  }
  vterm_screen_flush_damage(screen_);
}

void VtermScreen::eraseInDefaultBackground() { defaultErase_ = true; }

namespace {

// Where the control sequence (or string) that starts at `text[0]`, an Esc,
// ends; npos while it is incomplete.
std::size_t SequenceEnd(std::string_view text) {
  if (text.size() < 2) return std::string_view::npos;
  const char kind = text[1];
  if (kind == '[') {
    for (std::size_t i = 2; i < text.size(); ++i) {
      // Parameter bytes such as digits, ';' and '?' lie below 0x40, so the first byte in this
      // range is the final one: "\x1b[0m" ends at 4.
      if (text[i] >= 0x40 && text[i] <= 0x7E) return i + 1;
    }
    return std::string_view::npos;
  }
  if (kind == ']' || kind == 'P' || kind == '_' || kind == '^') {
    for (std::size_t i = 2; i < text.size(); ++i) {
      if (text[i] == '\a') return i + 1;
      // An Esc that is the last byte so far may be half of the terminator, so the string still
      // counts as incomplete.
      if (text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '\\') {
        return i + 2;
      }
    }
    return std::string_view::npos;
  }
  for (std::size_t i = 1; i < text.size(); ++i) {
    // Intermediate bytes lie below 0x30 and are passed over: in "\x1b(B" the '(' is skipped and
    // 'B' ends the sequence.
    if (text[i] >= 0x30 && text[i] <= 0x7E) return i + 1;
  }
  return std::string_view::npos;
}

// Whether a sequence fills cells with the pen's background: the erases,
// insertions and deletions, and whatever may scroll.
bool Fills(std::string_view sequence) {
  if (sequence.size() == 1) return true;  // a line feed, VT or FF
  if (sequence[1] == '[') {
    return std::string_view("JKX@PLMST").find(sequence.back()) !=
           std::string_view::npos;
  }
  // These move the cursor by a line and scroll at the margin. The literals are split because \x
  // takes in every hex digit that follows, so a D or E written directly after 1b would become part
  // of the number.
  return sequence ==
             "\x1b"
             "D" ||
         sequence ==
             "\x1b"
             "E" ||
         sequence ==
             "\x1b"
             "M";
}

}  // namespace

void VtermScreen::feedWithoutColourErase(std::string_view bytes) {
  // A sequence cut off by the last feed is put in front, so it is parsed whole.
  std::string text = pending_ + std::string(bytes);
  pending_.clear();
  std::size_t plain = 0;  // where the bytes not yet fed begin
  const auto feedPlain = [&](std::size_t end) {
    vterm_input_write(vt_, text.data() + plain, end - plain);
  };
  for (std::size_t i = 0; i < text.size();) {
    const char byte = text[i];
    if (byte == '\n' || byte == '\v' || byte == '\f') {
      feedPlain(i);
      feedErasing(std::string_view(text).substr(i, 1));
      plain = ++i;
      continue;
    }
    if (byte != '\x1b') {
      ++i;
      continue;
    }
    const std::size_t end = SequenceEnd(std::string_view(text).substr(i));
    if (end == std::string_view::npos) {
      // The text before the Esc can go out now; the incomplete sequence waits in pending_ and
      // reaches the emulator only when a later feed completes it.
      feedPlain(i);
      pending_ = text.substr(i);
      return;
    }
    // `end` counts from the Esc, not from the start of `text`, so it serves as a length here.
    const std::string_view sequence = std::string_view(text).substr(i, end);
    if (Fills(sequence)) {
      feedPlain(i);
      feedErasing(sequence);
      plain = i + end;
    }
    // A sequence that fills nothing stays in the plain run. For "ab\x1b[1mcd\x1b[K", everything up
    // to "cd" is fed in one piece, and then the erase goes through feedErasing.
    i += end;
  }
  feedPlain(text.size());
}

// Feeds `sequence` with the pen's background set to the default, then sets
// the pen's own again.
void VtermScreen::feedErasing(std::string_view sequence) {
  VTermState* state = vterm_obtain_state(vt_);
  VTermValue background;
  // The background has to be read before the next write replaces it with the default.
  vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &background);
  vterm_input_write(vt_, "\x1b[49m", 5);
  vterm_input_write(vt_, sequence.data(), sequence.size());
  VTermColor& c = background.color;
  std::string again = "\x1b[49m";
  // A default colour can carry an index or RGB value as well, so the default flag is tested too;
  // without that, the default would come back as an explicit colour. Index 4 is restored with
  // "\x1b[48;5;4m".
  if (VTERM_COLOR_IS_INDEXED(&c) && !VTERM_COLOR_IS_DEFAULT_BG(&c)) {
    again = "\x1b[48;5;" + std::to_string(c.indexed.idx) + "m";
  } else if (VTERM_COLOR_IS_RGB(&c) && !VTERM_COLOR_IS_DEFAULT_BG(&c)) {
    again = "\x1b[48;2;" + std::to_string(c.rgb.red) + ";" +
            std::to_string(c.rgb.green) + ";" + std::to_string(c.rgb.blue) +
            "m";
  }
  vterm_input_write(vt_, again.data(), again.size());
}

ShownCell VtermScreen::cell(int row, int column) const {
  VTermScreenCell c;
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &c);
  ShownCell s;
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i]; ++i)
    s.text += static_cast<char32_t>(c.chars[i]);
  s.foreground = shown(screen_, c.fg);
  s.background = shown(screen_, c.bg);
  s.bold = c.attrs.bold;
  s.blink = c.attrs.blink;
  s.reverse = c.attrs.reverse;
  // libvterm stores an underline style here, and every style but none counts as underlined.
  s.underline = c.attrs.underline != 0;
  return s;
}

std::string VtermScreen::rowText(int row) const {
  std::u32string text;
  for (int column = 1; column <= columns_; ++column) {
    const ShownCell c = cell(row, column);
    text += c.text.empty() ? std::u32string(U" ") : c.text;
  }
  // For a row of blanks npos + 1 wraps to 0, which leaves an empty string.
  text.erase(text.find_last_not_of(U' ') + 1);
  return Utf8(text);
}

int VtermScreen::cursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int VtermScreen::cursorColumn() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

// libvterm keeps the mode to itself, but sends the bracket only with it on.
bool VtermScreen::bracketedPaste() const {
  // Replies still waiting in answers_ are kept: only what the paste calls append is measured, and
  // the resize cuts it off again.
  const std::size_t before = answers_.size();
  vterm_keyboard_start_paste(vt_);
  const bool on = answers_.size() > before;
  vterm_keyboard_end_paste(vt_);
  answers_.resize(before);
  return on;
}

std::string VtermScreen::takeAnswers() {
  std::string a;
  a.swap(answers_);
  return a;
}
