#include "services/lifecycle.h"

#include <algorithm>
#include <string_view>

#include "services/console.h"
#include "services/message_catalogue.h"
#include "services/system_errors.h"

namespace {

constexpr std::string_view kModuleName = "TDWARDEN";
constexpr std::string_view kLineEnd = "\r\n";
// Long enough that a key already on its way when the prompt appears does not
// count as the answer to it.
constexpr int kKeyPromptPauseMilliseconds = 250;

}  // namespace

Lifecycle::Lifecycle(Platform& platform, Console& console)
    : platform_(platform), console_(console) {}

// The system is checked and the traps taken before the screen is set up,
// so that a system too old ends the program having touched nothing of it.
// The memory comes after the screen's set up, the settings last.
void Lifecycle::StartUp(Services& services, MenuCycleFunction menuCycle) {
  endIfFailed(platform_.checkSystem());
  console_.setUp();
  endIfFailed(platform_.takeMemory());
  redirection_.outputRedirected =
      platform_.isRedirected(StandardHandle::Output);
  redirection_.inputRedirected = platform_.isRedirected(StandardHandle::Input);
  console_.setOutputRedirected(redirection_.outputRedirected);
  // On Unix the signal handlers and the terminal's raw mode with its signal
  // keys off: Ctrl+C then reaches the answer reader as a key, as Ctrl+Break
  // does on the PC with break checking off.
  platform_.takeSystemSettings();
  menuCycle(services);
  EndProgram();
}

void Lifecycle::endIfFailed(SystemAnswer answer) {
  if (answer != SystemAnswer::Ready)
    RaiseError(ErrorForSystemAnswer(answer), CallSite{});
}

void Lifecycle::RaiseError(ErrorCode code, CallSite site) {
  if (errorTrap_.set) {
    errorTrap_.caught = code;
    return;
  }
  ending_ = true;
  currentError_ = code;
  placeCursorForStandardOutput();
  writeErrorReport(site);
  ExitSequence();
}

void Lifecycle::EndProgram() {
  ending_ = true;
  currentError_ = 0;
  ExitSequence();
}

void Lifecycle::BreakProgram() {
  ending_ = true;
  platform_.discardTypeAhead();
  currentError_ = error::Break;
  // Right behind the typed text: put character has no room rule that could
  // start a new line first.
  for (char c : MessageCatalogue(message::Break))
    console_.putCharacter(static_cast<std::uint8_t>(c));
  placeCursorForStandardOutput();
  ExitSequence();
}

void Lifecycle::ExitSequence() {
  const bool redirected =
      redirection_.inputRedirected || redirection_.outputRedirected;
  if (currentError_ != 0 &&
      error::GroupOf(currentError_) != error::StartUpFailureGroup &&
      !redirected && !keyboardGone_)
    waitForKeyPrompt();
  console_.restore();
  platform_.restoreSystemSettings();
  platform_.endProgram(0);
  // The compiler does not carry [[noreturn]] through a virtual call.
  __builtin_unreachable();
}

void Lifecycle::waitForKeyPrompt() {
  writeStandardOutput(kLineEnd);
  writeStandardOutput(MessageCatalogue(message::KeyPrompt));
  // Keys typed before the prompt, or right as it appeared, do not count.
  platform_.pause(kKeyPromptPauseMilliseconds);
  platform_.discardTypeAhead();
  (void)platform_.readKey();  // a hang-up ends the wait as a key does
  writeStandardOutput(kLineEnd);
}

// "<message> in module TDWARDEN at address SSSS:OOOO" on a line of its own;
// a start-up failure shows the message alone.
void Lifecycle::writeErrorReport(CallSite site) {
  writeStandardOutput(kLineEnd);
  writeStandardOutput(MessageCatalogue(ErrorMessage(currentError_)));
  if (error::GroupOf(currentError_) != error::StartUpFailureGroup) {
    writeStandardOutput(MessageCatalogue(message::In));
    writeStandardOutput(MessageCatalogue(message::Module));
    writeStandardOutput(kModuleName);
    writeStandardOutput(MessageCatalogue(message::AtAddress));
    writeHex(site.segment);
    writeStandardOutput(":");
    writeHex(site.offset);
  }
  writeStandardOutput(kLineEnd);
}

void Lifecycle::writeHex(std::uint16_t value) {
  static constexpr std::string_view kDigits = "0123456789ABCDEF";
  char digits[4];
  for (int i = 3; i >= 0; --i) {
    digits[i] = kDigits[value & 0x0F];
    value = static_cast<std::uint16_t>(value >> 4);
  }
  writeStandardOutput({digits, sizeof digits});
}

// The report goes through the system's character output, which on the PC
// writes at the screen's cursor: the display's cursor is put where the
// Console's stands, and after the text the Console no longer knows it.
void Lifecycle::placeCursorForStandardOutput() {
  // Until the Console first touches the screen the display's cursor is
  // where the system left it, and the report starts there.
  if (redirection_.outputRedirected || !console_.touched()) return;
  const ScreenPosition at = console_.cursor();
  platform_.placeCursor({at.row, std::min(at.column, console_.screenWidth())});
}

// One byte a call, as the system's character output takes them.
void Lifecycle::writeStandardOutput(std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    platform_.writeStandardOutput(&byte, 1);
  }
  console_.cursorMovedElsewhere();
}
