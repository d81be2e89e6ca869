// Text written straight to a file descriptor. The bridge says little and
// mostly waits: the stream library's locale and buffers would stay mapped
// in it for the whole of every run it waits for.
#pragma once

#include <string_view>

namespace comspec {

// All of `text` to `fd`, taking up where a signal or a short write left
// off; what cannot be written (a closed or full output) is dropped, as the
// streams drop it.
void WriteText(int fd, std::string_view text);

}  // namespace comspec
