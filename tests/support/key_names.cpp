/*
 * Turns key names into PC keys and back, so tests can write and report keys as text. Both
 * directions ask the program's own name table first and fall back to single characters.
 */
#include "support/key_names.h"

#include <cstdio>
#include <stdexcept>

#include "platform/pc_key_names.h"

namespace {

char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

PcKey key(std::string_view name) {
  if (const NamedPcKey* named = FindPcKey(name)) return named->key;
  if (name.size() == 1)
    return {static_cast<std::uint8_t>(name[0]),
            ScanOfCharacter(Lower(name[0]))};
  throw std::invalid_argument("no PC key is named " + std::string(name));
}

std::string keyName(PcKey k) {
  const std::string_view name = PcKeyName(k);
  if (!name.empty()) return std::string(name);
  // The scan code must match too, or key() would turn the name into a different key. Capitals are
  // checked against the scan of their small letter, as key() builds them.
  if (k.character >= 0x20 && k.character < 0x7F &&
      k.scan == ScanOfCharacter(Lower(static_cast<char>(k.character))))
    return std::string(1, static_cast<char>(k.character));
  char text[32];
  std::snprintf(text, sizeof text, "char 0x%02X scan 0x%02X", k.character,
                k.scan);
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
