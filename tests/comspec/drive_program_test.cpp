// A DOS line's program found in the folder that stands for its drive, and
// the DOSBox run made of it.
#include "comspec/drive_program.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <variant>

#include "comspec/commands_file.h"

namespace comspec {
namespace {

namespace fs = std::filesystem;

class DriveProgramTest : public ::testing::Test {
 protected:
  DriveProgramTest() {
    std::string pattern = ::testing::TempDir() + "drive_XXXXXX";
    folder_ = mkdtemp(pattern.data());
    for (const char* file : {"tg/NiteAudt.com", "tg/tgnode.exe", "tg/mk.exe",
                             "tg/MK.COM", "tg/tg.bat", "dos/edit.com"}) {
      fs::create_directories(fs::path(folder_) / fs::path(file).parent_path());
      std::ofstream(fs::path(folder_) / file) << "x";
    }
    fs::create_directories(fs::path(folder_) / "tg" / "sub.exe");
    auto parsed = ParseCommands("C: = " + folder_ + "\n", "/h", "/");
    commands_ = std::get<Commands>(parsed);
  }
  ~DriveProgramTest() override { fs::remove_all(folder_); }

  std::string found(std::string_view line) {
    const std::optional<DriveProgram> program =
        FindDriveProgram(commands_, line);
    if (!program) return "";
    EXPECT_EQ(program->drive.letter, 'C');
    return program->file.substr(folder_.size());
  }

  std::string folder_;
  Commands commands_;
};

TEST_F(DriveProgramTest, FindsTheProgramAsDosWould) {
  struct Case {
    const char* line;
    const char* file;  // "" for none
  };
  const Case cases[] = {
      {"C:\\TG\\NITEAUDT.COM", "/tg/NiteAudt.com"},
      {"c:\\tg\\niteaudt.com", "/tg/NiteAudt.com"},
      {"  C:\\TG\\TGNODE.EXE  ", "/tg/tgnode.exe"},
      {"C:\\DOS\\EDIT.COM C:\\TG\\TG.BAT", "/dos/edit.com"},
      {"C:\\TG\\TG.BAT", "/tg/tg.bat"},
      // No extension: .COM before .EXE before .BAT.
      {"C:\\TG\\MK", "/tg/MK.COM"},
      {"C:\\TG\\NITEAUDT", "/tg/NiteAudt.com"},
      {"C:\\TG\\TG", "/tg/tg.bat"},
      {"C:TG\\TGNODE.EXE", "/tg/tgnode.exe"},  // from the drive's root
      // Not there, a folder, or not a drive this file names.
      {"C:\\TG\\TGDOOR.COM", ""},
      {"C:\\WINDOWS\\COMMAND\\EDIT.COM C:\\TG\\TG.BAT", ""},
      {"C:\\TG\\SUB.EXE", ""},
      {"C:\\TG", ""},
      {"C:\\", ""},
      {"D:\\TG\\TGNODE.EXE", ""},
      {"\\TG\\TGNODE.EXE", ""},
      {"TGNODE.EXE", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(found(c.line), c.file);
  }
}

TEST(DosboxArguments, MountTheFolderRunTheLineWaitAndClose) {
  const DriveFolder drive{'D', "/home/u/my drive", 1};
  const DriveProgram program{drive, "/home/u/my drive/tg/TgNode.Exe"};
  EXPECT_EQ(DosboxArguments(program, " D:\\TG\\TGNODE.EXE /N2 ",
                            "IF ERRORLEVEL 1 PAUSE"),
            (std::vector<std::string>{"-c", "MOUNT D \"/home/u/my drive\"",
                                      "-c", "D:", "-c",
                                      "D:\\TG\\TGNODE.EXE /N2", "-c",
                                      "IF ERRORLEVEL 1 PAUSE", "-c", "EXIT"}));
  // No key wait: EXIT at once.
  EXPECT_EQ(DosboxArguments(program, "D:\\TG\\TGNODE.EXE", "").back(), "EXIT");
  EXPECT_EQ(DosboxArguments(program, "D:\\TG\\TGNODE.EXE", "").size(), 8u);
}

// Started without CALL, a batch file would end DOSBox's own start-up
// commands, and DOSBox would stay open after it.
TEST(DosboxArguments, ABatchFileIsCalledSoTheExitStillComes) {
  const DriveFolder drive{'C', "/d", 1};
  for (const char* file : {"/d/tg/tg.bat", "/d/TG/TG.BAT", "/d/tg/Tg.Bat"}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(
        DosboxArguments({drive, file}, "C:\\TG\\TG", ""),
        (std::vector<std::string>{"-c", "MOUNT C \"/d\"", "-c", "C:", "-c",
                                  "CALL C:\\TG\\TG", "-c", "EXIT"}));
  }
  EXPECT_EQ(DosboxArguments({drive, "/d/bat"}, "C:\\BAT", "")[5], "C:\\BAT");
}

}  // namespace
}  // namespace comspec
