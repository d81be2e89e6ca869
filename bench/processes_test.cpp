// Running a program with files for its standard input and output, within a
// time limit: the redirected runs of the bench must end, whatever the
// program does.
#include "processes.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

class RunWithinTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "run-within-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    input_ = dir_ + "/in";
    output_ = dir_ + "/out";
    std::ofstream(input_) << "abc\n";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string outputText() const {
    std::ifstream in(output_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string dir_, input_, output_;
};

TEST_F(RunWithinTest, GivesTheStatusWithTheFilesAsStandardInputAndOutput) {
  const std::optional<int> status =
      RunWithin({"/bin/sh", "-c", "cat; echo \"$HOME\"; exit 3"},
                {"HOME=elsewhere"}, input_, output_, 10000);
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 3);
  EXPECT_EQ(outputText(), "abc\nelsewhere\n");

  const std::optional<int> missing =
      RunWithin({dir_ + "/no-such-program"}, {}, input_, output_, 10000);
  ASSERT_TRUE(missing);
  EXPECT_EQ(WEXITSTATUS(*missing), 127);
}

// The program and what it started are killed at the limit.
TEST_F(RunWithinTest, EndsAProgramThatHasNotEndedByTheLimit) {
  const auto started = std::chrono::steady_clock::now();
  const std::optional<int> status = RunWithin(
      {"/bin/sh", "-c", "sleep 60 & echo $!; wait"}, {}, input_, output_, 300);
  EXPECT_FALSE(status);
  EXPECT_LT(std::chrono::steady_clock::now() - started,
            std::chrono::seconds(10));
  const pid_t sleeper = std::atoi(outputText().c_str());
  ASSERT_GT(sleeper, 0);
  // Gone, or a zombie waiting for whoever took it over to reap it.
  const auto gone = [&] {
    std::ifstream stat("/proc/" + std::to_string(sleeper) + "/stat");
    std::string text;
    std::getline(stat, text);
    const std::size_t close = text.rfind(')');
    return !stat || close == std::string::npos || text[close + 2] == 'Z';
  };
  for (int i = 0; i < 200 && !gone(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(gone()) << "the sleep it started still runs";
  if (!gone()) kill(sleeper, SIGKILL);
}

}  // namespace
