#include "platform/posix/posix_platform.h"

#include <errno.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include "platform/posix/launch.h"
#include "platform/posix/teletype_screen.h"
#include "platform/posix/terminal_screen.h"

namespace {

// What a signal's handler writes when it ends or stops the program: the
// terminal as a shell expects it, with the cursor and the screen left where
// they are, in the sequences the terminal has. The scroll region's reset
// homes the cursor, hence the save and restore around it (xterm DECSC/DECRC).
std::string GiveBackOnSignal(const TerminalTraits& traits) {
  if (!traits.cursorAddressing) return {};  // a teletype was sent no mode
  std::string bytes =
      "\x1b"
      "7\x1b[r\x1b"
      "8"          // scroll region reset, cursor kept
      "\x1b[0m"    // colours and blinking off
      "\x1b[?7h";  // autowrap on
  if (traits.cursorShapes) bytes += traits.cursorShapeReset.view();
  if (traits.cursorVisibility) bytes += "\x1b[?25h";  // cursor shown
  return bytes;
}

std::unique_ptr<ScreenRenderer> MakeScreen(ScreenSize size,
                                           const TerminalTraits& traits) {
  if (!traits.cursorAddressing)
    return std::make_unique<TeletypeScreen>(size, traits);
  return std::make_unique<TerminalScreen>(size, traits);
}

TextEncoding encodingOf(const TerminalTraits& traits) {
  return traits.utf8 ? TextEncoding::Utf8 : TextEncoding::Latin1;
}

// The terminal's own size may be anything its driver was told (up to
// 65535 on each side); the program uses no more of it than it can address.
ScreenSize bounded(ScreenSize size) {
  return {std::min(size.width, kLargestScreen.width),
          std::min(size.height, kLargestScreen.height)};
}

int fdOf(StandardHandle handle) {
  return handle == StandardHandle::Input ? STDIN_FILENO : STDOUT_FILENO;
}

void writeAll(int fd, const std::uint8_t* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t n = ::write(fd, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // lost, as on the PC: the program goes on
    bytes += n;
    count -= static_cast<std::size_t>(n);
  }
}

}  // namespace

TerminalSession& PosixPlatform::opened(TerminalSession& session) {
  session.open();
  return session;
}

PosixPlatform::PosixPlatform()
    : screen_(
          MakeScreen(bounded(opened(session_).size()), DetectTerminalTraits())),
      keyboard_(
          session_.fd(), encodingOf(screen_->traits()), [this] { flush(); },
          session_.wakeFd()) {
  if (teletype() || !screen_->traits().bracketedPaste) session_.leaveModesOff();
  streams_.open(!outputIsTheTerminal());
}

// --- the screen's cells ------------------------------------------------------

ScreenSize PosixPlatform::takeScreenSize() {
  followResize();
  if (screen_->displaySize() != screen_->size())
    screen_->resize(screen_->displaySize());
  return screen_->size();
}

void PosixPlatform::writeCells(ScreenPosition at,
                               const std::uint8_t* characters,
                               std::size_t count, std::uint8_t attribute) {
  screen_->writeCells(at, characters, count, attribute);
}

void PosixPlatform::blankCells(ScreenPosition topLeft,
                               ScreenPosition bottomRight,
                               std::uint8_t attribute) {
  screen_->blankCells(topLeft, bottomRight, attribute);
}

void PosixPlatform::scrollRowsUp(int top, int bottom, std::uint8_t attribute) {
  screen_->scrollRowsUp(top, bottom, attribute);
}

// --- the cursor --------------------------------------------------------------

void PosixPlatform::placeCursor(ScreenPosition at) {
  cursor_ = at;
  screen_->placeCursor(at);
}

void PosixPlatform::showCursor(CursorShape shape) {
  screen_->showCursor(shape);
}

void PosixPlatform::hideCursor() { screen_->hideCursor(); }

// Asked before anything is drawn: the answer must be where the terminal's
// cursor was left, not where a repaint would put it.
ScreenPosition PosixPlatform::readCursorPosition() {
  // A teletype cannot be asked.
  if (!session_.hasTerminal() || teletype()) return cursor_;
  streams_.flushOutput();  // the answer may be long in coming
  // Between two launches the terminal may already be lent in its settings
  // found at start: there the answer would be echoed and held in a line
  // buffer, so it is asked in raw mode and the settings lent again after.
  const bool lent = !session_.ownsTerminal();
  if (lent) session_.reclaimTerminal();
  const std::optional<ScreenPosition> found = keyboard_.queryCursorPosition(
      [this](std::string_view bytes) { session_.write(bytes); });
  if (lent) session_.lendTerminal();
  if (found) cursor_ = *found;
  return cursor_;
}

void PosixPlatform::soundBell() { screen_->soundBell(); }

// --- handing the display to a launched program -------------------------------

// The child starts where the cursor is handed over: the answer after it
// when the terminal cannot tell.
void PosixPlatform::handOverScreen(ScreenPosition cursor) {
  cursor_ = cursor;
  std::string bytes = screen_->handOver(cursor);
  bytes += session_.modesOff();
  send(bytes);
}

void PosixPlatform::takeBackScreen() { screen_->forgetDisplay(); }

void PosixPlatform::restoreScreen(ScreenPosition cursor) {
  std::string bytes = screen_->restore(cursor);
  bytes += session_.modesOff();
  send(bytes);
}

// --- the keyboard ------------------------------------------------------------

// Without a terminal no key can come; the wait must not hang the program.
KeyEvent PosixPlatform::readKey() {
  streams_.flushOutput();
  if (!session_.hasTerminal()) return {KeyStatus::HangUp, {}};
  flush();
  return keyboard_.readKey();
}

bool PosixPlatform::keyWaiting() {
  return session_.hasTerminal() && keyboard_.keyWaiting();
}

void PosixPlatform::discardTypeAhead() {
  if (session_.hasTerminal()) keyboard_.discardTypeAhead();
}

// --- standard input and output -----------------------------------------------

bool PosixPlatform::isRedirected(StandardHandle handle) {
  return !isatty(fdOf(handle));
}

// A byte not there yet may be long in coming (a slow pipe), so the
// terminal is first brought up to date with what the program wrote, and the
// collected output written, as before a wait for a key. Bytes already there
// are read without it, so a burst of input costs no drawing between its
// bytes. While it waits, a stop and a continue, or a new size, are answered
// at once, as in the wait for a key.
// A Unix text file ends its lines with LF alone: such a LF is handed on as
// the CR that ends an answer, while the LF of a DOS CR LF stays as it is.
int PosixPlatform::readStandardInput() {
  for (;;) {
    const InputRead next = streams_.readInput();
    if (next.kind == InputKind::End) return -1;
    if (next.kind == InputKind::Byte) {
      const bool unixLineEnd = next.byte == '\n' && !afterCarriageReturn_;
      afterCarriageReturn_ = next.byte == '\r';
      return unixLineEnd ? '\r' : next.byte;
    }
    flush();
    streams_.flushOutput();
    keyboard_.waitForReadable(STDIN_FILENO);
  }
}

// Text on the terminal's own standard output moves what the terminal shows
// behind the renderer's back: it is brought up to date first and told
// afterwards what the bytes covered.
void PosixPlatform::writeStandardOutput(const std::uint8_t* bytes,
                                        std::size_t count) {
  if (!outputIsTheTerminal()) return streams_.writeOutput(bytes, count);
  if (session_.takeResumed()) repaintAll();
  followResize();
  std::string before(session_.modesOn());
  before += screen_->prepareForeignOutput();
  session_.write(before);
  writeAll(STDOUT_FILENO, bytes, count);
  screen_->noteForeignOutput({reinterpret_cast<const char*>(bytes), count});
}

bool PosixPlatform::outputIsTheTerminal() {
  if (!outputIsTerminal_)
    outputIsTerminal_ = session_.isTheTerminal(STDOUT_FILENO);
  return *outputIsTerminal_;
}

// --- the environment and launched programs -----------------------------------

bool PosixPlatform::environmentEntry(std::size_t index,
                                     std::string_view& entry) {
  return environment_.entry(environ, index, entry);
}

// Looked for at the first launch without COMSPEC, then kept.
std::string_view PosixPlatform::defaultInterpreter() {
  if (defaultInterpreter_.empty())
    defaultInterpreter_ =
        posix_launch::defaultInterpreter(posix_launch::ownExecutable());
  return defaultInterpreter_;
}

void PosixPlatform::lendTerminalSettings() { session_.lendTerminal(); }

void PosixPlatform::reclaimTerminalSettings() { session_.reclaimTerminal(); }

void PosixPlatform::lendSignalHandling() { session_.lendSignals(); }

void PosixPlatform::reclaimSignalHandling() { session_.reclaimSignals(); }

// The child starts with the signal mask and dispositions found at start,
// not with the ones the program holds while it waits. What it may leave
// behind in the files and the terminal it shares with the program (the
// terminal's foreground, the file status flags) is taken back before
// anything else touches them.
LaunchResult PosixPlatform::runInterpreter(std::string_view interpreter,
                                           std::string_view commandLine) {
  streams_.settle();
  const LaunchResult result = posix_launch::runInterpreter(
      interpreter, commandLine,
      {session_.maskFoundAtStart(), session_.signalsToDefault()},
      {[this](pid_t child) { session_.childStarted(child); },
       [this] { session_.childEnded(); }});
  session_.takeForegroundBack();
  standardFlags_.giveBack();
  return result;
}

// --- the program's life ------------------------------------------------------

void PosixPlatform::takeSystemSettings() {
  standardFlags_.record();
  session_.takeSignals();
  session_.takeTerminal();
  session_.setGiveBackBytes(GiveBackOnSignal(screen_->traits()));
}

void PosixPlatform::restoreSystemSettings() {
  session_.restoreTerminal();
  session_.restoreSignals();
}

void PosixPlatform::pause(int milliseconds) {
  streams_.flushOutput();
  timespec left{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

// Everything given back by then, by the exit sequence's own steps.
void PosixPlatform::endProgram(int exitCode) {
  streams_.settle();
  _exit(exitCode);
}

// --- drawing -----------------------------------------------------------------

void PosixPlatform::flush() {
  if (!session_.hasTerminal()) return;
  if (session_.takeResumed()) repaintAll();
  followResize();
  std::string bytes = screen_->update();
  bytes.insert(0, session_.modesOn());
  send(bytes);
}

bool PosixPlatform::teletype() const {
  return !screen_->traits().cursorAddressing;
}

void PosixPlatform::send(std::string_view bytes) {
  if (!bytes.empty()) session_.write(bytes);
}

// After a stop the shell has drawn over the terminal: everything the program
// holds is sent again, its own cells, not what a launched program left.
// A new window size is shown at once, from the cells as they stand (the
// terminal may have reflowed its rows, or cut them); the console takes the
// size at its next clear screen.
void PosixPlatform::followResize() {
  if (session_.takeSizeChanged())
    screen_->displayResized(bounded(session_.size()));
}

void PosixPlatform::repaintAll() {
  screen_->repaint();
  screen_->placeCursor(cursor_);
}
