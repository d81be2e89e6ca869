// Characters typed as UTF-8 at the answer line of the built program: a
// character whose bytes come apart, and the PC symbols of the control
// codes the line stores.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "e2e/program_session.h"

namespace {

using namespace e2e;

const std::string kShownPrompt = std::string(kPrompt) + "? ";

// The smiley's bytes in two writes well past the Esc pause, then an arrow
// and the house pasted, then the note sign (Enter's symbol) and the heart
// (the break key's): the line holds the three symbols, shown as typed, and
// neither of the last two acts.
TEST(TypedSymbols, ControlSymbolsEnterTheirCodesAndSplitCharactersArrive) {
  PtySession pty;
  pty.start(TDWARDEN_PATH);
  ASSERT_TRUE(WaitForMenu(pty)) << ScreenText(pty.screen());
  pty.send("\xe2\x98");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  pty.send("\xba");
  pty.send("\x1b[200~\xe2\x86\x91\xe2\x8c\x82\x1b[201~");
  pty.send("\xe2\x99\xaa\xe2\x99\xa5");
  const std::string symbols = Utf8(U"\u263a\u2191\u2302");
  ASSERT_TRUE(pty.waitForText(kShownPrompt + symbols))
      << ScreenText(pty.screen());
  pty.send("x");
  ASSERT_TRUE(pty.waitForText(kShownPrompt + symbols + "x"))
      << ScreenText(pty.screen());
  pty.send(
      "\x7f\x7f\x7f\x7f"
      "8\r");
  const ExitStatus status = pty.waitForExit();
  EXPECT_TRUE(status.exited && status.code == 0) << Describe(status);
  EXPECT_EQ(pty.screen().rowText(5), kFarewellTitle);
}

}  // namespace
