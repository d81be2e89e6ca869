/*
 * Maps a system answer or a failed device to one of the program's error codes. Both functions are
 * switches without state, and a value that no case names still gets a code.
 */
#include "services/system_errors.h"

namespace {

// The driver's error codes that the table names.
constexpr std::uint8_t kWriteProtected = 0x00;
constexpr std::uint8_t kUnknownUnit = 0x01;
constexpr std::uint8_t kNotReady = 0x02;
constexpr std::uint8_t kUnknownMedium = 0x07;
constexpr std::uint8_t kOutOfPaper = 0x09;
constexpr std::uint8_t kWriteFault = 0x0A;

constexpr std::uint16_t kSharingViolation = 0x20;
constexpr std::uint16_t kLockViolation = 0x21;

}  // namespace

ErrorCode ErrorForSystemAnswer(SystemAnswer answer) {
  switch (answer) {
    case SystemAnswer::Ready:
      return 0;
    case SystemAnswer::TooOld:
      return error::RequiresNewerDos;
    case SystemAnswer::MemoryChainDamaged:
      return error::MemoryArenaDamaged;
    case SystemAnswer::MemoryRefused:
      return error::FarHeapCorrupt;
    case SystemAnswer::NotEnoughMemory:
      return error::OutOfMemory;
  }
  // Reached only by a value outside the named cases. With no default label above, a compiler can
  // still warn when a new enumerator has no case.
  return error::FarHeapCorrupt;
}

// The first row that fits wins: a sharing or lock violation is "Permission
// denied" whatever the driver said.
ErrorCode ErrorForDeviceFailure(const DeviceFailure& failure) {
  if (failure.extendedError == kSharingViolation ||
      failure.extendedError == kLockViolation)
    return error::PermissionDenied;
  switch (failure.code) {
    case kWriteProtected:
      return error::PermissionDenied;
    case kUnknownUnit:
      return error::DeviceUnavailable;
    case kOutOfPaper:
      return error::OutOfPaper;
    case kWriteFault:
      return error::DeviceFault;
    case kNotReady:
      return failure.onDiskDrive ? error::DiskNotReady : error::DeviceTimeout;
    // On a disk drive 07h is a media error; on another device it breaks out to the general I/O
    // error below, where codes without a case end up too.
    case kUnknownMedium:
      if (failure.onDiskDrive) return error::DiskMediaError;
      break;
  }
  return error::DeviceIoError;
}
