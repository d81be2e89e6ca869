// The file status flags of standard input and output. A launched program
// shares those open files with the program, so a flag it sets there
// (O_NONBLOCK above all) would stay on for the program's own reads and
// writes: they are given back as found at start after every child.
#pragma once

class StandardFlags {
 public:
  void record();
  void giveBack() const;

 private:
  int input_ = -1;
  int output_ = -1;
};
