#include "comspec/drive_program.h"

#include <dirent.h>
#include <sys/stat.h>

#include "comspec/dos_names.h"

namespace comspec {

namespace {

// The entry of `folder` that DOS would take for `name`.
std::optional<std::string> FindEntry(const std::string& folder,
                                     std::string_view name) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> found;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view entryName = entry->d_name;
    if (entryName == "." || entryName == "..") continue;
    if (SameDosText(entryName, name)) {
      found = folder + "/" + std::string(entryName);
      break;
    }
  }
  closedir(dir);
  return found;
}

bool IsFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// "\TG\TGNODE.EXE" below `folder`; every name but the last is a folder.
std::optional<std::string> FindPath(std::string folder,
                                    std::string_view dosPath) {
  while (dosPath.starts_with('\\')) dosPath.remove_prefix(1);
  for (;;) {
    const std::size_t cut = dosPath.find('\\');
    if (cut == std::string_view::npos) break;
    std::optional<std::string> next = FindEntry(folder, dosPath.substr(0, cut));
    if (!next) return std::nullopt;
    folder = std::move(*next);
    dosPath.remove_prefix(cut + 1);
  }
  if (dosPath.empty()) return std::nullopt;
  std::vector<std::string> names;
  if (dosPath.find('.') != std::string_view::npos)
    names.push_back(std::string(dosPath));
  else
    for (const char* extension : {".COM", ".EXE", ".BAT"})
      names.push_back(std::string(dosPath) + extension);
  for (const std::string& name : names)
    if (std::optional<std::string> file = FindEntry(folder, name))
      if (IsFile(*file)) return file;
  return std::nullopt;
}

}  // namespace

std::optional<DriveProgram> FindDriveProgram(const Commands& commands,
                                             std::string_view dosLine) {
  dosLine = TrimBlanks(dosLine);
  const std::string_view program =
      dosLine.substr(0, dosLine.find_first_of(" \t"));
  if (program.size() < 3 || program[1] != ':') return std::nullopt;
  const DriveFolder* drive = commands.drive(program[0]);
  if (drive == nullptr) return std::nullopt;
  std::optional<std::string> file = FindPath(drive->folder, program.substr(2));
  if (!file) return std::nullopt;
  return DriveProgram{*drive, std::move(*file)};
}

std::vector<std::string> DosboxArguments(const DriveProgram& program,
                                         std::string_view dosLine,
                                         std::string_view keyWait) {
  const std::string letter(1, program.drive.letter);
  // DOSBox's start-up commands are a batch file of their own: a batch file
  // started from it without CALL takes its place, and the EXIT after it
  // would never come.
  const std::string_view file = program.file;
  const bool batch =
      file.size() >= 4 && SameDosText(file.substr(file.size() - 4), ".BAT");
  std::vector<std::string> arguments = {
      "-c", "MOUNT " + letter + " \"" + program.drive.folder + "\"",
      "-c", letter + ":",
      "-c", (batch ? "CALL " : "") + std::string(TrimBlanks(dosLine))};
  if (!keyWait.empty()) {
    arguments.push_back("-c");
    arguments.push_back(std::string(keyWait));
  }
  arguments.push_back("-c");
  arguments.push_back("EXIT");
  return arguments;
}

}  // namespace comspec
