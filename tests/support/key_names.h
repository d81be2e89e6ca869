// PC keys by name, for tests: key("Ctrl+Left"), key("Alt+A"), key("F1"),
// key("Shift+F12"), key("a"), key("Ctrl+Break"). Grey keys (the separate
// cursor block) by default; "Keypad Left" and the like for the keypad's.
// The names are the program's own (platform/pc_key_names.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/pc_key.h"

PcKey key(std::string_view name);  // throws std::invalid_argument if unknown

// The name key() takes for `k`, or "char 0xNN scan 0xNN" for any other.
std::string keyName(PcKey k);

// Keys by name, in the order typed.
using Keys = std::vector<std::string>;

// One key a character: chars("ab") is {"a", "b"}.
Keys chars(std::string_view text);

// One list of keys after the other.
Keys operator+(Keys first, const Keys& then);
