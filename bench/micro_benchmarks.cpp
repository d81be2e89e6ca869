// Micro-benchmarks of the hot paths: the menu drawn into the console's
// cells, the renderer bringing a terminal up to date (nothing changed, and
// every cell unknown as after a launched program), and the key decoder on
// a burst of typed and of pasted bytes.
#include <benchmark/benchmark.h>

#include <string>

#include "menu/menu_screen.h"
#include "platform/posix/key_decoder.h"
#include "platform/posix/terminal_screen.h"
#include "services/services.h"
#include "support/fake_platform.h"

namespace {

constexpr TerminalTraits kXterm256 = {.colours = ColourDepth::Palette256,
                                      .utf8 = true,
                                      .backgroundColourErase = true,
                                      .cursorShapes = true};

void MenuIntoCells(benchmark::State& state) {
  FakePlatform platform;
  Services services(platform);
  services.console.setUp();
  for (auto _ : state) {
    MenuScreen(services);
    benchmark::DoNotOptimize(platform.cells.data());
  }
}
BENCHMARK(MenuIntoCells);

// The menu's cells, as the console left them, written into the renderer.
void WriteMenu(TerminalScreen& screen, const FakePlatform& menu) {
  screen.blankCells({1, 1}, {25, 80}, 0x0E);
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const Cell cell =
          menu.cells[static_cast<std::size_t>((row - 1) * 80 + column - 1)];
      screen.writeCells({row, column}, &cell.character, 1, cell.attribute);
    }
  }
  screen.placeCursor(menu.cursorAt);
  screen.showCursor(CursorShape::Overwrite);
}

FakePlatform DrawnMenu() {
  FakePlatform platform;
  Services services(platform);
  services.console.setUp();
  MenuScreen(services);
  platform.cursorAt = services.console.cursor();
  return platform;
}

void UpdateUnchangedScreen(benchmark::State& state) {
  const FakePlatform menu = DrawnMenu();
  TerminalScreen screen({80, 25}, kXterm256);
  WriteMenu(screen, menu);
  screen.update();
  for (auto _ : state) {
    WriteMenu(screen, menu);  // the same cells again, as a redraw writes
    const std::string bytes = screen.update();
    if (!bytes.empty()) state.SkipWithError("an unchanged screen sent bytes");
  }
}
BENCHMARK(UpdateUnchangedScreen);

void UpdateUnknownScreen(benchmark::State& state) {
  const FakePlatform menu = DrawnMenu();
  TerminalScreen screen({80, 25}, kXterm256);
  std::size_t sent = 0;
  for (auto _ : state) {
    screen.forgetDisplay();
    WriteMenu(screen, menu);
    sent = screen.update().size();
  }
  state.counters["bytes"] = static_cast<double>(sent);
}
BENCHMARK(UpdateUnknownScreen);

void Decode(benchmark::State& state, const std::string& bytes) {
  std::size_t keys = 0;
  for (auto _ : state) {
    KeyDecoder decoder;
    decoder.feed(bytes, 0);
    for (Decoded d = decoder.next(); d.kind != DecodedKind::NeedMore;
         d = decoder.next()) {
      ++keys;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes.size()));
  benchmark::DoNotOptimize(keys);
}

void DecodeTypedBurst(benchmark::State& state) {
  // Keys as a fast typist sends them between two reads, editing keys too.
  std::string typed;
  for (int i = 0; i < 16; ++i) typed += "12\x7f\x1b[D\x1b[C3\x1b[3~";
  Decode(state, typed);
}
BENCHMARK(DecodeTypedBurst);

void DecodePastedBurst(benchmark::State& state) {
  std::string pasted = "\x1b[200~";
  for (int i = 0; i < 64; ++i) pasted += "C:\\TG\\TGNODE.EXE ";
  pasted += "\x1b[201~";
  Decode(state, pasted);
}
BENCHMARK(DecodePastedBurst);

}  // namespace

BENCHMARK_MAIN();
