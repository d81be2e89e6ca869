#include "comspec/commands_file.h"
#include "platform/platform.h"
