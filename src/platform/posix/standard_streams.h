// Standard input and output where they are not the terminal: the file or
// pipe the answers come from, the file or pipe the text goes to.
//
// Output is collected and written in few calls: before each wait for input
// that would block, whenever a block has gathered, before each launch and
// at every end, an end by a signal included.
//
// A regular file on standard input is read a block at a time. Its offset is
// shared with whoever else has the file open (a launched program, the shell
// after the program), so before each launch and at every end it is put back
// to the first byte not yet used: they see exactly the rest, as if the
// program had read it byte by byte. After a launch reading goes on from
// where the child left the offset. Only SIGKILL, which nothing can answer,
// leaves the offset past what was read ahead. Anything else (a pipe, a
// device) is read a byte at a time: what was read there cannot be put back.
//
// There is one of each per process, since the handler of a signal that ends
// the program settles them.
#pragma once

#include <cstddef>
#include <cstdint>

enum class InputKind : std::uint8_t {
  Byte,        // `byte` holds the next byte
  WouldBlock,  // nothing yet: a read now would wait
  End,         // standard input has ended (or cannot be read any more)
};

struct InputRead {
  InputKind kind = InputKind::End;
  std::uint8_t byte = 0;
};

class StandardStreams {
 public:
  // Looks at what standard input is, and whether standard output is to be
  // collected (it is not where it is the terminal the screen is drawn on,
  // whose bytes the renderer follows as they go).
  void open(bool collectOutput);

  // The next byte of standard input, without waiting for it.
  InputRead readInput();

  // Written at once where output is not collected; a failed or short write
  // loses the bytes, as on the PC.
  void writeOutput(const std::uint8_t* bytes, std::size_t count);
  void flushOutput();

  // Before a launch and at the end: the output written, and the input's
  // offset put back to its first unused byte, the bytes read ahead dropped.
  void settle();

  // The same from a signal's handler, with async-signal-safe calls only.
  static void settleFromHandler();
};
