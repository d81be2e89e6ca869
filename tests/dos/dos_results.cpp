/*
 * Turns the files that DOS runs leave on a drive into values a test can compare: key script
 * status, screen copies, call lists, system states and memory arenas. Readers given a drive and a
 * session build the file name from the session plus a suffix, then parse either text lines or
 * fixed-size little-endian records. MapSymbol looks addresses up in the linker map, and RunUnix
 * runs the Unix program on given input and returns what it wrote. The functions share no state
 * beyond the files themselves.
 */
#include "dos/dos_results.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <regex>
#include <thread>

namespace dos_runs {

namespace fs = std::filesystem;

void MachineTest::SetUp() {
  const fs::path absent = MachineFolder(DOS_RUNS_DIR, machine()) / kAbsentFile;
  // The marker file's text becomes the skip reason; skipping in SetUp keeps the test body from
  // running.
  if (fs::exists(absent))
    GTEST_SKIP() << NameOf(machine()) << ": " << ReadBytes(absent);
}

std::string MachineParamName(const ::testing::TestParamInfo<Machine>& info) {
  return NameOf(info.param);
}

KeyScriptStatus StatusOf(const fs::path& drive, const std::string& session) {
  constexpr int kMarksWithBreakChecking = 12;
  const std::string bytes = ReadBytes(drive / (session + ".KST"));
  KeyScriptStatus status;
  // The layout is four words, 12 mark bytes and one more word, 22 bytes in all. Any other size
  // gives the default status, so the indexing below stays in range.
  if (bytes.size() != 8 + kMarksWithBreakChecking + 2) return status;
  auto word = [&](int i) {
    // The casts stop a byte of 0x80 or more from sign-extending over the other half; bytes 2C 01
    // give 300.
    return static_cast<std::uint8_t>(bytes[2 * i]) |
           static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8;
  };
  status = {word(0), word(1), word(2), word(3), {}, 0};
  // The copy count comes from the file, so it is capped at the 12 bytes reserved for marks.
  for (int i = 0; i < std::min(status.copies, kMarksWithBreakChecking); ++i)
    status.breakChecking.push_back(static_cast<std::uint8_t>(bytes[8 + i]));
  // Word 10 is bytes 20 and 21, just past the marks.
  status.stackLowest = static_cast<unsigned>(word(10));
  return status;
}

void ExpectScriptRanOut(const fs::path& drive, const std::string& session) {
  const KeyScriptStatus status = StatusOf(drive, session);
  EXPECT_GT(status.words, 0) << session << ": no status written";
  EXPECT_EQ(status.wordsUsed, status.words) << session << ": keys left over";
  EXPECT_EQ(status.madeUp, 0) << session << ": asked for keys past the end";
}

std::vector<ScreenCopy> MarkCopies(const fs::path& drive,
                                   const std::string& session) {
  std::vector<ScreenCopy> copies;
  for (char letter = 'A'; letter <= 'L'; ++letter) {
    auto one = ReadScreenCopies(drive / (session + letter + ".SCR"));
    // The first letter without a copy ends the list, so an entry's index matches its letter: 0 is
    // A, 11 is L.
    if (one.empty()) break;
    copies.push_back(std::move(one.front()));
  }
  return copies;
}

ScreenCopy DumpAfter(const fs::path& drive, const std::string& session) {
  auto copies = ReadScreenCopies(drive / (session + ".SCR"));
  EXPECT_THAT(copies, ::testing::SizeIs(1)) << session << ": no screen dump";
  if (copies.empty()) return ScreenCopy();
  return std::move(copies.front());
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos;
       start = end + 1)
    lines.push_back(text.substr(start, end - start));
  // Text after the last newline still counts as a line, but a final newline adds no empty one:
  // "a\n\nb" gives "a", "" and "b".
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + '\n';
  return text;
}

std::vector<std::string> CallsOf(const fs::path& drive,
                                 const std::string& session) {
  std::vector<std::string> calls;
  for (const std::string& line : Lines(ReadBytes(drive / (session + ".CTX"))))
    calls.push_back(line.substr(0, line.find_last_not_of('\r') + 1));
  return calls;
}

namespace {
// Eight 4-byte vectors and one break-checking byte.
constexpr std::size_t kStateSize = 33;
}  // namespace

std::vector<SystemState> ReadStates(const fs::path& file) {
  const std::string bytes = ReadBytes(file);
  std::vector<SystemState> states;
  // A partial record at the end is dropped.
  for (std::size_t at = 0; at + kStateSize <= bytes.size(); at += kStateSize) {
    SystemState& state = states.emplace_back();
    for (std::size_t v = 0; v < 8; ++v) {
      std::uint32_t word = 0;
      // Starts at the high byte, so 78 56 34 12 becomes 0x12345678, which PrintTo shows as
      // 1234:5678.
      for (int b = 3; b >= 0; --b)
        word = word << 8 | static_cast<std::uint8_t>(bytes[at + 4 * v + b]);
      state.vectors.push_back(word);
    }
    state.breakChecking = static_cast<std::uint8_t>(bytes[at + 32]);
  }
  return states;
}

// GoogleTest finds this by argument-dependent lookup and uses it to show states in failure
// messages.
void PrintTo(const SystemState& state, std::ostream* out) {
  char text[16];
  for (std::uint32_t v : state.vectors) {
    std::snprintf(text, sizeof text, "%04X:%04X ", v >> 16, v & 0xFFFF);
    *out << text;
  }
  *out << "break " << state.breakChecking;
}

std::vector<Arena> ReadArenas(const fs::path& file) {
  const std::string bytes = ReadBytes(file);
  constexpr std::size_t kRecord = 14;
  std::vector<Arena> arenas;
  auto word = [&](std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                      static_cast<std::uint8_t>(bytes[at + 1])
                                          << 8);
  };
  for (std::size_t at = 0; at + kRecord <= bytes.size(); at += kRecord) {
    Arena& arena = arenas.emplace_back();
    arena.segment = word(at);
    arena.owner = word(at + 2);
    arena.size = word(at + 4);
    arena.name = bytes.substr(at + 6, 8);
    // An eight-character name has no NUL; the min turns npos into the size, since erase would
    // throw on npos.
    arena.name.erase(std::min(arena.name.find('\0'), arena.name.size()));
  }
  return arenas;
}

// Returns the first match, or null. The pointer refers into the caller's vector and is valid only
// while that vector is unchanged.
const Arena* Named(const std::vector<Arena>& arenas, const std::string& name) {
  for (const Arena& arena : arenas)
    if (arena.name == name) return &arena;
  return nullptr;
}

unsigned MapSymbol(const std::string& name) {
  // Kept in a named variable because the match results hold iterators into it.
  const std::string map = ReadBytes(TDWARDEN_MAP);
  std::smatch found;
  // The name goes into the pattern unescaped, so regex metacharacters in it keep their special
  // meaning. An absent symbol yields 0.
  if (!std::regex_search(map, found,
                         std::regex("0x([0-9a-f]+) +" + name + " = ")))
    return 0;
  return static_cast<unsigned>(std::stoul(found[1], nullptr, 16));
}

unsigned ProgramParagraphs() { return MapSymbol("__memory_paragraphs"); }

std::string RunUnix(const std::string& input, const std::string& comspec) {
  const std::string dir = ::testing::TempDir();
  // The process id keeps test processes running at the same time from sharing files.
  const std::string in = dir + "dos_cross_in_" + std::to_string(getpid());
  const std::string out = dir + "dos_cross_out_" + std::to_string(getpid());
  {
    FILE* f = std::fopen(in.c_str(), "wb");
    std::fwrite(input.data(), 1, input.size(), f);
    // Closing flushes the input before the child opens it.
    std::fclose(f);
  }
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    const int i = open(in.c_str(), O_RDONLY);
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = open("/dev/null", O_WRONLY);
    dup2(i, 0);
    dup2(o, 1);
    dup2(null, 2);
    setenv("COMSPEC", comspec.c_str(), 1);
    execl(TDWARDEN_PATH, TDWARDEN_PATH, static_cast<char*>(nullptr));
    // Reached only if execl fails; 127 then fails the exit status check in the parent.
    _exit(127);
  }
  int status = 0;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // Reaps the killed child and fills in status, so the exit check below fails as well.
      waitpid(pid, &status, 0);
      ADD_FAILURE() << "the Unix program did not end";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::string bytes = ReadBytes(out);
  unlink(in.c_str());
  unlink(out.c_str());
  return bytes;
}

}  // namespace dos_runs
