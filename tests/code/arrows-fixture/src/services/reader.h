#pragma once
#include <cstdint>
#include "platform/pc_key.h"
  #  include "menu/menu_cycle.h"
