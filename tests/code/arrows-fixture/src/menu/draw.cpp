#include "services/console.h"
#include "platform/platform.h"
#include "platform/posix/terminal_screen.h"
#include <platform/posix/keyboard.h>
#include "../services/reader.h"
