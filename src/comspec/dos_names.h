// Text compared as DOS compares command lines and file names: letters in
// either case are the same, every other byte (a backslash too) only itself.
#pragma once

#include <string>
#include <string_view>

namespace comspec {

// Without the blanks and tabs around it.
std::string_view TrimBlanks(std::string_view text);

// Same bytes but for the case of ASCII letters, the blanks around either
// side not counted.
bool SameDosText(std::string_view a, std::string_view b);

// Same bytes but for the case of ASCII letters: two names DOS takes for
// one file.
bool SameDosName(std::string_view a, std::string_view b);

// The one form of every text SameDosText takes for the same: blanks around
// it dropped, ASCII letters in upper case.
std::string FoldDosText(std::string_view text);

}  // namespace comspec
