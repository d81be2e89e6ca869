// A DOS line's program found in the folder that stands for its drive, what
// is said when it is not, and the DOSBox run made of it.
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
    for (const char* file :
         {"tg/NiteAudt.com", "tg/tgnode.exe", "tg/mk.exe", "tg/MK.COM",
          "tg/tg.bat", "dos/edit.com",
          // Folders whose names differ only in case: each is searched.
          "twins/one/A.EXE", "twins/ONE/B.EXE", "twins/One/c.exe",
          "twins/ONE/same.com", "twins/one/SAME.COM", "twins/One/Same.exe",
          // Two files that are one DOS name in one folder.
          "clash/TG.BAT", "clash/tg.bat", "clash/tg.exe",
          // A file that is one DOS name with a folder on the way.
          "mixed/TG/X.EXE", "mixed/tg"}) {
      fs::create_directories(fs::path(folder_) / fs::path(file).parent_path());
      std::ofstream(fs::path(folder_) / file) << "x";
    }
    fs::create_directories(fs::path(folder_) / "tg" / "sub.exe");
    commands_ = ParseCommands(
        "C: = " + folder_ + "\nD: = " + folder_ + "/not-there\n",
        {[](const char*) { return std::nullopt; }, "/"});
  }
  ~DriveProgramTest() override { fs::remove_all(folder_); }

  // The file found, below the drive's folder, or what is said instead.
  std::string found(std::string_view line) {
    const auto result = FindDriveProgram(commands_, line);
    if (const DriveMiss* miss = std::get_if<DriveMiss>(&result)) {
      std::string said = DescribeMiss(*miss);
      for (std::size_t at; (at = said.find(folder_)) != std::string::npos;)
        said.replace(at, folder_.size(), "~");
      return said;
    }
    const DriveProgram& program = std::get<DriveProgram>(result);
    EXPECT_EQ(program.drive.letter, 'C');
    return program.file.substr(folder_.size());
  }

  std::string folder_;
  Commands commands_;
};

TEST_F(DriveProgramTest, FindsTheProgramAsDosWould) {
  struct Case {
    const char* line;
    const char* file;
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
      // .EXE before a .BAT that two files claim.
      {"C:\\CLASH\\TG", "/clash/tg.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(found(c.line), c.file);
  }
}

TEST_F(DriveProgramTest, SaysWhereItLookedAndForWhat) {
  struct Case {
    const char* line;
    const char* said;
  };
  const Case cases[] = {
      {"C:\\TG\\TGDOOR.COM", "no TGDOOR.COM in ~/tg"},
      {"C:\\TG\\tgdoor", "no TGDOOR.COM, TGDOOR.EXE or TGDOOR.BAT in ~/tg"},
      {"C:\\WINDOWS\\COMMAND\\EDIT.COM C:\\TG\\TG.BAT",
       "no folder WINDOWS in ~"},
      {"C:\\TG\\SUB.EXE", "no SUB.EXE in ~/tg"},  // a folder of that name
      {"C:\\TWINS\\ONE\\D.EXE",
       "no D.EXE in ~/twins/ONE, ~/twins/One or ~/twins/one"},
      // Found in one of the case-twin folders, but DOSBox takes the name
      // for one of them only, whichever it meets first: not run.
      {"C:\\TWINS\\ONE\\A.EXE",
       "~/twins/one/A.EXE is there, but ~/twins/ONE, ~/twins/One and "
       "~/twins/one are all the one DOS name and DOSBox sees only one of "
       "them, so it does not run: rename all but one"},
      {"C:\\twins\\one\\C", "~/twins/One/c.exe is there, but ~/twins/ONE, "
                              "~/twins/One and ~/twins/one are all the one DOS "
                              "name and DOSBox sees only one of them, so it "
                              "does not run: rename all but one"},
      {"C:\\MIXED\\TG\\X.EXE",
       "~/mixed/TG/X.EXE is there, but ~/mixed/TG and ~/mixed/tg are all the "
       "one DOS name and DOSBox sees only one of them, so it does not run: "
       "rename all but one"},
      {"C:\\TG", "no TG.COM, TG.EXE or TG.BAT in ~"},
      {"C:\\", "the line names no program on drive C:"},
      {"D:\\TG\\TG.BAT", "drive D:'s folder ~/not-there is not there"},
      // Two files for one DOS name: neither runs.
      {"C:\\TWINS\\ONE\\SAME.COM",
       "~/twins/ONE/same.com and ~/twins/one/SAME.COM are all the one DOS "
       "name, so none of them runs"},
      {"C:\\CLASH\\TG.BAT",
       "~/clash/TG.BAT and ~/clash/tg.bat are all the one DOS name, so none "
       "of them runs"},
      // Not a drive the file names: nothing to say about a drive.
      {"E:\\TG\\TGNODE.EXE", ""},
      {"\\TG\\TGNODE.EXE", ""},
      {"TGNODE.EXE", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(found(c.line), c.said);
  }
}

TEST(DosboxArguments, MountTheFolderRunTheLineWaitAndClose) {
  const DriveFolder drive{'D', "/home/u/my drive", 1, ""};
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
  const DriveFolder drive{'C', "/d", 1, ""};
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
