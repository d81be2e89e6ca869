// Lays out every run of dosbox_runs.h and runs them side by side in DOSBox,
// headless, each bounded in time. DOSBox always exits with 0 and a stuck DOS
// program never ends it, so a run counts as done only when its batch file
// wrote its last file; a run that takes too long is killed. An unfinished
// run is reported here and judged by the tests, which name what is missing;
// only a DOSBox that cannot be started fails this step.
//
// run_in_dosbox TDWARDEN.COM HELPERS-FOLDER RUNS-FOLDER [SECONDS]

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dos/dosbox_runs.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

const char* const kDoneFile = "DONE.TXT";

void Write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

void Copy(const fs::path& from, const fs::path& to) {
  fs::create_directories(to.parent_path());
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

std::string BatchFile(const dosbox::Run& run) {
  std::string batch = "@echo off\r\n";
  auto line = [&batch](const std::string& text) { batch += text + "\r\n"; };
  for (const dosbox::Session& session : run.sessions) {
    // Around a keyboard session, the system state before (with break
    // checking on, to see it given back) and after.
    if (session.keys) {
      line("KEYFEED " + session.name + ".KEY" +
           (session.standardKeyboard ? " /S" : ""));
      line("SYSSTATE " + session.name + ".SYB ON");
    }
    for (const std::string& command : session.commands) line(command);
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
  line(std::string("echo done>") + kDoneFile);
  return batch;
}

// The host system's programs, the editors and an interpreter, each a
// stand-in that records its call; TG.BAT calls one under its own name.
void LayOutDrive(const dosbox::Run& run, const fs::path& drive,
                 const fs::path& program, const fs::path& helpers) {
  Copy(program, drive / "TDWARDEN.COM");
  Copy(helpers / "KEYFEED.COM", drive / "KEYFEED.COM");
  Copy(helpers / "SCRDUMP.COM", drive / "SCRDUMP.COM");
  Copy(helpers / "KEYECHO.COM", drive / "KEYECHO.COM");
  Copy(helpers / "SYSSTATE.COM", drive / "SYSSTATE.COM");
  for (const char* name : {"ROUGH.COM", "BLOCKS.COM", "NOTREADY.COM"})
    Copy(helpers / name, drive / name);
  const fs::path standIn = helpers / "STANDIN.COM";
  for (const char* name :
       {"SHELL.COM", "TG/STANDIN.COM", "TG/TGNODE.EXE", "TG/NITEAUDT.COM",
        "TG/TGSYSTEM.EXE", "TG/TGDOOR.COM", "TG/MKTGMENU.EXE",
        "WINDOWS/COMMAND/EDIT.COM", "DOS/EDIT.COM"})
    Copy(standIn, drive / name);
  Write(drive / "TG/TG.BAT", "@C:\\TG\\STANDIN.COM TG.BAT\r\n");
  for (const auto& [path, helper] : run.standInsReplaced)
    Copy(helpers / helper, drive / path);
  for (const auto& [name, bytes] : run.files) Write(drive / name, bytes);
  for (const dosbox::Session& session : run.sessions)
    if (session.keys)
      Write(drive / (session.name + ".KEY"),
            dosbox::ScriptBytes(*session.keys));
  Write(drive / "RUN.BAT", BatchFile(run));
}

// Nothing that would slow a run or need a device: no sound, the fastest
// the host allows, no keyboard layout to load.
const char* const kConfig =
    "[sdl]\noutput=surface\n"
    "[render]\nframeskip=0\n"
    "[cpu]\ncore=normal\ncycles=max\n"
    "[mixer]\nnosound=true\n"
    "[speaker]\npcspeaker=false\n"
    "[dos]\nkeyboardlayout=none\n";

pid_t Start(const fs::path& runs, const dosbox::Run& run, int seconds) {
  const fs::path drive = dosbox::DriveOf(runs, run.name);
  const std::string mount = "mount c \"" + drive.string() + "\"";
  const std::string limit = std::to_string(seconds);
  const std::string config = (runs / (run.name + ".conf")).string();
  Write(config, std::string(kConfig) +
                    "[dosbox]\nmemsize=16\nmachine=" + run.machine + "\n");
  std::vector<std::string> args{"timeout", "-k",   "5",   limit, "dosbox",
                                "-conf",   config, "-c",  mount, "-c",
                                "c:",      "-c",   "cls", "-c",  "call RUN.BAT",
                                "-c",      "exit"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // A home of its own, so DOSBox writes no settings into the user's.
  std::vector<std::string> env{"HOME=" + (runs / "home").string(),
                               "SDL_VIDEODRIVER=dummy",
                               "SDL_AUDIODRIVER=dummy"};
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.rfind("HOME=", 0) != 0 && entry.rfind("SDL_", 0) != 0)
      env.push_back(entry);
  }
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string log = drive.string() + ".log";
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, "timeout", &actions, nullptr,
                                  argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return failed ? -1 : pid;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(
        stderr, "usage: %s TDWARDEN.COM HELPERS-FOLDER RUNS-FOLDER [SECONDS]\n",
        argv[0]);
    return 2;
  }
  const fs::path program = argv[1];
  const fs::path helpers = argv[2];
  const fs::path runs = fs::absolute(argv[3]);
  const int seconds = argc > 4 ? std::atoi(argv[4]) : 60;

  fs::remove_all(runs);
  fs::create_directories(runs / "home");

  const auto start = std::chrono::steady_clock::now();
  std::vector<pid_t> started;
  for (const dosbox::Run& run : dosbox::Runs()) {
    const fs::path drive = dosbox::DriveOf(runs, run.name);
    LayOutDrive(run, drive, program, helpers);
    started.push_back(Start(runs, run, seconds));
  }
  int failures = 0, unfinished = 0;
  for (std::size_t i = 0; i < started.size(); ++i) {
    const std::string& name = dosbox::Runs()[i].name;
    int status = 0;
    if (started[i] < 0 || waitpid(started[i], &status, 0) < 0) {
      std::fprintf(stderr, "run %s: DOSBox could not be started\n",
                   name.c_str());
      ++failures;
      continue;
    }
    const fs::path drive = dosbox::DriveOf(runs, name);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
      std::fprintf(stderr, "run %s: no dosbox to run\n", name.c_str());
      ++failures;
    } else if (!fs::exists(drive / kDoneFile)) {
      std::fprintf(stderr,
                   "run %s: did not finish within %d s (see %s.log and the "
                   "files its sessions left)\n",
                   name.c_str(), seconds, drive.string().c_str());
      ++unfinished;
    }
  }
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count();
  std::printf("%zu DOSBox runs in %.1f s, %d unfinished\n", started.size(),
              took, unfinished);
  return failures == 0 ? 0 : 1;
}
