// The menu: title, credit line, the eight choice lines and the prompt.
#pragma once

struct Services;

// Leaves the colour 1 on 0 and the cursor right behind the prompt.
void MenuScreen(Services& services);
