// Standard input a pipe that is slow to give its bytes, standard output the
// terminal: what the program wrote must be on the terminal while it waits.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "e2e/program_session.h"

namespace {

using namespace e2e;

// A named pipe the program reads as its standard input; the test writes
// the answers when it chooses.
class SlowPipe {
 public:
  SlowPipe()
      : path_(::testing::TempDir() + "tdwarden_pipe_" +
              std::to_string(getpid())) {
    unlink(path_.c_str());
    if (mkfifo(path_.c_str(), 0600) != 0) ADD_FAILURE() << "mkfifo " << path_;
  }
  ~SlowPipe() {
    if (writer_ >= 0) close(writer_);
    unlink(path_.c_str());
  }
  const std::string& path() const { return path_; }
  // Opens the writing end once the program has opened the reading end.
  void open() { writer_ = ::open(path_.c_str(), O_WRONLY); }
  void write(std::string_view bytes) {
    ASSERT_EQ(::write(writer_, bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
  }

 private:
  std::string path_;
  int writer_ = -1;
};

bool PromptShown(VtermScreen& screen) {
  return screen.rowText(18) == std::string(kPrompt) + "?";
}

// Nothing has been written into the pipe when the menu must show; after a
// launched program has drawn over it, the menu is drawn again before the
// next answer is in.
TEST(SlowInput, MenuShowsWhileTheAnswerIsStillToCome) {
  SlowPipe pipe;
  PtyOptions options;
  options.standardInput = pipe.path();
  options.environment.push_back({"COMSPEC", kInterpreter});
  options.environment.push_back(
      {"TEST_INTERPRETER_SCRIPT", "draw \\e[2J\\e[HCHILD WAS HERE"});
  PtySession pty(options);
  pty.start(TDWARDEN_PATH);
  pipe.open();
  ASSERT_TRUE(pty.waitFor([&] { return PromptShown(pty.screen()); }))
      << ScreenText(pty.screen());
  EXPECT_EQ(pty.screen().rowText(4), kMenuTitle);

  pipe.write("1\r");
  ASSERT_TRUE(pty.waitFor([&] {
    return PromptShown(pty.screen()) &&
           pty.output().find("CHILD WAS HERE") != std::string::npos &&
           pty.screen().rowText(1).empty();
  })) << ScreenText(pty.screen());
  EXPECT_EQ(pty.screen().rowText(4), kMenuTitle);

  pipe.write("8\r");
  const ExitStatus status = pty.waitForExit();
  EXPECT_TRUE(status.exited && status.code == 0) << Describe(status);
  EXPECT_EQ(pty.screen().rowText(5), kFarewellTitle);
}

}  // namespace
