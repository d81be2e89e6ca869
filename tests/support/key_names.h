// PC keys by name, for tests: key("Ctrl+Left"), key("Alt+A"), key("F1"),
// key("Shift+F12"), key("a"), key("Ctrl+Break"). Grey keys (the separate
// cursor block) by default; "Keypad Left" and the like for the keypad's.
#pragma once

#include <string>
#include <string_view>

#include "platform/pc_key.h"

PcKey key(std::string_view name);  // throws std::invalid_argument if unknown

// The name key() takes for `k`, or "char 0xNN scan 0xNN" for any other.
std::string keyName(PcKey k);
