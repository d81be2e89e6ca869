// Standard input a regular file, read a block at a time, and redirected
// output collected: what the program leaves of the file for a launched
// program and for the shell after it must be exactly what it did not use,
// also when a signal ends it, and its output must be all it wrote, in few
// system calls.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e/program_session.h"
#include "support/named_pipe.h"

namespace {

using namespace e2e;

const std::string kLineEnd = "\r\n";

std::string Line(std::string_view text = "") {
  return std::string(text) + kLineEnd;
}

// The menu as written to redirected output, up to the reader's "? ".
std::string Menu() {
  std::string text = Line() + Line() + Line() + Line(kMenuTitle) + Line() +
                     Line() + Line(kMenuCredit) + Line();
  for (std::string_view choice : kMenuLines) text += Line(choice);
  return text + Line() + std::string(kPrompt) + "? ";
}

std::string Answered(const std::string& typed) {
  return Menu() + typed + kLineEnd;
}

std::string Farewell() {
  return Line() + Line() + Line() + Line() + Line(kFarewellTitle) + Line() +
         Line(kFarewellCredit) + Line() + Line() + Line(kFarewellAuthor) +
         Line() + Line(kFarewellDocumentation) + Line();
}

// What a shell script `tdwarden; cat` finds: the program runs as the
// script's command, its standard input the script's own open file, and the
// script reads the rest of it afterwards. The counts of read and write
// calls are the program's own, taken before its end is reaped.
struct ScriptRun {
  int status = -1;  // as waitpid gives it
  long long reads = -1, writes = -1;
  std::string rest;
};

class ProgramInAScript : public ::testing::Test {
 protected:
  ProgramInAScript() : input_(""), log_("") {}

  // Starts the script on a pty with `input` on standard input and standard
  // output going to `outputPath`; the program's pid is known once it runs.
  void start(const std::string& input, const std::string& outputPath,
             const std::string& script) {
    std::ofstream(input_.path(), std::ios::binary | std::ios::trunc) << input;
    PtyOptions options;
    options.standardInput = input_.path();
    options.standardOutput = outputPath;
    options.environment.push_back({"COMSPEC", kInterpreter});
    options.environment.push_back({"TEST_INTERPRETER_LOG", log_.path()});
    options.environment.push_back({"TEST_INTERPRETER_SCRIPT", script});
    pty_ = std::make_unique<PtySession>(options);
    int pids[2];
    ASSERT_EQ(pipe2(pids, O_CLOEXEC), 0);
    const std::string result = result_.path();
    pty_->startFunction([&, pids, result] {
      const pid_t program = fork();
      if (program == 0) {
        execl(TDWARDEN_PATH, TDWARDEN_PATH, static_cast<char*>(nullptr));
        _exit(127);
      }
      if (write(pids[1], &program, sizeof program) != sizeof program) return 1;
      siginfo_t info{};
      waitid(P_PID, static_cast<id_t>(program), &info, WEXITED | WNOWAIT);
      const std::string io =
          FileText("/proc/" + std::to_string(program) + "/io");
      int status = 0;
      waitpid(program, &status, 0);
      std::ofstream out(result, std::ios::binary | std::ios::trunc);
      out << status << '\n' << io << "rest:";
      char bytes[512];
      for (ssize_t n; (n = read(0, bytes, sizeof bytes)) > 0;)
        out.write(bytes, n);
      return 0;
    });
    close(pids[1]);
    ASSERT_EQ(read(pids[0], &program_, sizeof program_),
              static_cast<ssize_t>(sizeof program_));
    close(pids[0]);
  }

  bool resultWritten() const {
    return result_.text().find("rest:") != std::string::npos;
  }

  ScriptRun finish() {
    const ExitStatus script = pty_->waitForExit();
    EXPECT_TRUE(script.exited && script.code == 0) << Describe(script);
    ScriptRun run;
    const std::string text = result_.text();
    const std::size_t rest = text.find("rest:");
    if (rest == std::string::npos) return run;
    run.rest = text.substr(rest + 5);
    std::istringstream fields(text.substr(0, rest));
    fields >> run.status;
    for (std::string name; fields >> name;) {
      long long value = -1;
      fields >> value;
      if (name == "syscr:") run.reads = value;
      if (name == "syscw:") run.writes = value;
    }
    return run;
  }

  std::vector<std::string> logLines() const {
    std::istringstream in(log_.text());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  TempFile input_, log_, result_;
  std::unique_ptr<PtySession> pty_;
  pid_t program_ = -1;
};

// Each launched program reads on from where the menu's answer ended, and
// the script from where the last answer ended, however the lines end.
TEST_F(ProgramInAScript, TheChildAndTheShellSeeExactlyTheRest) {
  struct Case {
    const char* name;
    std::string input;
    std::string output;
    std::vector<std::string> taken;
    std::string rest;
  };
  const std::string choiceOne = " Executing TideGate 3.51....\r\n";
  const std::string editors = " Executing EDIT To Load TG.BAT....\r\n";
  const Case cases[] = {
      // The LF of the answer's CR LF is the child's first byte.
      {"CR LF", "1\r\nAB8\r\nREST\r\n",
       Answered("1") + choiceOne + Answered("8") + Farewell(),
       {"took \\nAB"}, "\nREST\r\n"},
      {"LF alone", "1\nxyz8\nREST\n",
       Answered("1") + choiceOne + Answered("8") + Farewell(), {"took xyz"},
       "REST\n"},
      // Choice 6 runs two children, one after the other.
      {"two children", "6\rABCDEF8\r\nTAIL",
       Answered("6") + editors + Answered("8") + Farewell(),
       {"took ABC", "took DEF"}, "\nTAIL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFile output;
    std::ofstream(log_.path(), std::ios::trunc);
    start(c.input, output.path(), "take 3");
    const ScriptRun run = finish();
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0);
    EXPECT_EQ(output.text(), c.output);
    std::vector<std::string> taken;
    for (const std::string& line : logLines())
      if (line.starts_with("took")) taken.push_back(line);
    EXPECT_EQ(taken, c.taken);
    EXPECT_EQ(run.rest, c.rest);
    pty_.reset();
  }
}

// 41 answers, 21 of them turns of the menu, against the quit alone: the
// menu's 700 bytes a turn go out in blocks of 4 KiB, the answers come in
// one read, whatever the start-up itself reads and writes.
TEST_F(ProgramInAScript, ReadsAndWritesInBlocks) {
  std::string input;
  for (int i = 0; i < 20; ++i) input += "abcdefgh,i\r\n";
  for (int i = 0; i < 20; ++i) input += "\r\n";
  input += "8\r\n";
  std::string expected = Menu();
  for (int i = 0; i < 20; ++i)
    expected += "abcdefgh,i\r\n\r\nRedo from start\r\n? ";
  expected += kLineEnd;
  for (int i = 0; i < 19; ++i) expected += Answered("");
  expected += Answered("8") + Farewell();

  TempFile quitOutput, output;
  start("8\r\n", quitOutput.path(), "");
  const ScriptRun quit = finish();
  ASSERT_EQ(quitOutput.text(), Answered("8") + Farewell());
  pty_.reset();
  start(input, output.path(), "");
  const ScriptRun run = finish();
  EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0);
  EXPECT_EQ(output.text(), expected);
  EXPECT_EQ(run.rest, "\n");
  const auto blocks = static_cast<long long>(expected.size() / 4096);
  EXPECT_LE(run.writes - quit.writes, blocks);
  EXPECT_LE(run.reads - quit.reads, 0);
}

// Output into a pipe nobody reads for a while: the program is stopped in
// the middle of its answers, with output collected and input read ahead,
// when SIGTERM ends it. All it wrote must come out, and the script must
// find the file where the program's reading got, not past its read-ahead.
TEST_F(ProgramInAScript, AnEndBySignalWritesTheOutputAndGivesBackTheInput) {
  constexpr int kAnswers = 5000;
  std::string input;
  for (int i = 0; i < kAnswers; ++i) input += "\r\n";
  NamedPipe output;
  start(input, output.path(), "");
  const int fd = open(output.path().c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  // The pipe full: the program cannot go on.
  ASSERT_TRUE(pty_->waitFor([&] {
    int queued = 0;
    return ioctl(fd, FIONREAD, &queued) == 0 && queued >= 60000;
  }));
  ASSERT_EQ(kill(program_, SIGTERM), 0);
  std::string written;
  const auto drain = [&] {
    char bytes[65536];
    for (ssize_t n; (n = read(fd, bytes, sizeof bytes)) > 0;)
      written.append(bytes, static_cast<std::size_t>(n));
  };
  ASSERT_TRUE(pty_->waitFor([&] {
    drain();
    return resultWritten();
  }));
  const ScriptRun run = finish();
  drain();
  close(fd);
  ASSERT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGTERM);

  // Every answer the program took has its menu and its echo written, but
  // perhaps the last one's echo; nothing is written twice.
  const std::size_t used = input.size() - run.rest.size();
  ASSERT_EQ(input.substr(used), run.rest);
  const auto answers = static_cast<std::size_t>(
      std::count(input.begin(), input.begin() + used, '\r'));
  ASSERT_GT(answers, 1u);
  const std::size_t turn = Answered("").size();
  std::string expected;
  for (std::size_t i = 0; i <= answers; ++i) expected += Answered("");
  EXPECT_EQ(written, expected.substr(0, written.size()));
  EXPECT_GE(written.size(), turn * (answers - 1) + Menu().size());
  EXPECT_LE(written.size(), turn * answers + Menu().size());
}

}  // namespace
