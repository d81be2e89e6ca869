/*
 * Copies strings end to end into one fixed byte array and notes each one's offset and length, so
 * that an index finds it again; space comes back only for all of them together.
 */
#include "services/string_store.h"

#include <algorithm>

void StringStore::setCapacity(std::size_t bytes, std::size_t temporaries) {
  byteCapacity_ = std::min(bytes, kMaxBytes);
  temporaryCapacity_ = std::min(temporaries, kMaxTemporaries);
  clear();
}

void StringStore::clear() {
  used_ = 0;
  count_ = 0;
}

StringStore::Hold StringStore::hold(std::span<const std::uint8_t> text) {
  if (count_ == temporaryCapacity_) return Hold::NoTemporary;
  // Subtracting cannot wrap, since used_ never exceeds byteCapacity_; adding the text's size to
  // used_ could.
  if (text.size() > byteCapacity_ - used_) return Hold::NoRoom;
  std::copy(text.begin(), text.end(), bytes_.begin() + used_);
  temporaries_[count_++] = {used_, text.size()};
  used_ += text.size();
  return Hold::Held;
}

std::span<const std::uint8_t> StringStore::held(std::size_t index) const {
  const Temporary& t = temporaries_[index];
  return {bytes_.data() + t.offset, t.length};
}
