// A platform for tests: a grid of cells that tests read, scripted keys and
// input bytes, captured output, a recorded launcher and a log of the
// settings lent and taken back. The program's end throws ProgramEnded so a
// test can catch it and look at what was left.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

struct ProgramEnded {
  int exitCode;
};

// Thrown by readKey or readStandardInput when the script has run out, so a
// test that forgot an Enter fails instead of hanging.
struct ScriptExhausted {};

struct RecordedLaunch {
  std::string interpreter;
  std::string commandLine;
};

class FakePlatform final : public Platform {
 public:
  explicit FakePlatform(ScreenSize size = {80, 25});

  // --- what tests read --------------------------------------------------
  ScreenSize size;
  std::vector<Cell> cells;  // row-major, size.width * size.height
  ScreenPosition cursorAt;
  bool cursorShown = false;
  CursorShape cursorShape = CursorShape::AsFoundAtStart;
  int bells = 0;
  std::string standardOutput;
  std::vector<RecordedLaunch> launches;
  // Every call that lends, takes back, hands over, restores, pauses,
  // discards or ends, in order, by the method's name
  // ("lendTerminalSettings", "runInterpreter", "pause", "endProgram 0", ...).
  std::vector<std::string> events;
  int pausedMilliseconds = 0;
  int cellRunsWritten = 0;   // calls of writeCells
  int cursorPlacements = 0;  // calls of placeCursor

  // --- what tests script ------------------------------------------------
  std::deque<KeyEvent> keys;
  // Keys typed only once the program waits for a key after throwing away
  // what was typed ahead (a prompt that must not take an early key).
  std::deque<KeyEvent> keysAfterDiscard;
  bool discardedSinceRead = false;
  // Keys typed while the program pauses: they join the type-ahead then.
  std::deque<KeyEvent> keysDuringPause;
  // The keyboard the keys come from; the Unix platform reports Enhanced.
  KeyboardKind keyboard = KeyboardKind::Enhanced;
  std::deque<int> standardInput;  // bytes; running out reads as the end
  bool standardInputEnds = true;  // false: running out throws instead
  bool inputRedirected = false;
  bool outputRedirected = false;
  std::vector<std::string> environment;
  // Each entry is handed out as a copy in this one buffer, which the next
  // call overwrites, as the DOS platform does: a caller that holds a view
  // past the next call sees another entry's bytes.
  std::array<char, 512> entryBuffer{};
  ScreenPosition cursorReport{1, 1};  // what readCursorPosition answers
  LaunchResult launchResult = LaunchResult::Ran;
  DeviceFailure deviceFailure;  // what lastDeviceFailure answers
  // How each start-up check and memory step answers.
  SystemAnswer checkSystemAnswer = SystemAnswer::Ready;
  SystemAnswer takeMemoryAnswer = SystemAnswer::Ready;
  SystemAnswer lendMemoryAnswer = SystemAnswer::Ready;
  SystemAnswer reclaimMemoryAnswer = SystemAnswer::Ready;
  // Runs in place of the launched program (to scribble on the screen, say).
  std::function<void(FakePlatform&)> duringLaunch;

  void typeKey(PcKey key) { keys.push_back({KeyStatus::Key, key}); }
  void typeText(std::string_view text);  // plain characters, as typed
  void hangUp() { keys.push_back({KeyStatus::HangUp, {}}); }

  Cell& at(int row, int column);
  // Row `row` as text, one byte per cell; trailing blanks kept.
  std::string rowText(int row) const;

  // --- Platform ---------------------------------------------------------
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
  void soundBell() override { ++bells; }
  void handOverScreen(ScreenPosition cursor) override;
  void takeBackScreen() override;
  void restoreScreen(ScreenPosition cursor) override;
  KeyEvent readKey() override;
  bool keyWaiting() override { return !keys.empty(); }
  void discardTypeAhead() override;
  KeyboardKind keyboardKind() override { return keyboard; }
  bool isRedirected(StandardHandle handle) override;
  int readStandardInput() override;
  void writeStandardOutput(const std::uint8_t* bytes,
                           std::size_t count) override;
  bool environmentEntry(std::size_t index, std::string_view& entry) override;
  std::string_view defaultInterpreter() override { return "/bin/sh"; }
  void lendTerminalSettings() override;
  void reclaimTerminalSettings() override;
  void lendSignalHandling() override;
  void reclaimSignalHandling() override;
  LaunchResult runInterpreter(std::string_view interpreter,
                              std::string_view commandLine) override;
  SystemAnswer lendMemory() override;
  SystemAnswer reclaimMemory() override;
  DeviceFailure lastDeviceFailure() override { return deviceFailure; }
  SystemAnswer checkSystem() override;
  SystemAnswer takeMemory() override;
  void takeSystemSettings() override;
  void restoreSystemSettings() override;
  void pause(int milliseconds) override;
  [[noreturn]] void endProgram(int exitCode) override;
};
