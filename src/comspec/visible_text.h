// Text from a file or the environment made safe to write on a terminal: a
// commands file may hold any bytes, and an escape sequence quoted in a
// message would act on the terminal instead of being read.
#pragma once

#include <string>
#include <string_view>

namespace comspec {

// C0 controls and DEL as ^X (Esc is ^[), C1 controls and bytes that are not
// UTF-8 as \xNN; printable ASCII and well-formed UTF-8 as they are.
std::string Visible(std::string_view text);

}  // namespace comspec
