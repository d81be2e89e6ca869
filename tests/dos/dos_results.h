// What the DOS runs left on their drives, read for the tests: the key
// scripts' status, the screen copies, the stand-ins' calls and the system
// states the helpers wrote; and the Unix program run on the same input,
// for the cross-checks. MachineTest is the fixture of a test that runs on
// each machine, named after it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "dos/dos_runs.h"
#include "dos/screen_copy.h"

namespace dos_runs {

class MachineTest : public ::testing::TestWithParam<Machine> {
 protected:
  void SetUp() override;  // skips, saying why, where the machine is absent
  Machine machine() const { return GetParam(); }
  std::filesystem::path Drive(const std::string& run) const {
    return DriveOf(DOS_RUNS_DIR, machine(), run);
  }
};

// For INSTANTIATE_TEST_SUITE_P: the machine's name as the test's suffix.
std::string MachineParamName(const ::testing::TestParamInfo<Machine>& info);
inline void PrintTo(Machine machine, std::ostream* out) {
  *out << NameOf(machine);
}

// What a session's key script did, as KEYFEED /W wrote it: its counts, DOS
// break checking at each of the first twelve marks, and the lowest offset
// of the program's stack written by the time it ended (0: it did not end by
// 4Ch).
struct KeyScriptStatus {
  int wordsUsed = -1, words = -1, copies = -1, madeUp = -1;
  std::vector<int> breakChecking;
  unsigned stackLowest = 0;
};
KeyScriptStatus StatusOf(const std::filesystem::path& drive,
                         const std::string& session);

// Every key was read, and none had to be made up: the program waited for a
// key at each mark and asked for no more than the script holds.
void ExpectScriptRanOut(const std::filesystem::path& drive,
                        const std::string& session);

// The copies the session's marks took, in order.
std::vector<ScreenCopy> MarkCopies(const std::filesystem::path& drive,
                                   const std::string& session);

// The one copy SCRDUMP wrote to <session>.SCR.
ScreenCopy DumpAfter(const std::filesystem::path& drive,
                     const std::string& session);

std::vector<std::string> Lines(const std::string& text);
std::string Join(const std::vector<std::string>& lines);

// The stand-ins' calls in order: the path DOS started, '|', the tail.
std::vector<std::string> CallsOf(const std::filesystem::path& drive,
                                 const std::string& session);

// The system state as SYSSTATE and the stand-ins write it: the vectors
// 00h, 04h, 08h, 09h, 1Bh, 1Ch, 23h, 24h (segment:offset), then break
// checking.
struct SystemState {
  std::vector<std::uint32_t> vectors;
  int breakChecking = -1;
  friend bool operator==(const SystemState&, const SystemState&) = default;
};
enum VectorIndex {
  kDivide,
  kOverflow,
  kTimer,
  kKeyboard,
  kCtrlBreak,
  kClockTick,
  kCtrlC,
  kCriticalError
};
std::vector<SystemState> ReadStates(const std::filesystem::path& file);
void PrintTo(const SystemState& state, std::ostream* out);

// DOS's memory arenas as ARENAS writes them, in the chain's order.
struct Arena {
  std::uint16_t segment = 0;  // of its header
  std::uint16_t owner = 0;    // 0: free
  std::uint16_t size = 0;     // in paragraphs; FFFFh: no arena found there
  std::string name;           // the owner's, where DOS writes it
  std::uint16_t end() const { return segment + 1 + size; }
};
std::vector<Arena> ReadArenas(const std::filesystem::path& file);
const Arena* Named(const std::vector<Arena>& arenas, const std::string& name);

// A symbol's value in the program's link map, 0 when it is not there.
unsigned MapSymbol(const std::string& name);
// The paragraphs of the program's image, .bss and stack, as the linker
// placed them: the block it keeps while a child runs.
unsigned ProgramParagraphs();

// The Unix program on the same input: no terminal (a session of its own),
// standard input from the file, standard output to a file.
std::string RunUnix(const std::string& input, const std::string& comspec);

}  // namespace dos_runs
