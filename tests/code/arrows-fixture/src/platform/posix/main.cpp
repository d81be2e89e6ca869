#include "menu/menu_cycle.h"
#include "platform/posix/keyboard.h"
#include "platform/dos/real_mode.h"
