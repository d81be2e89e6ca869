// A platform for the fuzz targets: the fake platform behind a few checks
// and choices of the fuzzer's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_input.h"
#include "platform/platform.h"
#include "support/fake_platform.h"

// The fake platform, with keyWaiting as the fuzzer says (keys that are
// there may still count as not yet typed ahead), watching the last row:
// it lies outside the text area, and only a clear screen, right after it
// took the screen's size, writes it.
class FuzzPlatform final : public Platform {
 public:
  FuzzPlatform(ScreenSize size, std::uint16_t waitingPattern)
      : fake(size), pattern_(waitingPattern) {}

  FakePlatform fake;

  ScreenSize takeScreenSize() override {
    lastRow_ = LastRow::Open;
    return fake.takeScreenSize();
  }
  void writeCells(ScreenPosition at, const std::uint8_t* characters,
                  std::size_t count, std::uint8_t attribute) override {
    writesRows(at.row);
    fake.writeCells(at, characters, count, attribute);
  }
  void blankCells(ScreenPosition topLeft, ScreenPosition bottomRight,
                  std::uint8_t attribute) override {
    writesRows(bottomRight.row);
    fake.blankCells(topLeft, bottomRight, attribute);
  }
  void scrollRowsUp(int top, int bottom, std::uint8_t attribute) override {
    writesRows(bottom);
    fake.scrollRowsUp(top, bottom, attribute);
  }
  void placeCursor(ScreenPosition at) override {
    lastRow_ = LastRow::Closed;
    fake.placeCursor(at);
  }
  void showCursor(CursorShape shape) override {
    lastRow_ = LastRow::Closed;
    fake.showCursor(shape);
  }
  void hideCursor() override { fake.hideCursor(); }
  ScreenPosition readCursorPosition() override {
    lastRow_ = LastRow::Closed;
    return fake.readCursorPosition();
  }
  void soundBell() override { fake.soundBell(); }
  void handOverScreen(ScreenPosition cursor) override {
    fake.handOverScreen(cursor);
  }
  void takeBackScreen() override { fake.takeBackScreen(); }
  void restoreScreen(ScreenPosition cursor) override {
    fake.restoreScreen(cursor);
  }
  KeyEvent readKey() override {
    lastRow_ = LastRow::Closed;
    return fake.readKey();
  }
  bool keyWaiting() override {
    const bool typedAhead = (pattern_ >> (calls_++ % 16)) & 1;
    return typedAhead && fake.keyWaiting();
  }
  void discardTypeAhead() override { fake.discardTypeAhead(); }
  KeyboardKind keyboardKind() override { return fake.keyboardKind(); }
  bool isRedirected(StandardHandle handle) override {
    return fake.isRedirected(handle);
  }
  int readStandardInput() override { return fake.readStandardInput(); }
  void writeStandardOutput(const std::uint8_t* bytes,
                           std::size_t count) override {
    fake.writeStandardOutput(bytes, count);
  }
  bool environmentEntry(std::size_t index, std::string_view& entry) override {
    return fake.environmentEntry(index, entry);
  }
  std::string_view defaultInterpreter() override {
    return fake.defaultInterpreter();
  }
  void lendTerminalSettings() override { fake.lendTerminalSettings(); }
  void reclaimTerminalSettings() override { fake.reclaimTerminalSettings(); }
  void lendSignalHandling() override { fake.lendSignalHandling(); }
  void reclaimSignalHandling() override { fake.reclaimSignalHandling(); }
  LaunchResult runInterpreter(std::string_view interpreter,
                              std::string_view commandLine) override {
    return fake.runInterpreter(interpreter, commandLine);
  }
  SystemAnswer lendMemory() override { return fake.lendMemory(); }
  SystemAnswer reclaimMemory() override { return fake.reclaimMemory(); }
  DeviceFailure lastDeviceFailure() override {
    return fake.lastDeviceFailure();
  }
  SystemAnswer checkSystem() override { return fake.checkSystem(); }
  SystemAnswer takeMemory() override { return fake.takeMemory(); }
  void takeSystemSettings() override { fake.takeSystemSettings(); }
  void restoreSystemSettings() override { fake.restoreSystemSettings(); }
  void pause(int milliseconds) override { fake.pause(milliseconds); }
  [[noreturn]] void endProgram(int exitCode) override {
    fake.endProgram(exitCode);
  }

 private:
  // Open from taking the size until the clear has drawn the last row
  // (Drawing), closed from the first other step after that.
  enum class LastRow : std::uint8_t { Closed, Open, Drawing };

  void writesRows(int bottom) {
    const int last = fake.size.height;
    if (last == 1) return;  // the only row is the text area
    if (bottom < last) {
      if (lastRow_ == LastRow::Drawing) lastRow_ = LastRow::Closed;
      return;
    }
    if (lastRow_ == LastRow::Closed)
      fuzzFailure("only a clear screen writes the last row");
    lastRow_ = LastRow::Drawing;
  }

  LastRow lastRow_ = LastRow::Closed;
  std::uint16_t pattern_;
  unsigned calls_ = 0;
};
