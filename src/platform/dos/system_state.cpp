#include "platform/dos/system_state.h"

#include <cstdint>

#include "platform/dos/traps.h"

using real_mode::FarPointer;
using real_mode::Registers;

namespace {

constexpr std::uint8_t kDivideVector = 0x00;
constexpr std::uint8_t kOverflowVector = 0x04;
constexpr std::uint8_t kTimerVector = 0x08;
constexpr std::uint8_t kKeyboardVector = 0x09;
constexpr std::uint8_t kClockTickVector = 0x1C;
constexpr std::uint8_t kBreakVector = 0x23;
constexpr std::uint8_t kCriticalErrorVector = 0x24;

constexpr std::uint16_t kOneSegment = 0x1000;  // paragraphs in 64 KB

constexpr std::uint16_t kInterruptMaskPort = 0x21;
constexpr std::uint8_t kTimerMask = 0x01;

std::uint16_t paragraphsNeeded() {
  return static_cast<std::uint16_t>(
      reinterpret_cast<std::uintptr_t>(__memory_paragraphs));
}

std::uint16_t ownOffset(void (*handler)()) {
  return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(handler));
}

void setOwnVector(std::uint8_t number, void (*handler)()) {
  real_mode::setInterruptVector(number,
                                {ownOffset(handler), real_mode::ownSegment()});
}

// Straight into the interrupt table, for the vectors an interrupt may meet
// half written: the caller has interrupts off.
void writeTableEntry(std::uint8_t number, FarPointer to) {
  const auto at = static_cast<std::uint16_t>(number * 4);
  real_mode::pokeWord(0, at, to.offset);
  real_mode::pokeWord(0, static_cast<std::uint16_t>(at + 2), to.segment);
}

FarPointer tableEntry(std::uint8_t number) {
  const auto at = static_cast<std::uint16_t>(number * 4);
  return {real_mode::peekWord(0, at),
          real_mode::peekWord(0, static_cast<std::uint16_t>(at + 2))};
}

std::uint8_t breakChecking() {
  Registers r;
  r.ax = 0x3300;
  return static_cast<std::uint8_t>(real_mode::dos(r).dx & 0xFF);
}

void setBreakChecking(std::uint8_t setting) {
  Registers r;
  r.ax = 0x3301;
  r.dx = setting;
  real_mode::dos(r);
}

SystemAnswer answerFor(std::uint16_t dosError) {
  return dosError == real_mode::kDosChainDamaged
             ? SystemAnswer::MemoryChainDamaged
             : SystemAnswer::MemoryRefused;
}

}  // namespace

SystemAnswer SystemState::checkSystem() {
  Registers r;
  r.ax = 0x3000;
  real_mode::dos(r);
  major_ = static_cast<std::uint8_t>(r.ax & 0xFF);
  minor_ = static_cast<std::uint8_t>(r.ax >> 8);
  dosMajorVersion = major_;
  if (major_ < 2) asm volatile("int $0x20");  // DOS 1: no 4Ch, no message

  // The data segment ends at 64 KB or at the end of the memory DOS gave.
  const std::uint16_t psp = real_mode::ownSegment();
  blockParagraphs_ =
      static_cast<std::uint16_t>(real_mode::peekWord(psp, 2) - psp);
  if (blockParagraphs_ > kOneSegment) {
    if (resizeBlock(kOneSegment) == SystemAnswer::Ready)
      blockParagraphs_ = kOneSegment;
  }
  environment_ = real_mode::peekWord(psp, 0x2C);

  if (major_ == 2 && minor_ < 10) return SystemAnswer::TooOld;

  // INT 23h is taken with the traps: until the program runs its handler
  // lets DOS go on, and a break key that DOS meets cannot end the program
  // through the parent's handler with the traps still pointing into it.
  savedBreak_ = real_mode::interruptVector(kBreakVector);
  systemDivide = real_mode::interruptVector(kDivideVector);
  systemOverflow = real_mode::interruptVector(kOverflowVector);
  systemCriticalError = real_mode::interruptVector(kCriticalErrorVector);
  trapsTaken_ = true;
  setOwnVector(kBreakVector, breakHandler);
  setOwnVector(kDivideVector, divideTrap);
  setOwnVector(kOverflowVector, overflowTrap);
  setOwnVector(kCriticalErrorVector, criticalErrorHandler);

  readMachine();
  return SystemAnswer::Ready;
}

// The model byte at F000:FFFEh: on an XT (FEh) and on the AT and later
// models (FCh and below) the BIOS keyboard flags say whether an enhanced
// keyboard is there. The equipment word's bits 4-5 are 11 for a monochrome
// display.
void SystemState::readMachine() {
  const std::uint8_t model = real_mode::peekByte(0xF000, 0xFFFE);
  if (model <= 0xFC || model == 0xFE)
    enhancedKeyboard_ =
        (real_mode::peekByte(bios_data::kSegment, bios_data::kKeyboardFlags) &
         0x10) != 0;
  const std::uint16_t equipment =
      real_mode::peekWord(bios_data::kSegment, bios_data::kEquipmentWord);
  monochromeDisplay_ = (equipment & 0x30) == 0x30;
}

void SystemState::recordOutsideHandlers() {
  outsideKeyboard_ = real_mode::interruptVector(kKeyboardVector);
  outsideTimer_ = real_mode::interruptVector(kTimerVector);
  recordedClockTick_ = real_mode::interruptVector(kClockTickVector);
  handlersRecorded_ = true;
}

SystemAnswer SystemState::resizeBlock(std::uint16_t paragraphs,
                                      std::uint16_t* largest) {
  Registers r;
  r.ax = 0x4A00;
  r.bx = paragraphs;  // ES is the program segment prefix
  real_mode::dos(r);
  if (!r.carry) return SystemAnswer::Ready;
  if (r.ax == real_mode::kDosNotEnoughMemory && largest) {
    *largest = r.bx;
    return SystemAnswer::NotEnoughMemory;
  }
  return answerFor(r.ax);
}

// All the memory there is: asking for FFFFh paragraphs must fail and say
// how much can be had, which is then asked for.
SystemAnswer SystemState::takeMemory() {
  std::uint16_t largest = 0;
  const SystemAnswer first = resizeBlock(0xFFFF, &largest);
  if (first == SystemAnswer::Ready) return SystemAnswer::MemoryChainDamaged;
  if (first != SystemAnswer::NotEnoughMemory) return first;
  if (resizeBlock(largest) != SystemAnswer::Ready)
    return SystemAnswer::MemoryChainDamaged;
  blockParagraphs_ = largest;
  return SystemAnswer::Ready;
}

void SystemState::turnBreakCheckingOff() {
  savedBreakChecking_ = breakChecking();
  breakTaken_ = true;
  setBreakChecking(0);
}

// The program keeps nothing above its image, .bss and stack while a child
// runs: the block ends right behind them.
SystemAnswer SystemState::lendMemory() {
  const std::uint16_t needed = paragraphsNeeded();
  releasedParagraphs_ = 0;
  if (blockParagraphs_ <= needed) return SystemAnswer::Ready;
  const SystemAnswer answer = resizeBlock(needed);
  if (answer != SystemAnswer::Ready) return answer;
  releasedParagraphs_ = static_cast<std::uint16_t>(blockParagraphs_ - needed);
  blockParagraphs_ = needed;
  return SystemAnswer::Ready;
}

// As much of what was given back as the system still offers; a child that
// stayed resident above the program leaves less.
SystemAnswer SystemState::reclaimMemory() {
  if (releasedParagraphs_ == 0) return SystemAnswer::Ready;
  const auto wanted =
      static_cast<std::uint16_t>(blockParagraphs_ + releasedParagraphs_);
  releasedParagraphs_ = 0;
  std::uint16_t largest = 0;
  SystemAnswer answer = resizeBlock(wanted, &largest);
  if (answer == SystemAnswer::Ready) {
    blockParagraphs_ = wanted;
    return answer;
  }
  if (answer != SystemAnswer::NotEnoughMemory) return answer;
  if (largest <= blockParagraphs_) return SystemAnswer::NotEnoughMemory;
  answer = resizeBlock(largest, &largest);
  if (answer == SystemAnswer::Ready) blockParagraphs_ = largest;
  return answer;
}

void SystemState::lendBreakChecking() { setBreakChecking(savedBreakChecking_); }

// The setting the child left is the one given back next time and at the
// end.
void SystemState::reclaimBreakChecking() {
  savedBreakChecking_ = breakChecking();
  setBreakChecking(0);
}

void SystemState::lendVectors() {
  beforeChildKeyboard_ = real_mode::interruptVector(kKeyboardVector);
  beforeChildTimer_ = real_mode::interruptVector(kTimerVector);
  beforeChildClockTick_ = real_mode::interruptVector(kClockTickVector);
  real_mode::disableInterrupts();
  writeTableEntry(kTimerVector, outsideTimer_);
  writeTableEntry(kKeyboardVector, outsideKeyboard_);
  writeTableEntry(kClockTickVector, recordedClockTick_);
  real_mode::enableInterrupts();
  // The program carries no arithmetic support: only the divide trap goes.
  real_mode::setInterruptVector(kDivideVector, systemDivide);
}

void SystemState::reclaimVectors() {
  setOwnVector(kDivideVector, divideTrap);
  real_mode::disableInterrupts();
  outsideKeyboard_ = tableEntry(kKeyboardVector);
  outsideTimer_ = tableEntry(kTimerVector);
  writeTableEntry(kTimerVector, beforeChildTimer_);
  writeTableEntry(kClockTickVector, beforeChildClockTick_);
  writeTableEntry(kKeyboardVector, beforeChildKeyboard_);
  real_mode::enableInterrupts();
}

// Break checking is the child's from the launch's first steps on, and a
// DOS that checks for the break key in its calls (FreeDOS, with checking
// on) may meet it in the launch's own calls: the program's handler stays
// until the load-and-execute call itself, and is back before any other.
void SystemState::lendBreakVector() {
  real_mode::setInterruptVector(kBreakVector, savedBreak_);
}

void SystemState::reclaimBreakVector() {
  setOwnVector(kBreakVector, breakHandler);
}

void SystemState::giveBack() {
  if (handlersRecorded_) {
    const std::uint8_t mask = real_mode::inPort(kInterruptMaskPort);
    real_mode::outPort(kInterruptMaskPort, mask | kTimerMask);
    real_mode::disableInterrupts();
    writeTableEntry(kClockTickVector, recordedClockTick_);
    writeTableEntry(kKeyboardVector, outsideKeyboard_);
    real_mode::outPort(kInterruptMaskPort,
                       real_mode::inPort(kInterruptMaskPort) &
                           static_cast<std::uint8_t>(~kTimerMask));
    real_mode::enableInterrupts();
  }
  if (breakTaken_) setBreakChecking(savedBreakChecking_);
  // INT 23h last: with break checking back on, DOS may meet the break key
  // in any of these calls, and the program's handler lets it pass.
  if (trapsTaken_) {
    real_mode::setInterruptVector(kOverflowVector, systemOverflow);
    real_mode::setInterruptVector(kCriticalErrorVector, systemCriticalError);
    real_mode::setInterruptVector(kDivideVector, systemDivide);
    real_mode::setInterruptVector(kBreakVector, savedBreak_);
  }
}
