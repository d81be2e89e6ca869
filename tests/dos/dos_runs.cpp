#include "dos/dos_runs.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace dos_runs {

namespace {

Keys Answer(std::string_view text) { return chars(text) + Keys{"Enter"}; }

// The keyboard sessions. Every mark copies the screen while the program
// waits: the first at the menu, then each menu drawn after an answer.
Run KeyboardRun() {
  Keys menu{kMark};
  for (const char* answer : {"1", "2", "3", "4", "5", "6", "7", "x", ""})
    menu = menu + Answer(answer) + Keys{kMark};
  // The function-key line on, then off again, each seen at the next draw.
  for (int twice = 0; twice < 2; ++twice)
    menu = menu + Keys{"Ctrl+T"} + Answer("") + Keys{kMark};
  menu = menu + Answer("8");
  Session shell{"SHELL",
                Keys{kMark} + Answer("2") + Keys{kMark} + Answer("6") +
                    Keys{kMark} + Answer("8"),
                {"TDWARDEN"}};
  shell.interpreter = kRecordingInterpreter;
  Session missing{"NOCMD",
                  Keys{kMark} + Answer("1") + Keys{kMark, "y"},
                  {"TDWARDEN", "SCRDUMP NOCMD.SCR"}};
  missing.interpreter = kMissingInterpreter;
  // The memory a program gets, then what the menu keeps while its
  // interpreter runs and what that interpreter is given.
  Session blocks{"BLOCK",
                 Keys{kMark} + Answer("2") + Keys{kMark} + Answer("8"),
                 {"BLOCKS", "TDWARDEN"}};
  blocks.interpreter = "C:\\BLOCKS.COM";
  // No COMSPEC at all: the current drive's \COMMAND.COM, a stand-in here.
  Session noComspec{"NOSPEC",
                    Keys{kMark} + Answer("2") + Keys{kMark} + Answer("8"),
                    {"TDWARDEN"}};
  noComspec.interpreter = "";
  return {kKeyboardRun,
          {},
          {{"COMMAND.COM", "STANDIN.COM"}},
          {
              {"MENU", menu, {"TDWARDEN", "SCRDUMP MENU.SCR"}},
              // Ctrl+C while typing; the x typed ahead of the key prompt must
              // not answer it, the y typed once it waits must.
              {"BREAK",
               Keys{kMark} + chars("ab") + Keys{"Ctrl+C", "x", kMark, "y"},
               {"TDWARDEN", "SCRDUMP BREAK.SCR"}},
              // Ctrl+Break typed ahead while the menu is drawn.
              {"CBREAK",
               chars("12") + Keys{"Ctrl+Break", kMark, "y"},
               {"TDWARDEN", "SCRDUMP CBREAK.SCR"}},
              // An interpreter that only records what it was handed.
              shell,
              missing,
              blocks,
              noComspec,
              // Ctrl+Break typed with an answer, standard output to a file.
              {"OBREAK",
               Keys{kMark} + Answer("2") + Keys{"Ctrl+Break"},
               {"TDWARDEN >OBREAK.OUT"}},
          }};
}

Run RedirectedRun() {
  Run run{kRedirectedRun, {}, {}, {}};
  for (const auto& [name, redirected] : RedirectedCases()) {
    run.files[name + ".IN"] = redirected.input;
    Session session{name, std::nullopt, {}};
    if (redirected.interpreterMissing)
      session.interpreter = kMissingInterpreter;
    session.commands.push_back("TDWARDEN <" + name + ".IN >" + name + ".OUT");
    run.sessions.push_back(session);
  }
  return run;
}

Run VersionRun() {
  Run run{kVersionRun, {}, {}, {}};
  // Each leaves a line on the screen first, to show
  // whether the program touched the screen, and watches the keyboard.
  for (const auto& [name, version] : {std::pair{"V200", DosVersion{2, 0}},
                                      std::pair{"V209", DosVersion{2, 9}},
                                      std::pair{"V100", DosVersion{1, 0}}}) {
    Session session{name,
                    Keys{},
                    {"cls", "echo before", "TDWARDEN",
                     std::string("TDWARDEN >") + name + ".OUT",
                     std::string("SCRDUMP ") + name + ".SCR"}};
    session.version = version;
    run.sessions.push_back(session);
  }
  // The oldest DOS the program runs on (2.10 reports the minor version 10).
  run.files[kOldestDosSession + ".IN"] = kOldestDosInput;
  Session oldest{kOldestDosSession,
                 std::nullopt,
                 {"TDWARDEN <" + kOldestDosSession + ".IN >" +
                  kOldestDosSession + ".OUT"}};
  oldest.version = DosVersion{2, 10};
  run.sessions.push_back(oldest);
  return run;
}

// The helpers on a program of their own, so that a fault of theirs shows
// apart from the menu's: a key typed ahead of DOS's wait is thrown away. (A
// plain one: FreeDOS acts on a Ctrl+C typed ahead while it empties the
// type-ahead, and calls INT 23h.)
Run ToolRun() {
  return {kToolRun,
          {},
          {},
          {{"ECHO",
            chars("ab") + Keys{kMark, "Enter", "x", kMark, "y"},
            {"cls", "echo ready", "KEYECHO >ECHO.OUT", "SCRDUMP ECHO.SCR"}}}};
}

// Choice 7's program stays resident with handlers of its own; choice 2's
// stand-in then sees which handlers it is lent.
Run ResidentRun() {
  Session session{"TSR",
                  Keys{kMark} + Answer("7") + Keys{kMark} + Answer("2") +
                      Keys{kMark} + Answer("8"),
                  {"TDWARDEN", "ARENAS TSRA.ARN"}};
  session.childStaysResident = true;
  return {kResidentRun, {}, {{"TG/MKTGMENU.EXE", "RESIDENT.COM"}}, {session}};
}

// A monochrome adapter: the text at B000h, the cursor in its 14-line cell.
Run MonochromeRun() {
  Run run{kMonochromeRun,
          {},
          {},
          {{"MENU",
            Keys{kMark} + Answer("2") + Keys{kMark} + Answer("8"),
            {"TDWARDEN", "SCRDUMP MENU.SCR"}}}};
  run.monochrome = true;
  run.machines = {Machine::Dosbox};
  return run;
}

// The menu as ROUGH's child (see rough.s): upper register halves changed
// under every call, DF set after load-and-execute, critical errors inside a
// child's call and inside the menu's own. On every machine: Bochs faults at
// an address that a changed upper half carries past the segment's end.
std::vector<std::string> UnderRough(const std::string& session) {
  return {"ROUGH " + session, "SCRDUMP " + session + ".SCR"};
}

Run RoughRun() {
  Keys menu{kMark};
  for (const char* answer : {"1", "2", "3", "4", "5", "6", "7"})
    menu = menu + Answer(answer) + Keys{kMark};
  menu = menu + Answer("8");
  // The interpreter meets a drive that is not ready before it has taken
  // INT 24h: the handler found at start answers.
  Session childFails{"RFAIL",
                     Keys{kMark} + Answer("2") + Keys{kMark} + Answer("8"),
                     UnderRough("RFAIL")};
  childFails.interpreter = "C:\\NOTREADY.COM";
  // The menu's own load-and-execute meets it: the menu's error.
  Session ownFails{"RDISK", Keys{kMark} + Answer("1") + Keys{kMark, "y"},
                   UnderRough("RDISK")};
  ownFails.interpreter = "Y:\\COMMAND.COM";
  return {kRoughRun,
          {},
          {},
          {{"RMENU", menu, UnderRough("RMENU")}, childFails, ownFails}};
}

// The break under ROUGH: INT 23h from the BIOS break flag and from a cooked
// device. It stands in for DOSBox's DOS there: FreeDOS acts on the break
// flag itself, and its COMMAND.COM then asks whether to end the batch file.
Run RoughBreakRun() {
  // The cooked input first: once KEYFEED is resident, the break end's
  // drain of the keyboard would meet the Ctrl+C it makes up for ever.
  Run run{kRoughBreakRun,
          {{kCookedInputSession + ".IN", kCookedInput}},
          {},
          {
              {kCookedInputSession,
               std::nullopt,
               {"ROUGH " + kCookedInputSession + " /A <" + kCookedInputSession +
                ".IN >" + kCookedInputSession + ".OUT"}},
              {"RBREAK", Keys{kMark} + chars("ab") + Keys{"Ctrl+C", kMark, "y"},
               UnderRough("RBREAK")},
              // Ctrl+Break read at the menu; a key with no character at
              // the key prompt.
              {"RCBRK", chars("12") + Keys{"Ctrl+Break", kMark, "F1"},
               UnderRough("RCBRK")},
              // Ctrl+Break as the key prompt's key: its break flag meets
              // the end's last line end. DOS answers 0000h as a key with no
              // character; DOSBox then waits for another key for its scan
              // code.
              {"RANYBK",
               Keys{kMark} + chars("ab") +
                   Keys{"Ctrl+C", kMark, "Ctrl+Break", kMark, "y"},
               UnderRough("RANYBK")},
          }};
  run.machines = {Machine::Dosbox};
  return run;
}

// A standard keyboard: Alt with the keypad's 224 and 240 types them as
// characters, which makes an answer that is no choice (choice 1 runs).
Run StandardKeyboardRun() {
  Session session{
      "ALT",
      Keys{kMark} + chars("\xE0\xF0") + Keys{"Enter", kMark} + Answer("8"),
      {"TDWARDEN"}};
  session.standardKeyboard = true;
  return {kStandardKeyboardRun, {}, {}, {session}};
}

// With break checking on from the boot, as CONFIG.SYS may set it: the menu
// turns it off for its own steps and gives it back. Twenty launches leave
// the memory as they found it; a Ctrl+C typed as the key prompt's key,
// which a DOS that checks for it answers with INT 23h, ends the program
// as any other key.
Run BreakOnRun() {
  Keys launches{kMark};
  for (int i = 0; i < 20; ++i) launches = launches + Answer("5") + Keys{kMark};
  launches = launches + Answer("8");
  Session twenty{"TWENTY",
                 launches,
                 {"ARENAS TWENTYB.ARN", "TDWARDEN", "ARENAS TWENTYA.ARN"}};
  Session ctrlC{"KEYC",
                Keys{kMark} + Answer("1") + Keys{kMark, "Ctrl+C"},
                {"TDWARDEN", "SCRDUMP KEYC.SCR"}};
  ctrlC.interpreter = kMissingInterpreter;
  Run run{kBreakOnRun, {}, {}, {twenty, ctrlC}};
  run.config = {"BREAK=ON"};
  return run;
}

// A COMSPEC on a drive with no disk in it: DOS raises a real critical
// error (not ready) inside the menu's load-and-execute.
Run RealDosRun() {
  Session noDisk{"NODISK",
                 Keys{kMark} + Answer("1") + Keys{kMark, "y"},
                 {"TDWARDEN", "SCRDUMP NODISK.SCR"}};
  noDisk.interpreter = kInterpreterOnEmptyDrive;
  // Ctrl+Break as the key prompt's key: the BIOS sets its break flag, which
  // FreeDOS acts on (INT 23h) at the end's last line end. (DOS hands the
  // key over as 0 and then its scan code, 0; DOSBox waits for one more key
  // for the scan code.)
  Session breakKey{"KEYBRK",
                   Keys{kMark} + Answer("1") + Keys{kMark, "Ctrl+Break"},
                   {"TDWARDEN", "SCRDUMP KEYBRK.SCR"}};
  breakKey.interpreter = kMissingInterpreter;
  Run run{kRealDosRun, {}, {}, {noDisk, breakKey}};
  // DOSBox has no drive B: at all.
  run.machines = {Machine::Freedos, Machine::Bochs};
  return run;
}

}  // namespace

const std::vector<std::pair<std::string, RedirectedCase>>& RedirectedCases() {
  static const std::vector<std::pair<std::string, RedirectedCase>> cases{
      {"CHOICE", {"2\r\n\r\n 8 \r\n"}},
      {"REDO", {"1,2\r\n\"8\"\r\n"}},
      {"ENDLINE", {"3\r\n8"}},  // the file ends inside a line
      {"EMPTY", {""}},
      {"CONTROL",
       {"\t\x01x\x7f\x1b"
        "9\r\n8\r\n"}},
      {"LONG", {std::string(300, '7') + "\r\n8\r\n"}},
      {"NONE", {"5\r\n", true}},
      {"CTRLC", {"ab\x03x\r\n"}},
  };
  return cases;
}

const std::vector<Run>& Runs() {
  static const std::vector<Run> runs{
      KeyboardRun(),         RedirectedRun(), VersionRun(), ToolRun(),
      ResidentRun(),         MonochromeRun(), RoughRun(),   RoughBreakRun(),
      StandardKeyboardRun(), BreakOnRun(),    RealDosRun()};
  return runs;
}

bool RunsOn(const Run& run, Machine machine) {
  return std::find(run.machines.begin(), run.machines.end(), machine) !=
         run.machines.end();
}

std::string NameOf(Machine machine) {
  switch (machine) {
    case Machine::Dosbox:
      return "dosbox";
    case Machine::Freedos:
      return "freedos";
    case Machine::Bochs:
      return "bochs";
  }
  return "";
}

std::optional<Machine> MachineNamed(const std::string& name) {
  for (Machine machine : kMachines)
    if (NameOf(machine) == name) return machine;
  return std::nullopt;
}

std::filesystem::path MachineFolder(const std::filesystem::path& runs,
                                    Machine machine) {
  return runs / NameOf(machine);
}

std::filesystem::path DriveOf(const std::filesystem::path& runs,
                              Machine machine, const std::string& run) {
  return MachineFolder(runs, machine) / run;
}

std::string ScriptBytes(const Keys& keys) {
  // KEYFEED holds 512 words; a longer script would be cut short unseen.
  if (keys.size() > 512) throw std::length_error("a key script past 512 keys");
  std::string bytes;
  for (const std::string& name : keys) {
    std::uint16_t word = 0xFFFF;
    if (name != kMark) {
      const PcKey k = key(name);
      word = static_cast<std::uint16_t>(k.scan << 8 | k.character);
    }
    bytes += static_cast<char>(word & 0xFF);
    bytes += static_cast<char>(word >> 8);
  }
  return bytes;
}

}  // namespace dos_runs
