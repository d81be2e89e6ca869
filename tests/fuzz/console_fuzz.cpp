// The console on the fake platform: any of its operations with any values,
// at any screen size, the size changing at a clear screen. The fake never
// sees a cell or a cursor off the screen, the cursor column stays within 1
// to the width plus one, and only a clear screen writes the last row.
//
// The input: flags (bit 0 input redirected, bit 1 output redirected), the
// width and height, where the display says the cursor is at the start (row,
// column), then operations, each an opcode byte and its operands.
// An opcode's bit 7 asks for the cursor to be checked afterwards, bit 6
// varies the operation (an error trap set, a size change, ...).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "fuzz_platform.h"
#include "screen_checks.h"
#include "services/services.h"
#include "support/fake_platform.h"

namespace {

FuzzInput* operations = nullptr;

ScreenSize sizeFrom(FuzzInput& input) {
  return {input.inRange(1, 160), input.inRange(1, 50)};
}

// Mostly the values the menu might give, sometimes any at all.
std::int32_t colourValue(FuzzInput& input) {
  const std::uint8_t how = input.byte();
  if (how < 0x40) return kLeftOut;
  if (how < 0xF0) return static_cast<std::int8_t>(input.byte()) % 40;
  return input.int32();
}

// Where a terminal may say the cursor is: on the screen, or one column past
// the last while it waits to wrap.
ScreenPosition reportFrom(FuzzInput& input, ScreenSize size) {
  return {input.inRange(1, size.height), input.inRange(1, size.width + 1)};
}

void checkCursor(Console& console, const FakePlatform& platform) {
  const ScreenPosition at = console.cursor();
  FUZZ_CHECK(at.row >= 1 && at.row <= platform.size.height);
  FUZZ_CHECK(at.column >= 1 && at.column <= platform.size.width + 1);
}

void setColour(Services& s, FuzzInput& input, bool trapped) {
  const std::int32_t foreground = colourValue(input);
  const std::int32_t background = colourValue(input);
  const std::int32_t border = colourValue(input);
  s.lifecycle.errorTrap() = {trapped, 0};
  s.console.setColour({0x2000, 0x0020}, foreground, background, border);
  s.lifecycle.errorTrap().set = false;
}

void perform(Services& s, FakePlatform& platform, std::uint8_t opcode,
             FuzzInput& input) {
  Console& console = s.console;
  const bool variant = opcode & 0x40;
  switch (opcode & 0x0F) {
    case 0:
      return setColour(s, input, variant);
    case 1:
      return console.writeText(input.bytes(input.byte()));
    case 2:
      return console.writeLine(input.bytes(input.byte()));
    case 3:
      return console.putCharacter(input.byte());
    case 4:
      return console.lineEnd();
    case 5:
      if (variant) platform.size = sizeFrom(input);
      return console.clearScreen();
    case 6:
      console.handOverScreen();
      return checkShownCursor(platform);
    case 7:
      console.takeBackScreen();
      platform.cursorReport = reportFrom(input, platform.size);
      return;
    case 8:
      // Where the answer reader moves it: within the text area.
      return console.moveCursor(
          {input.inRange(1, std::max(1, console.screenHeight() - 1)),
           input.inRange(1, console.screenWidth() + 1)});
    case 9:
      return console.showCursor(static_cast<CursorShape>(input.byte() % 3));
    case 10:
      return console.hideCursor();
    case 11:
      console.cursorMovedElsewhere();
      platform.cursorReport = reportFrom(input, platform.size);
      return;
    case 12:
      return console.setOutputRedirected(variant);
    case 13:
      return console.switchFunctionKeyLine();
    case 14:
      return console.soundBell();
    default: {  // enough text to wrap and scroll a screen
      const std::size_t length = input.byte() * 4u;
      return console.writeText(
          std::string(length, static_cast<char>(input.byte())));
    }
  }
}

void runOperations(Services& s) {
  FuzzInput& input = *operations;
  FakePlatform& platform = static_cast<FuzzPlatform&>(s.platform).fake;
  while (!input.empty()) {
    const std::uint8_t opcode = input.byte();
    perform(s, platform, opcode, input);
    checkGrid(platform);
    FUZZ_CHECK(s.console.outputColumn() >= 1);
    if (opcode & 0x80) checkCursor(s.console, platform);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  FuzzInput input(data, size);
  const std::uint8_t flags = input.byte();
  FuzzPlatform fuzzPlatform(sizeFrom(input), 0xFFFF);
  FakePlatform& platform = fuzzPlatform.fake;
  platform.cursorReport = reportFrom(input, platform.size);
  platform.inputRedirected = flags & 1;
  platform.outputRedirected = flags & 2;
  // The error report's wait for a key, after it threw away the type-ahead.
  platform.keysAfterDiscard.push_back({KeyStatus::Key, {'x', 0x2D}});
  Services services(fuzzPlatform);
  operations = &input;
  try {
    services.lifecycle.StartUp(services, runOperations);
  } catch (const ProgramEnded& end) {
    FUZZ_CHECK(end.exitCode == 0);
  } catch (const std::out_of_range& e) {
    fuzzFailure(e.what());
  }
  operations = nullptr;
  checkEndCursor(platform);
  return 0;
}
