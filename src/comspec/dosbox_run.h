// DOSBox as a DOS line's program runs in it: with settings of the bridge's
// own, so that it makes no sound and writes nothing into the user's home,
// its own messages kept off the menu's terminal, and its last screen left
// up for a key when the line asks for it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "comspec/run_outcome.h"

namespace comspec {

// DOSBox draws in a window: with none of DISPLAY, WAYLAND_DISPLAY and
// SDL_VIDEODRIVER set there is nothing to draw in but the terminal, which
// SDL fills with ASCII art.
bool HaveDisplay(const std::optional<std::string>& display,
                 const std::optional<std::string>& waylandDisplay,
                 const std::optional<std::string>& videoDriver);

// The configuration DOSBox is given first; a sysop's own goes on top.
std::string_view BridgeDosboxSettings();

// What DOSBox runs after the line and before EXIT, so that the DOS side's
// last screen can be read: nothing, or a PAUSE.
std::string_view KeyWaitBeforeExit(PauseRule rule);

// DOSBox's arguments before the commands of the line: the bridge's
// settings (from `settingsPath`) and the sysop's, when named.
std::vector<std::string> DosboxSettingsArguments(
    const std::string& settingsPath,
    const std::optional<std::string>& sysopSettings);

// The bridge's settings in a pipe that DOSBox reads as a file, so that no
// file of them is ever left anywhere: the read end, open across exec; none
// when no pipe could be made.
std::optional<int> SettingsPipe(std::string_view settings);

}  // namespace comspec
