// Reads one typed line with the PC's editing keys and cuts it into string
// items.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/platform.h"
#include "services/console.h"
#include "services/lifecycle.h"

// A string variable of 0 to 255 bytes of the PC character set.
struct AnswerString {
  std::array<std::uint8_t, 255> bytes{};
  std::uint8_t length = 0;
  std::string_view text() const {
    return {reinterpret_cast<const char*>(bytes.data()), length};
  }
};

struct AnswerRequest {
  std::string_view prompt;
  bool showQuestionMark = true;
  bool writeLineEnd = true;
};

class AnswerReader {
 public:
  AnswerReader(Platform& platform, Console& console, Lifecycle& lifecycle);

  // Returns once every item holds its value; ends the program on the break
  // key, on the end of redirected input and on a hang-up.
  void readAnswer(CallSite site, const AnswerRequest& request,
                  std::span<AnswerString* const> items);

 private:
  Platform& platform_;
  Console& console_;
  Lifecycle& lifecycle_;
};
