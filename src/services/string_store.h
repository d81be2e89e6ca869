// The reader's own string space: a byte arena and a small table of
// temporary strings, for the values cut out of one line until they are
// stored. Both run out for real; their sizes can be made smaller than the
// fixed maximum.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

class StringStore {
 public:
  static constexpr std::size_t kMaxBytes = 1024;
  static constexpr std::size_t kMaxTemporaries = 8;

  enum class Hold : std::uint8_t { Held, NoRoom, NoTemporary };

  // Sizes beyond the maximum are cut to it. Empties the store.
  void setCapacity(std::size_t bytes, std::size_t temporaries);
  // Drops every string held.
  void clear();
  Hold hold(std::span<const std::uint8_t> text);

  std::size_t count() const { return count_; }
  std::span<const std::uint8_t> held(std::size_t index) const;

 private:
  struct Temporary {
    std::size_t offset = 0;
    std::size_t length = 0;
  };

  std::array<std::uint8_t, kMaxBytes> bytes_{};
  std::array<Temporary, kMaxTemporaries> temporaries_{};
  std::size_t byteCapacity_ = kMaxBytes;
  std::size_t temporaryCapacity_ = kMaxTemporaries;
  std::size_t used_ = 0;
  std::size_t count_ = 0;
};
