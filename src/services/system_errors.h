// What the system's answers become as the program's errors: a failed
// start-up check or memory request, and a device that failed inside a
// system call (the critical-error table).
#pragma once

#include "platform/platform.h"
#include "services/error_code.h"

// 0 for Ready.
ErrorCode ErrorForSystemAnswer(SystemAnswer answer);

ErrorCode ErrorForDeviceFailure(const DeviceFailure& failure);
