/*
 * Turns a DOS command line into a file below a drive's folder, and that file into the arguments of
 * a DOSBox run. The line's first word gives the drive and a path, which is walked name by name
 * through the real folders. The search ends in a DriveProgram, which DosboxArguments takes, or in
 * a DriveMiss, which DescribeMiss puts into words. The folders are read anew at each search, so a
 * result holds only for the file system as it was then.
 */
#include "comspec/drive_program.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "comspec/dos_names.h"
#include "comspec/visible_text.h"

namespace comspec {

namespace {

// stat follows symbolic links, so a link to a folder counts as a folder, and a dangling link is of
// no kind.
bool Is(const std::string& path, mode_t kind) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == kind;
}

// The entries of `folders` that DOS would take for `name`: those of the
// kind, and all of any kind (a folder's names may differ from each other
// only in case).
struct Entries {
  std::vector<std::string> ofTheKind, all;
};
Entries EntriesNamed(const std::vector<std::string>& folders,
                     std::string_view name, mode_t kind) {
  Entries entries;
  for (const std::string& folder : folders) {
    DIR* dir = opendir(folder.c_str());
    // A folder that cannot be opened counts as empty, so the search goes on in the others.
    if (dir == nullptr) continue;
    std::vector<std::string> here;
    while (const dirent* entry = readdir(dir)) {
      const std::string_view entryName = entry->d_name;
      if (entryName == "." || entryName == "..") continue;
      if (SameDosName(entryName, name))
        here.push_back(folder + "/" + std::string(entryName));
    }
    closedir(dir);
    // Directory order is the file system's: sorted, a message reads the
    // same every time.
    std::sort(here.begin(), here.end());
    for (std::string& path : here) {
      // Copied here before the move below empties `path`.
      if (Is(path, kind)) entries.ofTheKind.push_back(path);
      entries.all.push_back(std::move(path));
    }
  }
  return entries;
}

// The order matters, as FindPath takes the first name that has a file: "TGDOOR" tries TGDOOR.COM,
// then .EXE, then .BAT. A dot anywhere in the name leaves it as it is.
std::vector<std::string> ProgramNames(std::string_view name) {
  if (name.find('.') != std::string_view::npos) return {std::string(name)};
  std::vector<std::string> names;
  for (const char* extension : {".COM", ".EXE", ".BAT"})
    names.push_back(std::string(name) + extension);
  return names;
}

std::string Upper(std::string_view text) { return FoldDosText(text); }

// "\TG\TGNODE.EXE" below the drive's folder; every name but the last is a
// folder.
std::variant<DriveProgram, DriveMiss> FindPath(const DriveFolder& drive,
                                               std::string_view dosPath) {
  // The values go by the order of DriveMiss's fields, so a field added there must be added here in
  // the same place.
  DriveMiss miss{drive, false, false, {drive.folder}, {}, {}, {}, {}};
  if (!Is(drive.folder, S_IFDIR)) {
    miss.driveFolderMissing = true;
    return miss;
  }
  while (dosPath.starts_with('\\')) dosPath.remove_prefix(1);
  std::vector<std::string> twinsOnTheWay;
  // Each round replaces the folders with those one level down: "TG\TGNODE.EXE" goes from the
  // drive's folder to TG, or to both TG and tg, and leaves "TGNODE.EXE" for the search below.
  for (;;) {
    const std::size_t cut = dosPath.find('\\');
    if (cut == std::string_view::npos) break;
    const std::string_view name = dosPath.substr(0, cut);
    Entries next;
    // An empty name, from a doubled backslash, matches nothing and ends as a missing folder.
    if (!name.empty()) next = EntriesNamed(miss.folders, name, S_IFDIR);
    if (next.ofTheKind.empty()) {
      miss.folderMissing = true;
      miss.names = {Upper(name)};
      return miss;
    }
    // Entries of any kind count, so a file tg beside a folder TG is enough. The walk still goes
    // on, since a program that is not there at all is reported as that instead.
    if (next.all.size() > 1 && twinsOnTheWay.empty())
      twinsOnTheWay = std::move(next.all);
    miss.folders = std::move(next.ofTheKind);
    dosPath.remove_prefix(cut + 1);
  }
  // A path that ends in a backslash leaves `names` empty, which DescribeMiss reads as no program
  // named.
  if (dosPath.empty()) return miss;
  for (const std::string& name : ProgramNames(dosPath)) {
    Entries files = EntriesNamed(miss.folders, name, S_IFREG);
    if (files.ofTheKind.empty()) {
      miss.names.push_back(Upper(name));
      continue;
    }
    // Twins end the search at once; a later extension is not tried in their place.
    if (files.all.size() > 1) {
      miss.twins = std::move(files.all);
      return miss;
    }
    if (!twinsOnTheWay.empty()) {
      miss.foundPastTwins = std::move(files.ofTheKind[0]);
      miss.twinsOnTheWay = std::move(twinsOnTheWay);
      return miss;
    }
    return DriveProgram{drive, std::move(files.ofTheKind[0])};
  }
  return miss;
}

// With " or " as `last`, three items read "A.COM, A.EXE or A.BAT", and a single one stands alone.
std::string OneOf(const std::vector<std::string>& items,
                  std::string_view last) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? std::string(last) : ", ";
    text += Visible(items[i]);
  }
  return text;
}

}  // namespace

std::variant<DriveProgram, DriveMiss> FindDriveProgram(
    const Commands& commands, std::string_view dosLine) {
  dosLine = TrimBlanks(dosLine);
  const std::string_view program =
      dosLine.substr(0, dosLine.find_first_of(" \t"));
  // The size is checked first so that program[1] exists. A bare "C:" is too short, and like an
  // unknown drive it gives an empty miss, described as "".
  if (program.size() < 3 || program[1] != ':') return DriveMiss{};
  const DriveFolder* drive = commands.drive(program[0]);
  if (drive == nullptr) return DriveMiss{};
  return FindPath(*drive, program.substr(2));
}

std::string DescribeMiss(const DriveMiss& miss) {
  if (!miss.drive) return "";
  const std::string drive = std::string(1, miss.drive->letter) + ":";
  if (miss.driveFolderMissing)
    return "drive " + drive + "'s folder " + Visible(miss.drive->folder) +
           " is not there";
  // These two come before `names`, which may already hold X.COM when the twins are of X.EXE.
  if (!miss.twins.empty())
    return OneOf(miss.twins, " and ") +
           " are all the one DOS name, so none of them runs";
  if (!miss.foundPastTwins.empty())
    return Visible(miss.foundPastTwins) + " is there, but " +
           OneOf(miss.twinsOnTheWay, " and ") +
           " are all the one DOS name and DOSBox sees only one of them, so "
           "it does not run: rename all but one";
  if (miss.names.empty()) return "the line names no program on drive " + drive;
  return "no " + std::string(miss.folderMissing ? "folder " : "") +
         OneOf(miss.names, " or ") + " in " + OneOf(miss.folders, " or ");
}

std::vector<std::string> DosboxArguments(const DriveProgram& program,
                                         std::string_view dosLine,
                                         std::string_view keyWait) {
  const std::string letter(1, program.drive.letter);
  // DOSBox's start-up commands are a batch file of their own: a batch file
  // started from it without CALL takes its place, and the EXIT after it
  // would never come.
  const std::string_view file = program.file;
  // The file found decides, not the line as typed: "C:\TG\TG" that led to TG.BAT needs CALL too.
  // The size check keeps the subtraction from wrapping round.
  const bool batch =
      file.size() >= 4 && SameDosText(file.substr(file.size() - 4), ".BAT");
  // DOSBox runs the -c commands in order, so the drive is mounted before it is entered. It gets
  // the DOS line, not the file found, and looks the name up by itself.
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
