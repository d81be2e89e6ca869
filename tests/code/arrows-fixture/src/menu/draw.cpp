#include "services/console.h"
#include "platform/platform.h"
#include "platform/posix/terminal_screen.h"
