#include "support/key_names.h"

#include <cstdio>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

struct NamedKey {
  std::string name;
  PcKey key;
};

// The scan code of the key that types `c` unshifted on a US layout.
std::uint8_t scanOf(char c) {
  static const char* rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`",
                               "\\zxcvbnm,./"};
  static const std::uint8_t starts[] = {0x02, 0x10, 0x1E, 0x2B};
  for (int r = 0; r < 4; ++r)
    for (int i = 0; rows[r][i]; ++i)
      if (rows[r][i] == c) return static_cast<std::uint8_t>(starts[r] + i);
  return c == ' ' ? scan::Space : 0;
}

std::vector<NamedKey> buildTable() {
  std::vector<NamedKey> t;
  auto add = [&](std::string name, std::uint8_t ch, std::uint8_t sc) {
    t.push_back({std::move(name), {ch, sc}});
  };
  const std::uint8_t G = kGreyKeyCharacter;
  add("Ctrl+Break", 0, 0);
  add("Esc", 0x1B, scan::Esc);
  add("Alt+Esc", 0, scan::Esc);
  add("Backspace", 0x08, scan::Backspace);
  add("Ctrl+Backspace", 0x7F, scan::Backspace);
  add("Alt+Backspace", 0, scan::Backspace);
  add("Tab", 0x09, scan::Tab);
  add("Shift+Tab", 0, scan::Tab);
  add("Ctrl+Tab", 0, scan::CtrlTab);
  add("Alt+Tab", 0, scan::AltTab);
  add("Enter", 0x0D, scan::Enter);
  add("Ctrl+Enter", 0x0A, scan::Enter);
  add("Alt+Enter", 0, scan::Enter);
  add("Keypad Enter", 0x0D, scan::GreyKeypad);
  add("Ctrl+Keypad Enter", 0x0A, scan::GreyKeypad);
  add("Ctrl+PrtSc", 0, scan::CtrlPrtSc);
  add("Ctrl+2", 0, scan::Digit2);
  add("Ctrl+6", 0x1E, scan::Digit6);
  add("Ctrl+-", 0x1F, scan::Minus);
  add("Ctrl+[", 0x1B, scan::LeftBracket);
  add("Ctrl+]", 0x1D, scan::RightBracket);
  add("Ctrl+\\", 0x1C, scan::Backslash);
  add("Alt+-", 0, scan::AltMinus);
  add("Alt+=", 0, scan::AltEquals);
  for (int i = 0; i < 10; ++i) {
    const std::string n = std::to_string(i + 1);
    add("F" + n, 0, static_cast<std::uint8_t>(scan::F1 + i));
    add("Shift+F" + n, 0, static_cast<std::uint8_t>(scan::ShiftF1 + i));
    add("Ctrl+F" + n, 0, static_cast<std::uint8_t>(scan::CtrlF1 + i));
    add("Alt+F" + n, 0, static_cast<std::uint8_t>(scan::AltF1 + i));
  }
  add("F11", 0, scan::F11);
  add("F12", 0, scan::F12);
  add("Shift+F11", 0, scan::ShiftF11);
  add("Shift+F12", 0, scan::ShiftF12);
  add("Ctrl+F11", 0, scan::CtrlF11);
  add("Ctrl+F12", 0, scan::CtrlF12);
  add("Alt+F11", 0, scan::AltF11);
  add("Alt+F12", 0, scan::AltF12);
  struct Nav {
    const char* name;
    std::uint8_t plain, ctrl, alt;
  };
  const Nav nav[] = {
      {"Home", scan::Home, scan::CtrlHome, scan::AltHome},
      {"Up", scan::Up, scan::CtrlUp, scan::AltUp},
      {"PgUp", scan::PgUp, scan::CtrlPgUp, scan::AltPgUp},
      {"Left", scan::Left, scan::CtrlLeft, scan::AltLeft},
      {"Right", scan::Right, scan::CtrlRight, scan::AltRight},
      {"End", scan::End, scan::CtrlEnd, scan::AltEnd},
      {"Down", scan::Down, scan::CtrlDown, scan::AltDown},
      {"PgDn", scan::PgDn, scan::CtrlPgDn, scan::AltPgDn},
      {"Ins", scan::Ins, scan::CtrlIns, scan::AltIns},
      {"Del", scan::Del, scan::CtrlDel, scan::AltDel},
  };
  for (const Nav& k : nav) {
    const std::string n = k.name;
    add(n, G, k.plain);
    add("Ctrl+" + n, G, k.ctrl);
    add("Alt+" + n, 0, k.alt);
    add("Keypad " + n, 0, k.plain);
    add("Ctrl+Keypad " + n, 0, k.ctrl);
  }
  for (char c = 'a'; c <= 'z'; ++c) {
    const std::uint8_t sc = scanOf(c);
    const std::string upper(1, static_cast<char>(c - 'a' + 'A'));
    add("Ctrl+" + upper, static_cast<std::uint8_t>(c - 'a' + 1), sc);
    add("Alt+" + upper, 0, sc);
  }
  for (int i = 0; i < 10; ++i)
    add("Alt+" + std::to_string((i + 1) % 10), 0,
        static_cast<std::uint8_t>(scan::AltDigit1 + i));
  for (const char* p = "[];'`\\,./"; *p; ++p)
    add(std::string("Alt+") + *p, 0, scanOf(*p));
  return t;
}

const std::vector<NamedKey>& table() {
  static const std::vector<NamedKey> t = buildTable();
  return t;
}

}  // namespace

PcKey key(std::string_view name) {
  for (const NamedKey& k : table())
    if (k.name == name) return k.key;
  if (name.size() == 1) {
    const char c = name[0];
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return {static_cast<std::uint8_t>(c), scanOf(lower)};
  }
  throw std::invalid_argument("no PC key is named " + std::string(name));
}

std::string keyName(PcKey k) {
  for (const NamedKey& n : table())
    if (n.key == k) return n.name;
  if (k.character >= 0x20 && k.character < 0x7F && k.scan == scanOf(
          (k.character >= 'A' && k.character <= 'Z') ? static_cast<char>(k.character - 'A' + 'a')
                                                     : static_cast<char>(k.character)))
    return std::string(1, static_cast<char>(k.character));
  char text[32];
  std::snprintf(text, sizeof text, "char 0x%02X scan 0x%02X", k.character, k.scan);
  return text;
}

Keys chars(std::string_view text) {
  Keys keys;
  for (char c : text) keys.emplace_back(1, c);
  return keys;
}

Keys operator+(Keys first, const Keys& then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}
