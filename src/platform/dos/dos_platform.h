// The platform interface on MS-DOS: the text screen, the BIOS keyboard,
// standard input and output through DOS, the environment block, the
// command interpreter through load-and-execute, and the system state the
// program takes and gives back.
#pragma once

#include <cstdint>

#include "platform/dos/system_state.h"
#include "platform/dos/text_screen.h"
#include "platform/platform.h"

class DosPlatform final : public Platform {
 public:
  // An environment entry longer than this reaches the core cut to it.
  static constexpr std::size_t kLongestEntry = 255;

  ScreenSize takeScreenSize() override { return screen_.size(); }
  void writeCells(ScreenPosition at, const std::uint8_t* characters,
                  std::size_t count, std::uint8_t attribute) override {
    screen_.writeCells(at, characters, count, attribute);
  }
  void blankCells(ScreenPosition topLeft, ScreenPosition bottomRight,
                  std::uint8_t attribute) override {
    screen_.blankCells(topLeft, bottomRight, attribute);
  }
  void scrollRowsUp(int top, int bottom, std::uint8_t attribute) override {
    screen_.scrollRowsUp(top, bottom, attribute);
  }
  void placeCursor(ScreenPosition at) override { screen_.placeCursor(at); }
  void showCursor(CursorShape shape) override { screen_.showCursor(shape); }
  void hideCursor() override { screen_.hideCursor(); }
  ScreenPosition readCursorPosition() override {
    return screen_.readCursorPosition();
  }
  void soundBell() override { screen_.soundBell(); }
  void handOverScreen(ScreenPosition cursor) override;
  void takeBackScreen() override {}
  void restoreScreen(ScreenPosition cursor) override {
    screen_.restore(cursor);
  }

  KeyEvent readKey() override;
  bool keyWaiting() override;
  void discardTypeAhead() override;
  KeyboardKind keyboardKind() override {
    return system_.enhancedKeyboard() ? KeyboardKind::Enhanced
                                      : KeyboardKind::Standard;
  }

  bool isRedirected(StandardHandle handle) override;
  int readStandardInput() override;
  void writeStandardOutput(const std::uint8_t* bytes,
                           std::size_t count) override;

  bool environmentEntry(std::size_t index, std::string_view& entry) override;
  std::string_view defaultInterpreter() override { return "\\COMMAND.COM"; }
  void lendTerminalSettings() override { system_.lendBreakChecking(); }
  void reclaimTerminalSettings() override { system_.reclaimBreakChecking(); }
  void lendSignalHandling() override { system_.lendVectors(); }
  void reclaimSignalHandling() override { system_.reclaimVectors(); }
  LaunchResult runInterpreter(std::string_view interpreter,
                              std::string_view commandLine) override;
  SystemAnswer lendMemory() override { return system_.lendMemory(); }
  SystemAnswer reclaimMemory() override { return system_.reclaimMemory(); }
  DeviceFailure lastDeviceFailure() override { return deviceFailure_; }

  SystemAnswer checkSystem() override;
  SystemAnswer takeMemory() override {
    system_.recordOutsideHandlers();
    return system_.takeMemory();
  }
  void takeSystemSettings() override {
    system_.turnBreakCheckingOff();
    running_ = true;
  }
  void restoreSystemSettings() override { system_.giveBack(); }
  void pause(int milliseconds) override;
  [[noreturn]] void endProgram(int exitCode) override;

  // Whether a break key that DOS meets (INT 23h) ends the program: from
  // the moment the program runs with its own settings.
  bool running() const { return running_; }

 private:
  void parseFileNames();
  bool tookDeviceFailure();

  SystemState system_;
  TextScreen screen_;
  DeviceFailure deviceFailure_;
  bool discarded_ = false;  // the type-ahead was just thrown away
  bool running_ = false;

  // Where the walk over the environment block stands.
  std::size_t nextIndex_ = 0;
  std::uint16_t nextOffset_ = 0;
  char entry_[kLongestEntry];

  // The launch's storage: the interpreter's path with its NUL, the command
  // tail, the two FCB areas and the EXEC parameter block.
  char path_[kLongestEntry + 1];
  std::uint8_t commandTail_[1 + 3 + kLongestCommandLine + 1];
  std::uint8_t firstFcb_[16];
  std::uint8_t secondFcb_[16];
  std::uint16_t execBlock_[7];
};
