// The program's hold on its terminal and on its signals: the terminal
// settings found at start and the raw mode it runs in, the signals that
// end, stop or continue it, and what a launched program is given.
//
// A signal that ends or stops the program gives the terminal back from its
// handler, with async-signal-safe calls only: the bytes it writes are handed
// to the session beforehand (setGiveBackBytes). Everything else a signal
// causes (a new size, a repaint after a stop) is a flag the main flow takes,
// and a byte on a pipe that the wait for keys watches (wakeFd).
// Each change of hands is made with the signals blocked, so that a handler
// always finds the state the terminal is really in.
//
// There is one session per process, since signal handlers are per process.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <termios.h>

#include <string_view>

#include "platform/platform.h"

class TerminalSession {
 public:
  TerminalSession() = default;
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Opens the controlling terminal; without one (setsid, some service
  // managers), standard input and output when they are one terminal.
  // Without either, nothing of termios is touched and the screen lives in
  // the program's memory only.
  void open();
  bool hasTerminal() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // Whether the open file `handle` writes to this session's terminal.
  bool isTheTerminal(int handle) const;

  // The terminal's size now; 80x25 without a terminal or when it reports none.
  ScreenSize size() const;
  // Each is true once after its signal: the size may have changed; the
  // program was continued after a stop, so the display must be drawn anew.
  bool takeSizeChanged();
  bool takeResumed();
  // Readable whenever one of those flags may have been set since it was
  // last drained: a wait that polls it as well cannot sleep through a
  // signal that came just before it began. -1 without a terminal.
  int wakeFd() const { return wakeFd_; }

  // Saves the dispositions and the mask found at start, then installs the
  // program's handlers. restoreSignals puts back exactly what was found.
  void takeSignals();
  void restoreSignals();
  // While a launched program runs: Ctrl+C and Ctrl+\ are the child's
  // (SIGINT, SIGQUIT ignored here), a stop stops both of them, with nothing
  // given back or taken again until the child has ended, and SIGTERM or
  // SIGHUP is passed on to the child; a fault's signal sent from outside
  // (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) sends it SIGTERM. Such a
  // signal ends the program by itself once the child has ended:
  // reclaimSignals does not return then.
  void lendSignals();
  void reclaimSignals();
  // What the child starts with: the mask found at start, and the signals to
  // set to their defaults in it (every signal the program changed that was
  // not ignored when it started).
  const sigset_t& maskFoundAtStart() const { return maskAtStart_; }
  const sigset_t& signalsToDefault() const { return toDefault_; }
  // The running child, which an ending signal is passed on to; none again
  // once it has been waited for.
  void childStarted(pid_t child);
  void childEnded();

  // Saves the settings and the foreground process group found at start and
  // switches to raw mode without losing keys typed ahead. restoreTerminal
  // gives back exactly those found.
  void takeTerminal();
  void restoreTerminal();
  // A launched program runs with the settings found at start; afterwards
  // raw mode again, whatever the child left. From the start to the end a
  // signal made by the terminal's keys (Ctrl+C, Ctrl+\) never ends the
  // program: in raw mode its keys are bytes, and lent they are the child's.
  void lendTerminal();
  void reclaimTerminal();
  bool ownsTerminal() const;
  // After a child: the terminal's foreground is given back to the process
  // group found at start, which a child may have taken with it.
  void takeForegroundBack() const;

  // The session's own modes (bracketed paste), to be sent with the
  // renderer's bytes: on when the program takes the display, off when it
  // gives it away. Each gives the bytes once per change, else nothing.
  std::string_view modesOn();
  std::string_view modesOff();

  // What a handler writes when a signal ends or stops the program while it
  // owns the terminal; the session's own modes are switched off after them.
  // Copied, so the caller's buffer may go.
  void setGiveBackBytes(std::string_view bytes);
  // For a terminal that takes no escape sequence: modesOn() gives nothing,
  // and the give-back bytes get none of the session's modes.
  void leaveModesOff() { modesWanted_ = false; }

  // Writes everything, retrying interrupted writes; gives up on an error
  // (a hung-up terminal fails at once and is no reason to stop).
  void write(std::string_view bytes) const;

 private:
  int fd_ = -1;
  int wakeFd_ = -1;
  bool controlling_ = false;
  bool modesOn_ = false;
  bool modesWanted_ = true;
  sigset_t maskAtStart_{};
  sigset_t toDefault_{};
};
