// The commands file is read only when nobody but the user or root could
// have written it or a folder on its way, only when it is a regular file of
// a sane size, and --init makes it without following anyone else's link.
// Files of another owner are made with chown, so those cases need root (as
// CI runs); the fixture's own folders stay acceptable: a folder of the
// user's, 0700, inside the sticky /tmp of root's.
#include "comspec/trusted_file.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <variant>

namespace comspec {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

constexpr uid_t kStranger = 12345;

class TrustedFileTest : public ::testing::Test {
 protected:
  TrustedFileTest() {
    umask(022);  // the folders made below writable by nobody else
    std::string pattern = ::testing::TempDir() + "trusted_XXXXXX";
    folder_ = mkdtemp(pattern.data());
  }
  ~TrustedFileTest() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  std::string path(const std::string& name) const {
    return folder_ + "/" + name;
  }
  std::string write(const std::string& name, const std::string& text,
                    mode_t mode = 0644) {
    const std::string file = path(name);
    fs::create_directories(fs::path(file).parent_path());
    std::ofstream(file, std::ios::binary) << text;
    chmod(file.c_str(), mode);
    return file;
  }
  void folder(const std::string& name, mode_t mode) {
    fs::create_directories(path(name));
    chmod(path(name).c_str(), mode);
  }
  // Whether another owner can be given: only root may.
  bool own(const std::string& name, uid_t owner) {
    return lchown(path(name).c_str(), owner, -1) == 0;
  }

  std::string folder_;
};

std::string Read(const std::string& path) {
  std::variant<std::string, Refusal> read = ReadTrustedFile(path);
  if (const Refusal* refusal = std::get_if<Refusal>(&read))
    return "refused: " + refusal->message;
  return std::get<std::string>(read);
}

TEST_F(TrustedFileTest, ReadsAFileOnlyItsUserOrRootCouldHaveWritten) {
  struct Case {
    const char* name;
    mode_t mode;
    const char* says;  // the file's text when read
  };
  const Case cases[] = {
      {"mine", 0644, "C:\\TG\\TG.BAT = ok\n"},
      {"private", 0600, "C:\\TG\\TG.BAT = ok\n"},
      {"read-only", 0444, "C:\\TG\\TG.BAT = ok\n"},
      {"group", 0664, "its group may write it (mode 0664)"},
      {"others", 0646, "others may write it (mode 0646)"},
      {"everyone", 0666, "its group and others may write it (mode 0666)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = write(c.name, "C:\\TG\\TG.BAT = ok\n", c.mode);
    EXPECT_THAT(Read(file), HasSubstr(c.says));
  }
  EXPECT_THAT(Read(path("everyone")),
              HasSubstr("To mend it: chmod go-w " + path("everyone") + "\n"));
}

TEST_F(TrustedFileTest, RefusesAFileOrAFolderOfAnotherOwner) {
  write("theirs/commands", "x");  // the file another's, the folder mine
  write("their-folder/commands", "x");  // the folder another's
  folder("sticky", 01777);
  write("sticky/mine/commands", "x");    // as a folder of mine under /tmp
  write("sticky/theirs/commands", "x");  // another user's folder under /tmp
  write("elsewhere/commands", "x");
  fs::create_symlink(path("elsewhere/commands"), path("link"));
  // Links in the sticky folder to my own folder and file: another user's
  // may be pointed elsewhere at any time.
  for (const char* link : {"sticky/my-link", "sticky/their-link"})
    fs::create_directory_symlink(path("sticky/mine"), path(link));
  fs::create_symlink(path("sticky/mine/commands"), path("sticky/their-file"));
  if (!own("theirs/commands", kStranger)) GTEST_SKIP() << "needs root";
  ASSERT_TRUE(own("sticky/their-link", kStranger));
  ASSERT_TRUE(own("sticky/their-file", kStranger));
  ASSERT_TRUE(own("their-folder", kStranger));
  ASSERT_TRUE(own("sticky", 0));
  ASSERT_TRUE(own("sticky/theirs", kStranger));
  ASSERT_TRUE(own("elsewhere", kStranger));
  struct Case {
    const char* name;
    std::string says;
  };
  const Case cases[] = {
      {"theirs/commands",
       "is not used: it belongs to uid 12345, neither you nor root"},
      {"their-folder/commands",
       "is not used: the folder " + path("their-folder") +
           " on its way belongs to uid 12345"},
      {"sticky/mine/commands", "x"},
      {"sticky/theirs/commands",
       "the folder " + path("sticky/theirs") + " on its way belongs"},
      // The link is mine; where it leads is not.
      {"link", "the folder " + path("elsewhere") + " on its way belongs"},
      {"sticky/my-link/commands", "x"},
      {"sticky/their-link/commands",
       path("sticky/their-link") +
           " is a symbolic link of uid 12345, neither yours nor root's"},
      {"sticky/their-file",
       path("sticky/their-file") +
           " is a symbolic link of uid 12345, neither yours nor root's"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT(Read(path(c.name)), HasSubstr(c.says));
  }
}

TEST_F(TrustedFileTest, RefusesAFolderOthersMayWriteUnlessItIsRootsAndSticky) {
  write("open/commands", "x");
  chmod(path("open").c_str(), 0777);
  write("group/commands", "x");
  chmod(path("group").c_str(), 0775);
  write("open/deeper/commands", "x");
  EXPECT_THAT(Read(path("open/commands")),
              HasSubstr("its group and others may write the folder " +
                        path("open") + " on its way (mode 0777)"));
  EXPECT_THAT(Read(path("open/deeper/commands")), HasSubstr(path("open")));
  EXPECT_THAT(Read(path("group/commands")),
              HasSubstr("its group may write the folder"));
  EXPECT_THAT(Read(path("group/commands")),
              HasSubstr("To mend it: chmod go-w " + path("group") + "\n"));
  // A relative name is judged by the whole way to it.
  const std::string here = fs::current_path();
  fs::current_path(path("open"));
  EXPECT_THAT(Read("commands"), HasSubstr("may write the folder"));
  fs::current_path(here);

  // The rules alone, for a user who is not root.
  constexpr uid_t kUser = 1000;
  struct Case {
    uid_t owner;
    mode_t mode;
    bool folder, file;
  };
  const Case cases[] = {
      {kUser, S_IFDIR | 0755, true, true},
      {kUser, S_IFDIR | 0700, true, true},
      {0, S_IFDIR | 0755, true, true},  // /etc/tdwarden
      {0, S_IFDIR | 01777, true, false},  // /tmp
      {0, S_IFDIR | 01770, true, false},
      {kUser, S_IFDIR | 01777, false, false},  // sticky, but not root's
      {0, S_IFDIR | 0777, false, false},
      {kUser, S_IFDIR | 0775, false, false},
      {kUser, S_IFDIR | 0757, false, false},
      {kUser + 1, S_IFDIR | 0755, false, false},
      {kUser + 1, S_IFDIR | 0700, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.owner) + " " + std::to_string(c.mode));
    struct stat st {};
    st.st_uid = c.owner;
    st.st_mode = c.mode;
    EXPECT_EQ(TrustedFolder(st, kUser), c.folder);
    EXPECT_EQ(TrustedFile(st, kUser), c.file);
  }
}

// A device, a FIFO without a writer, or a runaway file: refused at once,
// as themselves or behind a link, never read without end or waited on.
TEST_F(TrustedFileTest, ReadsOnlyARegularFileOfASaneSize) {
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", path("zero-link"));
  fs::create_symlink(path("fifo"), path("fifo-link"));
  fs::create_directories(path("folder"));
  write("largest", std::string(kMaxCommandsFileSize, '#'));
  write("too-large", std::string(kMaxCommandsFileSize + 1, '#'));
  struct Case {
    std::string path;
    std::string says;
  };
  const Case cases[] = {
      {"/dev/zero", "is not used: it is a character device"},
      {path("zero-link"), "is not used: it is a character device"},
      {path("fifo"), "is not used: it is a FIFO"},
      {path("fifo-link"), "is not used: it is a FIFO"},
      {path("folder"), "is not used: it is a folder"},
      {path("too-large"), "is not used: it is larger than 1 MiB"},
      {path("missing"), "cannot read " + path("missing")},
      {"/" + std::string(5000, 'a'), "past the system's limit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.substr(0, 80));
    auto read = std::async(std::launch::async, Read, c.path);
    if (read.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      // Held up on the FIFO: a writer lets the read go, and the test fails.
      close(open(path("fifo").c_str(), O_WRONLY | O_NONBLOCK));
      ADD_FAILURE() << "held up";
    }
    EXPECT_THAT(read.get(), HasSubstr(c.says));
  }
  EXPECT_EQ(Read(path("largest")).size(), kMaxCommandsFileSize);
  const auto missing = ReadTrustedFile(path("missing"));
  ASSERT_TRUE(std::holds_alternative<Refusal>(missing));
  EXPECT_TRUE(std::get<Refusal>(missing).missing);
  const auto large = ReadTrustedFile(path("too-large"));
  ASSERT_TRUE(std::holds_alternative<Refusal>(large));
  EXPECT_FALSE(std::get<Refusal>(large).missing);
}

std::string Made(const std::string& path, const std::string& text = "made\n") {
  const Created created = CreateTrustedFile(path, text);
  if (created.done) return "done";
  return (created.existed ? "existed: " : "failed: ") + created.message;
}

std::string Text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(TrustedFileTest, InitMakesTheFoldersAndTheFileAndNeverWritesOver) {
  ASSERT_EQ(Made(path("a/b/c/commands")), "done");
  EXPECT_EQ(Text(path("a/b/c/commands")), "made\n");
  struct stat st;
  ASSERT_EQ(stat(path("a/b").c_str(), &st), 0);
  EXPECT_TRUE(TrustedFolder(st, geteuid()));
  ASSERT_EQ(stat(path("a/b/c/commands").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  // It is then read as it was made.
  EXPECT_EQ(Read(path("a/b/c/commands")), "made\n");

  EXPECT_THAT(Made(path("a/b/c/commands"), "again\n"),
              HasSubstr("existed: " + path("a/b/c/commands") +
                        ": already there"));
  EXPECT_EQ(Text(path("a/b/c/commands")), "made\n");
  EXPECT_THAT(Made(path("a/b") + "/"), HasSubstr("names a folder"));
  write("plain", "x");
  EXPECT_THAT(Made(path("plain/commands")), HasSubstr("failed: cannot"));

  // A relative path, from the current folder; "." and doubled slashes.
  const std::string here = fs::current_path();
  fs::current_path(folder_);
  EXPECT_EQ(Made("rel/./x//commands"), "done");
  fs::current_path(here);
  EXPECT_EQ(Text(path("rel/x/commands")), "made\n");
}

TEST_F(TrustedFileTest, InitFollowsNoLinkThatAnotherUserPlanted) {
  // A link of the user's own, such as a ~/.config kept elsewhere, leads on.
  fs::create_directories(path("dotfiles"));
  fs::create_directory_symlink(path("dotfiles"), path("config"));
  EXPECT_EQ(Made(path("config/tdwarden/commands")), "done");
  EXPECT_EQ(Text(path("dotfiles/tdwarden/commands")), "made\n");

  // At the file's own place a link is left alone, wherever it leads.
  fs::create_symlink(path("target"), path("dangling"));
  EXPECT_THAT(Made(path("dangling")), HasSubstr("already there"));
  EXPECT_FALSE(fs::exists(path("target")));

  // Another user's link in a shared sticky folder, where the next folder
  // would be made.
  folder("shared", 01777);
  fs::create_directories(path("victim"));
  fs::create_directory_symlink(path("victim"), path("shared/tdwarden"));
  if (!own("shared/tdwarden", kStranger)) GTEST_SKIP() << "needs root";
  ASSERT_TRUE(own("shared", 0));
  EXPECT_THAT(Made(path("shared/tdwarden/commands")),
              HasSubstr("is a symbolic link of uid 12345, neither yours nor "
                        "root's"));
  EXPECT_FALSE(fs::exists(path("victim/commands")));

  // Nor a folder on the way that others may write or that is another's.
  folder("open", 0777);
  EXPECT_THAT(Made(path("open/tdwarden/commands")),
              HasSubstr("may write the folder " + path("open")));
  EXPECT_FALSE(fs::exists(path("open/tdwarden")));
  folder("theirs", 0755);
  ASSERT_TRUE(own("theirs", kStranger));
  EXPECT_THAT(Made(path("theirs/commands")), HasSubstr("belongs to uid 12345"));
  EXPECT_FALSE(fs::exists(path("theirs/commands")));
}

// Once the folder maker copied the path at each level, recursively: 20,000
// folders took 385 MB and 60,000 ended in SIGSEGV.
TEST_F(TrustedFileTest, InitTakesALongPathUpToTheSystemsLimit) {
  std::string deep = folder_;
  while (deep.size() + 2 + 9 < PATH_MAX - 1) deep += "/a";
  ASSERT_EQ(Made(deep + "/commands"), "done");
  EXPECT_EQ(Text(deep + "/commands"), "made\n");

  std::string tooDeep = folder_;
  for (int i = 0; i < 60000; ++i) tooDeep += "/a";
  EXPECT_THAT(Made(tooDeep + "/commands"),
              HasSubstr("bytes long, past the system's limit of " +
                        std::to_string(PATH_MAX - 1)));
}

}  // namespace
}  // namespace comspec
