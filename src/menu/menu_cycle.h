// The program's main loop: draw, read an answer, act on it, again.
#pragma once

struct Services;

void MenuCycle(Services& services);
