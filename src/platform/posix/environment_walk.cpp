#include "platform/posix/environment_walk.h"

bool EnvironmentWalk::entry(char** entries, std::size_t index,
                            std::string_view& found) {
  if (entries == nullptr) return false;
  if (entries != entries_ || index < index_) {
    entries_ = entries;
    index_ = 0;
  }
  // Stops on the array's end, so an index past it costs no more than the
  // rest of the walk.
  while (index_ < index && entries_[index_] != nullptr) ++index_;
  if (index_ != index || entries_[index_] == nullptr) return false;
  found = entries_[index_];
  return true;
}
