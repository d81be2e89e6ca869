// What the program takes from DOS and gives back: the DOS version, its
// memory block, the interrupt vectors of its traps (divide, overflow,
// break, critical error) and of the keyboard, timer and clock tick, and
// break checking. Every step records what it
// changed, so that an end at any point gives back only what was taken.
#pragma once

#include <cstdint>

#include "platform/dos/real_mode.h"
#include "platform/platform.h"

class SystemState {
 public:
  // Start-up, in order: the version (DOS 1 ends here through INT 20h), the
  // block cut back to one segment, the traps, the machine.
  SystemAnswer checkSystem();
  // After the screen's set up: the keyboard, timer and clock-tick handlers
  // in force are the outside ones (the program installs none of its own).
  void recordOutsideHandlers();
  SystemAnswer takeMemory();
  void turnBreakCheckingOff();

  // One launch: memory, break checking and the vectors lent, then taken.
  SystemAnswer lendMemory();
  SystemAnswer reclaimMemory();
  void lendBreakChecking();
  void reclaimBreakChecking();
  void lendVectors();
  void reclaimVectors();
  // INT 23h, lent for the load-and-execute call alone.
  void lendBreakVector();
  void reclaimBreakVector();

  // The end: everything back as found, as far as it was taken.
  void giveBack();

  std::uint8_t dosMajor() const { return major_; }
  bool enhancedKeyboard() const { return enhancedKeyboard_; }
  bool monochromeDisplay() const { return monochromeDisplay_; }
  std::uint16_t environmentSegment() const { return environment_; }

 private:
  SystemAnswer resizeBlock(std::uint16_t paragraphs,
                           std::uint16_t* largest = nullptr);
  void readMachine();

  std::uint8_t major_ = 0;
  std::uint8_t minor_ = 0;
  std::uint16_t environment_ = 0;
  std::uint16_t blockParagraphs_ = 0;
  std::uint16_t releasedParagraphs_ = 0;
  bool enhancedKeyboard_ = false;
  bool monochromeDisplay_ = false;

  // The divide, overflow and critical-error vectors found at start are
  // kept where their handlers reach them (traps.h).
  bool trapsTaken_ = false;
  real_mode::FarPointer savedBreak_;

  bool handlersRecorded_ = false;
  real_mode::FarPointer outsideKeyboard_;
  real_mode::FarPointer outsideTimer_;
  real_mode::FarPointer recordedClockTick_;
  // The three as they stood before a child, given back after it.
  real_mode::FarPointer beforeChildKeyboard_;
  real_mode::FarPointer beforeChildTimer_;
  real_mode::FarPointer beforeChildClockTick_;

  bool breakTaken_ = false;
  std::uint8_t savedBreakChecking_ = 0;
};
