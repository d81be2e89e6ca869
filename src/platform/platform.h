// The one narrow interface through which the services reach the machine.
//
// It speaks in the terms of a PC: a screen of cells (character byte plus
// attribute byte), a cursor with a shape, PC key codes, the bytes of standard
// input and output, the environment's entries, and running the command
// interpreter on one command line. Each target provides one implementation:
// platform/posix/ for Unix terminals, platform/dos/ for MS-DOS and the PC
// BIOS, the fake in tests/support/ for tests.
//
// Rows and columns count from 1 at the top left, as the services count them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/pc_key.h"

struct Cell {
  std::uint8_t character = 0x20;
  std::uint8_t attribute = 0x07;
  friend constexpr bool operator==(Cell, Cell) = default;
};

struct ScreenSize {
  int width = 80;
  int height = 25;
  friend constexpr bool operator==(ScreenSize, ScreenSize) = default;
};

// The largest screen a platform reports; a larger display is used from its
// top left corner within this. The console's rows and columns are `int`,
// which a 16-bit compiler for the PC makes 16 bits wide, and its column runs
// one past the last, so no side may come near 32767; a terminal's platform
// also keeps two pictures of every cell. 1024 by 1024 is more than a window
// shows at any readable font size on today's largest displays, keeps both
// pictures within a few megabytes and every cell's number far inside an
// `int`.
inline constexpr ScreenSize kLargestScreen{1024, 1024};

struct ScreenPosition {
  int row = 1;
  int column = 1;
  friend constexpr bool operator==(ScreenPosition, ScreenPosition) = default;
};

// Overwrite is the PC's thin line at the bottom of the cell (scan lines 7-7),
// also the shape a launched program gets; Insert the lower half (4-7);
// AsFoundAtStart is whatever the display had when the program started.
enum class CursorShape : std::uint8_t { Overwrite, Insert, AsFoundAtStart };

enum class KeyStatus : std::uint8_t {
  Key,     // `key` holds the key pressed
  HangUp,  // the keyboard's device failed or went away; no key will come
};

struct KeyEvent {
  KeyStatus status = KeyStatus::Key;
  PcKey key;
};

enum class StandardHandle : std::uint8_t { Input = 0, Output = 1 };

// The longest command line a launch takes. On the PC its command tail is
// then 129 bytes: the count byte (127, the most a tail may count), "/C ",
// the line and the carriage return, one byte more than the 128 that the
// child's program segment prefix holds, so the carriage return does not
// fit there.
inline constexpr std::size_t kLongestCommandLine = 124;

inline constexpr int kStandardInputDeviceFailed = -2;

enum class LaunchResult : std::uint8_t {
  Ran,            // the interpreter started and has ended, however it ended
  OutOfMemory,    // the system had no room to start it
  CouldNotStart,  // any other reason it was not started
  DeviceFailed,   // a device failed while it was loaded (lastDeviceFailure)
};

// How the system answered a start-up check or a change of the program's
// memory. Unix has nothing to check and always answers Ready.
enum class SystemAnswer : std::uint8_t {
  Ready,
  TooOld,              // the DOS version is older than the program needs
  MemoryChainDamaged,  // the system says its memory chain is damaged
  MemoryRefused,       // any other unexpected answer of the memory services
  NotEnoughMemory,     // memory given back before a launch cannot be had again
};

// A device that failed inside a system call, as the system reported it (on
// the PC, to the critical-error handler, which abandons the call).
struct DeviceFailure {
  std::uint8_t code = 0;  // the driver's: 00h write-protected, 02h not ready..
  bool onDiskDrive = false;
  std::uint16_t extendedError = 0;  // 0 where the system gives none
};

class Platform {
 public:
  // --- the screen's cells -------------------------------------------------
  // The size of the screen as it is now, at most kLargestScreen on each
  // side. Taken at set up and again at every clear screen, so a terminal
  // that changed its size is followed then.
  virtual ScreenSize takeScreenSize() = 0;
  // Writes `count` cells of `characters` from (row, column) on, all with
  // `attribute`. The run lies within one row.
  virtual void writeCells(ScreenPosition at, const std::uint8_t* characters,
                          std::size_t count, std::uint8_t attribute) = 0;
  // Blanks the rectangle (both corners included) with 0x20 in `attribute`.
  virtual void blankCells(ScreenPosition topLeft, ScreenPosition bottomRight,
                          std::uint8_t attribute) = 0;
  // Moves rows top+1..bottom up to top..bottom-1 and blanks row `bottom`.
  virtual void scrollRowsUp(int top, int bottom, std::uint8_t attribute) = 0;

  // --- the cursor ---------------------------------------------------------
  // Where the cursor shows while it is visible. Cheap: nothing reaches the
  // display until the program waits, hands over or ends.
  virtual void placeCursor(ScreenPosition at) = 0;
  virtual void showCursor(CursorShape shape) = 0;
  virtual void hideCursor() = 0;
  // Asks the display where the cursor stands; used after a launched program
  // (or at start) has moved it behind the program's back.
  virtual ScreenPosition readCursorPosition() = 0;
  virtual void soundBell() = 0;

  // --- handing the display to a launched program --------------------------
  // Before: the display is brought up to date, the cursor shown in the
  // Overwrite shape at `cursor`, and any mode the program set given back.
  virtual void handOverScreen(ScreenPosition cursor) = 0;
  // After: nothing of the display is trusted any more; every cell counts as
  // unknown until the program writes it again.
  virtual void takeBackScreen() = 0;
  // At the end: the cursor shown in the shape found at start, at `cursor`,
  // the display left as it stands.
  virtual void restoreScreen(ScreenPosition cursor) = 0;

  // --- the keyboard -------------------------------------------------------
  // Waits for one whole key. Brings the display up to date first.
  virtual KeyEvent readKey() = 0;
  // True when a key has arrived and is waiting to be read.
  virtual bool keyWaiting() = 0;
  // Throws away every key typed ahead.
  virtual void discardTypeAhead() = 0;
  // The kind of keyboard the keys come from, as found at start.
  virtual KeyboardKind keyboardKind() = 0;

  // --- standard input and output ------------------------------------------
  // True when the handle is not the console (a file, a pipe, another device).
  virtual bool isRedirected(StandardHandle handle) = 0;
  // One byte of standard input, -1 when it has ended, or
  // kStandardInputDeviceFailed when its device failed under the read (on
  // the PC, a critical error; lastDeviceFailure says what failed).
  virtual int readStandardInput() = 0;
  // Bytes to standard output; a failed or short write is ignored.
  virtual void writeStandardOutput(const std::uint8_t* bytes,
                                   std::size_t count) = 0;

  // --- the environment and launched programs ------------------------------
  // The environment's entries in order, each "NAME=value" as it stands.
  // False past the last one. A view stays valid only until the next call of
  // environmentEntry (on DOS it is a copy in the platform's own buffer, since
  // the environment lives outside the program's data), so a caller keeps
  // what it needs from it only until it is done with it. Walking the entries
  // in order from 0 costs one step an entry, however large the environment.
  virtual bool environmentEntry(std::size_t index, std::string_view& entry) = 0;
  // The system's interpreter when the environment names none.
  virtual std::string_view defaultInterpreter() = 0;
  // The settings a launched program needs (on Unix: the terminal's settings
  // found at start; on the PC: break checking), lent for one launch.
  virtual void lendTerminalSettings() = 0;
  virtual void reclaimTerminalSettings() = 0;
  // The program's own handling of interrupts and signals, given back to the
  // system for one launch and taken again afterwards.
  virtual void lendSignalHandling() = 0;
  virtual void reclaimSignalHandling() = 0;
  // Runs `interpreter` on `commandLine` (the empty line: the interpreter for
  // interactive use) and waits until it has ended.
  virtual LaunchResult runInterpreter(std::string_view interpreter,
                                      std::string_view commandLine) = 0;

  // The program's memory, given back to the system for one launch (all it
  // can spare) and taken again afterwards, as much as the system offers.
  virtual SystemAnswer lendMemory() = 0;
  virtual SystemAnswer reclaimMemory() = 0;
  // What failed when runInterpreter answered DeviceFailed or
  // readStandardInput kStandardInputDeviceFailed.
  virtual DeviceFailure lastDeviceFailure() = 0;

  // --- the program's life -------------------------------------------------
  // The checks and settings that come before the screen is set up (on the
  // PC: the DOS version, the memory block cut back to the program, the
  // traps, the machine's model and keyboard).
  virtual SystemAnswer checkSystem() = 0;
  // After the screen's set up: all the memory the program may hold.
  virtual SystemAnswer takeMemory() = 0;
  // Takes the settings the program runs with (on Unix: raw mode, signals;
  // on the PC: break checking off).
  virtual void takeSystemSettings() = 0;
  // Gives back everything the steps above took, exactly as found; after an
  // end during start-up, only what was taken by then.
  virtual void restoreSystemSettings() = 0;
  // Lets time pass, without using the processor.
  virtual void pause(int milliseconds) = 0;
  [[noreturn]] virtual void endProgram(int exitCode) = 0;

 protected:
  ~Platform() = default;
};
