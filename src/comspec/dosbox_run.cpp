#include "comspec/dosbox_run.h"

#include <fcntl.h>
#include <unistd.h>

namespace comspec {

namespace {

bool IsSet(const std::optional<std::string>& value) {
  return value && !value->empty();
}

}  // namespace

bool HaveDisplay(const std::optional<std::string>& display,
                 const std::optional<std::string>& waylandDisplay,
                 const std::optional<std::string>& videoDriver) {
  return IsSet(display) || IsSet(waylandDisplay) || IsSet(videoDriver);
}

std::string_view BridgeDosboxSettings() {
  // Given with -conf, DOSBox neither reads nor writes the settings file in
  // the user's home. Every sound device off: a DOS line of the host system
  // needs none, and looking for them fills the log with ALSA's complaints.
  return "# tdwarden-comspec's settings for a DOS line's run\n"
         "[mixer]\n"
         "nosound=true\n"
         "[speaker]\n"
         "pcspeaker=false\n"
         "tandy=off\n"
         "disney=false\n"
         "[sblaster]\n"
         "sbtype=none\n"
         "oplmode=none\n"
         "[gus]\n"
         "gus=false\n"
         "[midi]\n"
         "mpu401=none\n"
         "mididevice=none\n";
}

std::string_view KeyWaitBeforeExit(PauseRule rule) {
  switch (rule) {
    case PauseRule::OnFailure:
      return "IF ERRORLEVEL 1 PAUSE";
    case PauseRule::Always:
      return "PAUSE";
    case PauseRule::Never:
      return "";
  }
  return "";
}

std::vector<std::string> DosboxSettingsArguments(
    const std::string& settingsPath,
    const std::optional<std::string>& sysopSettings) {
  std::vector<std::string> arguments = {"-conf", settingsPath};
  if (sysopSettings) {
    arguments.push_back("-conf");
    arguments.push_back(*sysopSettings);
  }
  return arguments;
}

std::optional<int> SettingsPipe(std::string_view settings) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
  // Far less than a pipe holds: written whole before DOSBox starts.
  const bool written = write(ends[1], settings.data(), settings.size()) ==
                       static_cast<ssize_t>(settings.size());
  close(ends[1]);
  if (!written || fcntl(ends[0], F_SETFD, 0) != 0) {
    close(ends[0]);
    return std::nullopt;
  }
  return ends[0];
}

}  // namespace comspec
