#include "support/vterm_screen.h"

#include <vterm.h>

namespace {

ShownColour shown(const VTermScreen* screen, VTermColor colour) {
  ShownColour c;
  c.isDefault = VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour);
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

int VtermScreen::onSetTermProp(int prop, void* value, void* self) {
  auto* me = static_cast<VtermScreen*>(self);
  auto* v = static_cast<VTermValue*>(value);
  if (prop == VTERM_PROP_CURSORVISIBLE) me->cursorVisible_ = v->boolean;
  if (prop == VTERM_PROP_CURSORSHAPE) me->cursorShape_ = v->number;
  return 1;
}

void VtermScreen::feed(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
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
  return s;
}

std::string VtermScreen::rowText(int row) const {
  std::u32string text;
  for (int column = 1; column <= columns_; ++column) {
    const ShownCell c = cell(row, column);
    text += c.text.empty() ? std::u32string(U" ") : c.text;
  }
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

std::string VtermScreen::takeAnswers() {
  std::string a;
  a.swap(answers_);
  return a;
}
