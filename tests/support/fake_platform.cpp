/*
 * Plays the platform from memory: drawing lands in a grid of cells, input comes from queues the
 * test fills, and answers are fields the test sets. Lending, taking back, launching, pausing and
 * ending all log to one events list, so a test can check their order against each other. A test
 * changes the screen by assigning size, but the grid follows only at the next takeScreenSize,
 * which must come before any drawing at the new size.
 */
#include "support/fake_platform.h"

#include <algorithm>
#include <stdexcept>

FakePlatform::FakePlatform(ScreenSize startSize)
    : size(startSize),
      cells(static_cast<std::size_t>(startSize.width * startSize.height)) {}

// Each character arrives with scan code 0; a test that needs a scan code queues the whole key with
// typeKey.
void FakePlatform::typeText(std::string_view text) {
  for (char c : text) typeKey({static_cast<std::uint8_t>(c), 0});
}

Cell& FakePlatform::at(int row, int column) {
  if (row < 1 || row > size.height || column < 1 || column > size.width)
    throw std::out_of_range("cell outside the screen");
  // Rows and columns count from 1 and the grid from 0: on 80 columns, row 2, column 3 is cell 80 +
  // 2 = 82.
  return cells[static_cast<std::size_t>((row - 1) * size.width + column - 1)];
}

// The row must lie within 1 to size.height; unlike at(), nothing checks it here.
std::string FakePlatform::rowText(int row) const {
  std::string text;
  for (int column = 1; column <= size.width; ++column)
    text += static_cast<char>(
        cells[static_cast<std::size_t>((row - 1) * size.width + column - 1)]
            .character);
  return text;
}

ScreenSize FakePlatform::takeScreenSize() {
  const auto wanted = static_cast<std::size_t>(size.width * size.height);
  // An unchanged cell count keeps what is drawn, so asking for the size again does not wipe the
  // screen.
  if (cells.size() != wanted) cells.assign(wanted, Cell{});
  return size;
}

void FakePlatform::writeCells(ScreenPosition where,
                              const std::uint8_t* characters, std::size_t count,
                              std::uint8_t attribute) {
  ++cellRunsWritten;
  // Checked before the loop, so a run that is too long leaves the row untouched. On 80 columns,
  // one character at column 80 fits (79 + 1), two do not.
  if (where.column - 1 + static_cast<int>(count) > size.width)
    throw std::out_of_range("a run of cells must lie within one row");
  for (std::size_t i = 0; i < count; ++i)
    at(where.row, where.column + static_cast<int>(i)) = {characters[i],
                                                         attribute};
}

void FakePlatform::blankCells(ScreenPosition topLeft,
                              ScreenPosition bottomRight,
                              std::uint8_t attribute) {
  for (int row = topLeft.row; row <= bottomRight.row; ++row)
    for (int column = topLeft.column; column <= bottomRight.column; ++column)
      at(row, column) = {0x20, attribute};
}

void FakePlatform::scrollRowsUp(int top, int bottom, std::uint8_t attribute) {
  // Goes downwards so that each row is read before it is overwritten. With top 2 and bottom 4, row
  // 3 moves to 2, row 4 to 3, and row 4 is then blanked; with top equal to bottom, only the
  // blanking happens.
  for (int row = top; row < bottom; ++row)
    for (int column = 1; column <= size.width; ++column)
      at(row, column) = at(row + 1, column);
  blankCells({bottom, 1}, {bottom, size.width}, attribute);
}

void FakePlatform::placeCursor(ScreenPosition where) {
  ++cursorPlacements;
  if (where.row < 1 || where.row > size.height || where.column < 1 ||
      where.column > size.width)
    throw std::out_of_range("cursor placed outside the screen");
  cursorAt = where;
}

void FakePlatform::showCursor(CursorShape shape) {
  cursorShown = true;
  cursorShape = shape;
}

void FakePlatform::hideCursor() { cursorShown = false; }

ScreenPosition FakePlatform::readCursorPosition() {
  events.push_back("readCursorPosition");
  // The cursor moves to the scripted place too, so cursorAt agrees with the answer the caller got.
  cursorAt = cursorReport;
  return cursorReport;
}

void FakePlatform::handOverScreen(ScreenPosition cursor) {
  events.push_back("handOverScreen");
  cursorAt = cursor;
  cursorShown = true;
  cursorShape = CursorShape::Overwrite;
}

void FakePlatform::takeBackScreen() { events.push_back("takeBackScreen"); }

void FakePlatform::restoreScreen(ScreenPosition cursor) {
  events.push_back("restoreScreen");
  cursorAt = cursor;
  cursorShown = true;
  cursorShape = CursorShape::AsFoundAtStart;
}

KeyEvent FakePlatform::readKey() {
  // Held-back keys are released once, and only if the queue is still empty at the first read after
  // a discard. Any read clears the flag, so later ones need a new discard. Until the release,
  // keyWaiting does not count them.
  if (keys.empty() && discardedSinceRead) keys.swap(keysAfterDiscard);
  discardedSinceRead = false;
  if (keys.empty()) throw ScriptExhausted{};
  const KeyEvent next = keys.front();
  keys.pop_front();
  return next;
}

void FakePlatform::discardTypeAhead() {
  events.push_back("discardTypeAhead");
  keys.clear();
  discardedSinceRead = true;
}

bool FakePlatform::isRedirected(StandardHandle handle) {
  return handle == StandardHandle::Input ? inputRedirected : outputRedirected;
}

int FakePlatform::readStandardInput() {
  if (standardInput.empty()) {
    if (!standardInputEnds) throw ScriptExhausted{};
    // Outside the range of a byte, so the end cannot be mistaken for input.
    return -1;
  }
  const int next = standardInput.front();
  standardInput.pop_front();
  return next;
}

void FakePlatform::writeStandardOutput(const std::uint8_t* bytes,
                                       std::size_t count) {
  standardOutput.append(reinterpret_cast<const char*>(bytes), count);
}

bool FakePlatform::environmentEntry(std::size_t index,
                                    std::string_view& entry) {
  if (index >= environment.size()) return false;
  const std::string& found = environment[index];
  // An entry longer than the buffer is cut to its 512 bytes.
  const std::size_t length = std::min(found.size(), entryBuffer.size());
  std::copy_n(found.begin(), length, entryBuffer.begin());
  entry = {entryBuffer.data(), length};
  return true;
}

void FakePlatform::lendTerminalSettings() {
  events.push_back("lendTerminalSettings");
}
void FakePlatform::reclaimTerminalSettings() {
  events.push_back("reclaimTerminalSettings");
}
void FakePlatform::lendSignalHandling() {
  events.push_back("lendSignalHandling");
}
void FakePlatform::reclaimSignalHandling() {
  events.push_back("reclaimSignalHandling");
}

LaunchResult FakePlatform::runInterpreter(std::string_view interpreter,
                                          std::string_view commandLine) {
  events.push_back("runInterpreter");
  launches.push_back({std::string(interpreter), std::string(commandLine)});
  if (launchResult == LaunchResult::Ran && duringLaunch) duringLaunch(*this);
  return launchResult;
}

SystemAnswer FakePlatform::lendMemory() {
  events.push_back("lendMemory");
  return lendMemoryAnswer;
}
SystemAnswer FakePlatform::reclaimMemory() {
  events.push_back("reclaimMemory");
  return reclaimMemoryAnswer;
}
SystemAnswer FakePlatform::checkSystem() {
  events.push_back("checkSystem");
  return checkSystemAnswer;
}
SystemAnswer FakePlatform::takeMemory() {
  events.push_back("takeMemory");
  return takeMemoryAnswer;
}
void FakePlatform::takeSystemSettings() {
  events.push_back("takeSystemSettings");
}
void FakePlatform::restoreSystemSettings() {
  events.push_back("restoreSystemSettings");
}

void FakePlatform::pause(int milliseconds) {
  events.push_back("pause");
  pausedMilliseconds += milliseconds;
  // No real time passes. The keys go behind those already waiting, and a discard after the pause
  // throws them away as well.
  for (const KeyEvent& key : keysDuringPause) keys.push_back(key);
  keysDuringPause.clear();
}

void FakePlatform::endProgram(int exitCode) {
  events.push_back("endProgram " + std::to_string(exitCode));
  // Throwing keeps the promise never to return, yet gives control back to the test.
  throw ProgramEnded{exitCode};
}
