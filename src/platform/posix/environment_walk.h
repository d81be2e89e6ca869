// The environment's entries one by one, as the services walk them.
//
// The services ask for entry 0, 1, 2 and so on; each answer starts where the
// previous one stopped, so a walk over the whole environment is one pass,
// however many entries it holds. Asking for an earlier entry, or for any
// entry after the array itself was replaced (setenv may move it), starts
// again from the front.
#pragma once

#include <cstddef>
#include <string_view>

class EnvironmentWalk {
 public:
  // False past the last entry. The view points into the entry itself.
  bool entry(char** entries, std::size_t index, std::string_view& found);

 private:
  char** entries_ = nullptr;
  std::size_t index_ = 0;  // the entry `entries_[index_]` comes next
};
