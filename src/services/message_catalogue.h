// Every text the services write: error messages, "Redo from start", the key
// prompt and the pieces of the error report, looked up by exact id.
#pragma once

#include <cstdint>
#include <string_view>

#include "services/error_code.h"

using MessageId = std::uint16_t;

namespace message {
inline constexpr MessageId RedoFromStart = 0x8000;
inline constexpr MessageId KeyPrompt = 0x8007;
inline constexpr MessageId In = 0x8008;
inline constexpr MessageId Module = 0x800B;
inline constexpr MessageId AtAddress = 0x800C;
inline constexpr MessageId Break = 0x800D;
inline constexpr MessageId UnprintableError = 0x10FF;
}  // namespace message

// The message of an error: a numbered error's is 1000h + its number, every
// other error's has the error's own code.
MessageId ErrorMessage(ErrorCode code);

// The text of `id`. A numbered error's message without an entry of its own
// gives the text of 10FFh; any other unknown id gives the empty text.
std::string_view MessageCatalogue(MessageId id);
