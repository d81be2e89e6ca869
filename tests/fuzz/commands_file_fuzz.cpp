// The bridge's commands file on any text, and each DOS line it names looked
// for on a drive of case-twin folders; the --check report of it all.
//
// The input is the file's text. Z: always stands for a fixture folder made
// at the start (TG/ and tg/ twins, two files of one DOS name, a program in
// each), reached by the file too as $FIXTURE; a line of the text may name
// other drives, or Z: again.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "comspec/check_report.h"
#include "comspec/commands_file.h"
#include "comspec/dos_names.h"
#include "comspec/drive_program.h"
#include "comspec/menu_lines.h"
#include "fuzz_input.h"

namespace {

using namespace comspec;

std::string fixture;

void RemoveFixture() { std::filesystem::remove_all(fixture); }

void MakeFixture() {
  const char* temporary = getenv("TMPDIR");
  std::string pattern = std::string(temporary && *temporary ? temporary
                                                            : "/tmp") +
                        "/commands_fuzz_XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) fuzzFailure("mkdtemp");
  fixture = pattern;
  atexit(RemoveFixture);
  for (const char* folder : {"/TG", "/tg", "/tg/SUB", "/DOS"})
    mkdir((fixture + folder).c_str(), 0755);
  for (const char* file : {"/TG/TG.BAT", "/tg/tg.bat", "/TG/TGNODE.EXE",
                           "/tg/niteaudt.com", "/tg/SUB/X.EXE", "/DOS/EDIT.COM",
                           "/TG/MKTGMENU.COM", "/tg/mktgmenu.exe"})
    std::ofstream(fixture + file) << "x";
}

// Variables whose values start with "/", so that a folder written with
// them reads the same when it is written out in full again.
const std::map<std::string, std::string>& Variables() {
  static const std::map<std::string, std::string> variables = {
      {"HOME", "/home/u"}, {"FIXTURE", fixture}, {"TG", "/srv/tg"},
      {"PCT", "/a%PATH%"}, {"EMPTY", ""},        {"QUOTE", "/a\"b"}};
  return variables;
}

std::optional<std::string> Variable(const char* name) {
  const auto it = Variables().find(name);
  if (it == Variables().end()) return std::nullopt;
  return it->second;
}

bool HasControlByte(std::string_view text, bool newlines = false) {
  for (const char c : text) {
    if (newlines && c == '\n') continue;
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
  }
  return false;
}

void CheckParsed(const Commands& commands) {
  FUZZ_CHECK(commands.errors.size() <= Commands::kErrorsKept);
  FUZZ_CHECK(commands.errorCount >= static_cast<int>(commands.errors.size()));
  int last = 0;
  for (const ParseError& error : commands.errors) {
    FUZZ_CHECK(error.lineNumber > last);
    last = error.lineNumber;
    FUZZ_CHECK(!HasControlByte(error.message));
  }
  for (const Mapping& mapping : commands.mappings) {
    FUZZ_CHECK(!mapping.dosLine.empty());
    FUZZ_CHECK(mapping.dosLine.find('=') == std::string::npos);
    FUZZ_CHECK(TrimBlanks(mapping.dosLine) == mapping.dosLine);
    if (const Mapping* found = commands.find(mapping.dosLine)) {
      FUZZ_CHECK(!found->unixLine.empty());
      FUZZ_CHECK(SameDosText(found->dosLine, mapping.dosLine));
    }
  }
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const DriveFolder* drive = commands.drive(letter);
    if (drive == nullptr) continue;
    FUZZ_CHECK(drive->letter == letter);
    FUZZ_CHECK(commands.drive(char(letter - 'A' + 'a')) == drive);
    // What DOSBox's MOUNT is handed.
    FUZZ_CHECK(drive->folder.starts_with('/'));
    FUZZ_CHECK(drive->folder.find_first_of("\"%") == std::string::npos);
    FUZZ_CHECK(!HasControlByte(drive->folder));
  }
}

// The file --init would write from these commands reads back as the same
// mappings and drives.
void CheckCopy(const Commands& commands, const FolderContext& context) {
  const Commands copy = ParseCommands(
      InitialCommandsText(&commands, "/etc/tdwarden/commands"), context);
  FUZZ_CHECK(copy.errorCount == 0);
  for (const Mapping& mapping : commands.mappings) {
    const Mapping* before = commands.find(mapping.dosLine);
    const Mapping* after = copy.find(mapping.dosLine);
    FUZZ_CHECK((before == nullptr) == (after == nullptr));
    if (before) FUZZ_CHECK(before->unixLine == after->unixLine);
  }
  FUZZ_CHECK(copy.settings.lines() == commands.settings.lines());
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const DriveFolder* before = commands.drive(letter);
    const DriveFolder* after = copy.drive(letter);
    FUZZ_CHECK((before == nullptr) == (after == nullptr));
    if (before) FUZZ_CHECK(before->folder == after->folder);
  }
}

// The last name of a DOS path, as it would be matched.
std::string_view LastName(std::string_view dosLine) {
  dosLine = TrimBlanks(dosLine);
  dosLine = dosLine.substr(0, dosLine.find_first_of(" \t"));
  const std::size_t cut = dosLine.find_last_of('\\');
  return cut == std::string_view::npos ? dosLine.substr(2)
                                       : dosLine.substr(cut + 1);
}

void CheckLookup(const Commands& commands, std::string_view dosLine) {
  const std::variant<DriveProgram, DriveMiss> found =
      FindDriveProgram(commands, dosLine);
  if (const DriveMiss* miss = std::get_if<DriveMiss>(&found)) {
    FUZZ_CHECK(!HasControlByte(DescribeMiss(*miss)));
    FUZZ_CHECK(miss->twins.size() != 1);
    FUZZ_CHECK(miss->twinsOnTheWay.size() != 1);
    FUZZ_CHECK(miss->foundPastTwins.empty() == miss->twinsOnTheWay.empty());
    FUZZ_CHECK(!miss->drive || !miss->folders.empty());
    return;
  }
  const DriveProgram& program = std::get<DriveProgram>(found);
  // A file in the drive's folder, of the name asked for, with its
  // extension where the line left it out.
  FUZZ_CHECK(program.file.starts_with(program.drive.folder + "/"));
  struct stat st;
  FUZZ_CHECK(stat(program.file.c_str(), &st) == 0 && S_ISREG(st.st_mode));
  const std::string_view file =
      std::string_view(program.file).substr(program.file.rfind('/') + 1);
  const std::string_view name = LastName(dosLine);
  FUZZ_CHECK(SameDosName(file.substr(0, name.size()), name));
  FUZZ_CHECK(file.size() == name.size() ||
             (name.find('.') == std::string_view::npos &&
              file.size() == name.size() + 4));
}

void CheckReportText(const Commands& commands) {
  CheckedFile file;
  file.location = {"/h/commands", false, {"/etc/tdwarden/commands"}};
  file.exists = true;
  file.commands = commands;
  const CheckProbes probes{
      [](const std::string& name) -> std::optional<std::string> {
        if (name.size() % 2) return std::nullopt;
        return "/usr/bin/" + name;
      },
      [](const std::string& path) { return path.size() % 3 == 0; },
      [](const std::string& path) { return path.size() % 2 == 0; },
      Variable};
  const CheckReport report = CheckCommands(file, probes);
  FUZZ_CHECK(!HasControlByte(report.text, true));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MakeFixture();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  FuzzInput input(data, size);
  const std::string text = "Z: = " + fixture + "\n" + std::string(input.rest());
  const FolderContext context{Variable, "/etc/tdwarden"};
  const Commands commands = ParseCommands(text, context);
  CheckParsed(commands);
  CheckCopy(commands, context);
  for (const MenuLine& menu : kMenuLines) {
    CheckLookup(commands, menu.line);
    CheckLookup(commands, "Z" + std::string(menu.line.substr(1)));
  }
  // The first few lines the file maps: looking each up reads folders.
  std::size_t looked = 0;
  for (const Mapping& mapping : commands.mappings) {
    if (++looked > 16) break;
    CheckLookup(commands, mapping.dosLine);
  }
  CheckReportText(commands);
  return 0;
}
