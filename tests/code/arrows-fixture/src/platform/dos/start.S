#include "platform/dos/traps.h"
#include "platform/posix/cp437.h"
