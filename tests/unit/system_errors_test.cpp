#include "services/system_errors.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemErrors, AFailedDeviceRaisesTheErrorOfTheFirstRowThatFits) {
  struct Case {
    DeviceFailure failure;
    ErrorCode expected;
  };
  const Case cases[] = {
      // A sharing or lock violation wins over whatever the driver said.
      {{0x02, true, 0x20}, error::PermissionDenied},
      {{0x0A, false, 0x21}, error::PermissionDenied},
      {{0x00, true, 0}, error::PermissionDenied},
      {{0x01, true, 0}, error::DeviceUnavailable},
      {{0x09, false, 0}, error::OutOfPaper},
      {{0x0A, false, 0}, error::DeviceFault},
      // Not ready and an unknown medium depend on the kind of device.
      {{0x02, true, 0}, error::DiskNotReady},
      {{0x02, false, 0}, error::DeviceTimeout},
      {{0x07, true, 0}, error::DiskMediaError},
      {{0x07, false, 0}, error::DeviceIoError},
      {{0x0C, true, 0x1F}, error::DeviceIoError},
      {{0x04, true, 0}, error::DeviceIoError},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ErrorForDeviceFailure(c.failure), c.expected)
        << "code " << int(c.failure.code) << " disk " << c.failure.onDiskDrive
        << " extended " << c.failure.extendedError;
}

}  // namespace
