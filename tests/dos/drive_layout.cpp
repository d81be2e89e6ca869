/*
 * Turns a Run into a folder that serves as drive C: and into the batch files that play its
 * sessions. LayOutDrive copies the programs in, then writes the key scripts and one batch file for
 * each Boot that BootsOf returns. Each batch file ends by writing its boot's done file, and
 * MarkDoneWhenEveryBootFinished looks for these before it writes DONE.TXT. Both work out the boots
 * anew from the same run and machine, so the numbers in the file names agree.
 */
#include "dos/drive_layout.h"

#include <fstream>
#include <utility>

namespace dos_runs {

namespace fs = std::filesystem;

namespace {

void Copy(const fs::path& from, const fs::path& to) {
  fs::create_directories(to.parent_path());
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

std::string BatchFile(const Boot& boot, Machine machine) {
  std::string batch = "@echo off\r\n";
  auto line = [&batch](const std::string& text) { batch += text + "\r\n"; };
  for (const Session& session : boot.sessions) {
    // Around a keyboard session, the system state before (with break
    // checking on, to see it given back) and after.
    if (session.keys) {
      line("KEYFEED " + session.name + ".KEY" +
           (session.standardKeyboard ? " /S" : ""));
      line("SYSSTATE " + session.name + ".SYB ON");
    }
    // On the other machines the version belongs to the whole boot, see BootsOf.
    if (session.version && machine == Machine::Dosbox)
      line("ver set " + std::to_string(session.version->major) + " " +
           std::to_string(session.version->minor));
    // An empty interpreter still counts as set: the line is then a bare "set COMSPEC=", which
    // removes the variable.
    if (session.interpreter) line("set COMSPEC=" + *session.interpreter);
    for (const std::string& command : session.commands) line(command);
    if (session.interpreter) line("set COMSPEC=" + OwnInterpreter(machine));
    if (session.version && machine == Machine::Dosbox) line("ver set 5 0");
    if (session.keys) {
      line("SYSSTATE " + session.name + ".SYA");
      line("KEYFEED /W " + session.name);
    }
    // What the stand-ins recorded, kept under the session's name.
    for (const auto& [kind, kept] :
         {std::pair{"TXT", "CTX"}, std::pair{"SCR", "CSC"},
          std::pair{"SYS", "CSY"}})
      line(std::string("if exist CALLS.") + kind + " ren CALLS." + kind + " " +
           session.name + "." + kept);
  }
  // Last, so that the file exists only once the batch file has run to its end.
  line("echo done>" + boot.doneName());
  return batch;
}

}  // namespace

std::string Boot::batchName() const {
  return "RUN" + std::to_string(number) + ".BAT";
}

std::string Boot::doneName() const {
  return "DONE" + std::to_string(number) + ".TXT";
}

std::vector<Boot> BootsOf(const Run& run, Machine machine) {
  std::vector<Boot> boots;
  for (const Session& session : run.sessions) {
    const bool versionAtBoot = machine != Machine::Dosbox;
    // Only neighbours share a boot, which keeps the sessions in order. The version run's 2.0, 2.9,
    // 1.0 and 2.10 make four boots on FreeDOS and one in DOSBox.
    if (boots.empty() ||
        (versionAtBoot && boots.back().version != session.version)) {
      Boot boot;
      boot.number = static_cast<int>(boots.size()) + 1;
      if (versionAtBoot) boot.version = session.version;
      boots.push_back(boot);
    }
    boots.back().sessions.push_back(session);
  }
  return boots;
}

fs::path BootFolder(const fs::path& drive, const Boot& boot) {
  // Added to the name, not as a subfolder: boot 2 of VERSION gets VERSION.2 beside the drive's
  // folder.
  return drive.string() + "." + std::to_string(boot.number);
}

std::string OwnInterpreter(Machine machine) {
  return machine == Machine::Dosbox ? "Z:\\COMMAND.COM" : "A:\\COMMAND.COM";
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  // Binary, so that the CR LF pairs and the key scripts' words reach the disk unchanged.
  std::ofstream(path, std::ios::binary) << bytes;
}

// The host system's programs, the editors and an interpreter, each a
// stand-in that records its call; TG.BAT calls one under its own name.
void LayOutDrive(const Run& run, Machine machine, const fs::path& drive,
                 const fs::path& program, const fs::path& helpers) {
  Copy(program, drive / "TDWARDEN.COM");
  for (const char* helper :
       {"KEYFEED.COM", "SCRDUMP.COM", "KEYECHO.COM", "SYSSTATE.COM",
        "ARENAS.COM", "ROUGH.COM", "BLOCKS.COM", "NOTREADY.COM"})
    Copy(helpers / helper, drive / helper);
  const fs::path standIn = helpers / "STANDIN.COM";
  for (const char* name :
       {"SHELL.COM", "TG/STANDIN.COM", "TG/TGNODE.EXE", "TG/NITEAUDT.COM",
        "TG/TGSYSTEM.EXE", "TG/TGDOOR.COM", "TG/MKTGMENU.EXE",
        "WINDOWS/COMMAND/EDIT.COM", "DOS/EDIT.COM"})
    Copy(standIn, drive / name);
  WriteFile(drive / "TG/TG.BAT", "@C:\\TG\\STANDIN.COM TG.BAT\r\n");
  for (const auto& [path, helper] : run.standInsReplaced)
    Copy(helpers / helper, drive / path);
  for (const auto& [name, bytes] : run.files) WriteFile(drive / name, bytes);
  // An empty script still gets its file, of no bytes, because BatchFile names it whenever keys is
  // set.
  for (const Session& session : run.sessions)
    if (session.keys)
      WriteFile(drive / (session.name + ".KEY"), ScriptBytes(*session.keys));
  for (const Boot& boot : BootsOf(run, machine))
    WriteFile(drive / boot.batchName(), BatchFile(boot, machine));
}

bool MarkDoneWhenEveryBootFinished(const Run& run, Machine machine,
                                   const fs::path& drive) {
  // One missing done file is enough to leave DONE.TXT unwritten; a run with no sessions has no
  // boots and counts as done.
  for (const Boot& boot : BootsOf(run, machine))
    if (!fs::exists(drive / boot.doneName())) return false;
  WriteFile(drive / "DONE.TXT", "done\r\n");
  return true;
}

}  // namespace dos_runs
