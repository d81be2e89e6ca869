// The program's errors by code, and where in the menu's code one was
// raised: the words the services and the menu share about an error, with
// nothing of the services themselves.
#pragma once

#include <cstdint>

// High byte the group, low byte the number: 00h numbered errors, 80h the
// break end, 90h damaged string storage, 98h start-up failures.
using ErrorCode = std::uint16_t;

namespace error {
inline constexpr ErrorCode IllegalFunctionCall = 5;
inline constexpr ErrorCode OutOfMemory = 7;
inline constexpr ErrorCode OutOfStringSpace = 14;
inline constexpr ErrorCode StringFormulaTooComplex = 16;
inline constexpr ErrorCode DeviceTimeout = 24;
inline constexpr ErrorCode DeviceFault = 25;
inline constexpr ErrorCode OutOfPaper = 27;
inline constexpr ErrorCode DeviceIoError = 57;
inline constexpr ErrorCode InputPastEndOfFile = 62;
inline constexpr ErrorCode DeviceUnavailable = 68;
inline constexpr ErrorCode PermissionDenied = 70;
inline constexpr ErrorCode DiskNotReady = 71;
inline constexpr ErrorCode DiskMediaError = 72;
inline constexpr ErrorCode Break = 0x800D;
inline constexpr ErrorCode RequiresNewerDos = 0x9800;
inline constexpr ErrorCode MemoryArenaDamaged = 0x9803;
inline constexpr ErrorCode FarHeapCorrupt = 0x9804;

inline constexpr std::uint8_t NumberedGroup = 0x00;
inline constexpr std::uint8_t StartUpFailureGroup = 0x98;

constexpr std::uint8_t GroupOf(ErrorCode code) {
  return static_cast<std::uint8_t>(code >> 8);
}
}  // namespace error

// Where in the menu's code a failing step was called, shown in the report as
// SSSS:OOOO. Fixed constants given at each call site, not derived from lines.
struct CallSite {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  friend constexpr bool operator==(CallSite, CallSite) = default;
};
