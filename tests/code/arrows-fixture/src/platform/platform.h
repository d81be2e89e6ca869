#pragma once
#include "platform/pc_key.h"
#include "services/console.h"
