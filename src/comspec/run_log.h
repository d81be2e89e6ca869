// The run log: a line for each run, appended to the file TDWARDEN_LOG or
// the commands file's log setting names.
#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace comspec {

// The log opened for appending, created with mode 0600 if it is not there;
// or why it cannot be: it is a symbolic link (never followed), not a
// regular file, or cannot be opened.
std::variant<int, std::string> OpenLog(const std::string& path);

// In one write, so that lines of runs at the same time are never mixed.
bool AppendToLog(int fd, std::string_view line);

}  // namespace comspec
