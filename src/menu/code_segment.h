// The menu's code segment. Each call of a step that can fail has its own
// offset in it, shown in an error report: the menu screen's from 0010h, the
// farewell screen's from 0110h, the choices' and the cycle's from 0200h.
#pragma once

#include <cstdint>

inline constexpr std::uint16_t kMenuCodeSegment = 0x1000;
