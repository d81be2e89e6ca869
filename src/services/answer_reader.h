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
#include "services/line_editor.h"
#include "services/line_view.h"
#include "services/message_catalogue.h"
#include "services/string_store.h"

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

  // Makes the string space that holds the values of a line smaller than
  // its fixed maximum (StringStore::kMaxBytes, kMaxTemporaries).
  void setStringSpace(std::size_t bytes, std::size_t temporaries) {
    store_.setCapacity(bytes, temporaries);
  }

 private:
  enum class Conversion : std::uint8_t { Fits, DoesNotFit, Trapped };

  void writePrompt(const AnswerRequest& request);
  void readLine(CallSite site);
  KeyMeaning nextKey(CallSite site);
  [[noreturn]] void endOfKeys(CallSite site, ErrorCode code);
  void finishLine(const AnswerRequest& request);
  Conversion convert(CallSite site, std::size_t itemCount);
  void hold(CallSite site, std::span<const std::uint8_t> text);
  void store(std::span<AnswerString* const> items) const;
  void writeMessage(MessageId id);

  Platform& platform_;
  Console& console_;
  Lifecycle& lifecycle_;
  LineEditor editor_;
  LineView view_;
  StringStore store_;
};
