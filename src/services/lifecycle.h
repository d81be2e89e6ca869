// The program's life around the menu: start-up, the three ends, the one-line
// error report and the error trap of the answer reader.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/platform.h"
#include "services/error_code.h"

class Console;
struct Services;

// The two flags set once at start-up: whether standard input and standard
// output are something other than the console.
struct ConsoleRedirection {
  bool inputRedirected = false;
  bool outputRedirected = false;
};

// The one slot for an error handler. While it is set, RaiseError records the
// code here and returns instead of ending the program.
struct ErrorTrap {
  bool set = false;
  ErrorCode caught = 0;
};

class Lifecycle {
 public:
  Lifecycle(Platform& platform, Console& console);

  using MenuCycleFunction = void (*)(Services&);
  [[noreturn]] void StartUp(Services& services, MenuCycleFunction menuCycle);

  // Returns only when the error trap is set.
  void RaiseError(ErrorCode code, CallSite site);
  [[noreturn]] void EndProgram();
  [[noreturn]] void BreakProgram();
  [[noreturn]] void ExitSequence();

  // The keyboard has gone (a terminal that hung up): no key can answer the
  // key prompt, so the end does not ask for one.
  void keyboardGone() { keyboardGone_ = true; }

  // True once one of the three ends has begun: nothing may start another.
  bool ending() const { return ending_; }

  ErrorTrap& errorTrap() { return errorTrap_; }
  const ConsoleRedirection& redirection() const { return redirection_; }
  ErrorCode currentError() const { return currentError_; }

 private:
  // Ends the program when `answer` is a failure; the report has no
  // location, so none is needed.
  void endIfFailed(SystemAnswer answer);
  void writeErrorReport(CallSite site);
  void waitForKeyPrompt();
  void writeHex(std::uint16_t value);
  void placeCursorForStandardOutput();
  void writeStandardOutput(std::string_view text);

  Platform& platform_;
  Console& console_;
  ConsoleRedirection redirection_;
  ErrorTrap errorTrap_;
  ErrorCode currentError_ = 0;
  bool ending_ = false;
  bool keyboardGone_ = false;
};
