// The Unix platform: the services' screen, cursor and keyboard on the
// controlling terminal, standard input and output, the environment, the
// signals and the terminal's settings, and the program's end.
//
// Drawing goes out in one write when the program waits for a key, hands the
// terminal over, writes to a standard output that is the terminal, or ends.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "platform/posix/environment_walk.h"
#include "platform/posix/keyboard.h"
#include "platform/posix/screen_renderer.h"
#include "platform/posix/standard_flags.h"
#include "platform/posix/standard_streams.h"
#include "platform/posix/terminal_session.h"

class PosixPlatform final : public Platform {
 public:
  PosixPlatform();

  ScreenSize takeScreenSize() override;
  void writeCells(ScreenPosition at, const std::uint8_t* characters,
                  std::size_t count, std::uint8_t attribute) override;
  void blankCells(ScreenPosition topLeft, ScreenPosition bottomRight,
                  std::uint8_t attribute) override;
  void scrollRowsUp(int top, int bottom, std::uint8_t attribute) override;

  void placeCursor(ScreenPosition at) override;
  void showCursor(CursorShape shape) override;
  void hideCursor() override;
  ScreenPosition readCursorPosition() override;
  void soundBell() override;

  void handOverScreen(ScreenPosition cursor) override;
  void takeBackScreen() override;
  void restoreScreen(ScreenPosition cursor) override;

  KeyEvent readKey() override;
  bool keyWaiting() override;
  void discardTypeAhead() override;
  // A terminal's keys are decoded as an enhanced keyboard's.
  KeyboardKind keyboardKind() override { return KeyboardKind::Enhanced; }

  bool isRedirected(StandardHandle handle) override;
  int readStandardInput() override;
  void writeStandardOutput(const std::uint8_t* bytes,
                           std::size_t count) override;

  bool environmentEntry(std::size_t index, std::string_view& entry) override;
  std::string_view defaultInterpreter() override;
  void lendTerminalSettings() override;
  void reclaimTerminalSettings() override;
  void lendSignalHandling() override;
  void reclaimSignalHandling() override;
  LaunchResult runInterpreter(std::string_view interpreter,
                              std::string_view commandLine) override;

  // A spawn copies no memory and Unix has no version or memory chain to
  // check: these steps of the PC's start-up and launch have nothing to do.
  SystemAnswer lendMemory() override { return SystemAnswer::Ready; }
  SystemAnswer reclaimMemory() override { return SystemAnswer::Ready; }
  DeviceFailure lastDeviceFailure() override { return {}; }
  SystemAnswer checkSystem() override { return SystemAnswer::Ready; }
  SystemAnswer takeMemory() override { return SystemAnswer::Ready; }
  void takeSystemSettings() override;
  void restoreSystemSettings() override;
  void pause(int milliseconds) override;
  [[noreturn]] void endProgram(int exitCode) override;

  // What a launched program starts with; see TerminalSession.
  const TerminalSession& session() const { return session_; }

 private:
  static TerminalSession& opened(TerminalSession& session);
  void flush();
  void send(std::string_view bytes);
  void repaintAll();
  void followResize();
  bool teletype() const;
  bool outputIsTheTerminal();

  TerminalSession session_;
  StandardFlags standardFlags_;
  StandardStreams streams_;
  std::unique_ptr<ScreenRenderer> screen_;
  Keyboard keyboard_;
  EnvironmentWalk environment_;
  // Where the program last put the cursor: the answer when the terminal
  // cannot tell.
  ScreenPosition cursor_;
  std::optional<bool> outputIsTerminal_;
  std::string defaultInterpreter_;
  bool afterCarriageReturn_ = false;
};
