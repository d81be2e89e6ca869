// A Unix side that the shell would do nothing with but split into words and
// start: the bridge can then start it itself, with no shell in between.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace comspec {

// The words of `unixLine` when it needs no shell: every byte a letter, a
// digit, a blank or one of _ . / , : + = @ % -, and a first word that holds
// no "=" (an assignment) and is neither one of the shell's own commands nor
// a reserved word. Anything else, or no word at all: none.
std::optional<std::vector<std::string>> PlainCommandWords(
    std::string_view unixLine);

}  // namespace comspec
