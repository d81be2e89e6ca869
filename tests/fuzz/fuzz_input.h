// The fuzzer's bytes taken from the front one field at a time, with a
// plain default once they run out, so that every input is a whole case and
// a hand-made seed reads from left to right.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size)
      : data_(data), size_(size) {}

  bool empty() const { return at_ >= size_; }
  std::size_t remaining() const { return empty() ? 0 : size_ - at_; }

  std::uint8_t byte(std::uint8_t otherwise = 0) {
    return empty() ? otherwise : data_[at_++];
  }
  // A number in low..high from one byte.
  int inRange(int low, int high) { return low + byte() % (high - low + 1); }
  std::int32_t int32() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = (value << 8) | byte();
    return static_cast<std::int32_t>(value);
  }
  // Up to `count` bytes, fewer at the end.
  std::string_view bytes(std::size_t count) {
    if (count > remaining()) count = remaining();
    const std::string_view taken(reinterpret_cast<const char*>(data_ + at_),
                                 count);
    at_ += count;
    return taken;
  }
  std::string_view rest() { return bytes(remaining()); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// A broken promise: said plainly, then the crash that libFuzzer records.
[[noreturn]] inline void fuzzFailure(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

#define FUZZ_CHECK(condition)                  \
  do {                                         \
    if (!(condition)) fuzzFailure(#condition); \
  } while (false)
