// A named pipe for a program's standard input, held open for writing by the
// test, so that bytes come only when the test sends them and the end of
// input never comes by itself.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <string_view>

class NamedPipe {
 public:
  NamedPipe()
      : path_(::testing::TempDir() + "tdwarden_pipe_" +
              std::to_string(getpid())) {
    unlink(path_.c_str());
    if (mkfifo(path_.c_str(), 0600) != 0) ADD_FAILURE() << "mkfifo";
    writer_ = open(path_.c_str(), O_RDWR | O_CLOEXEC);  // never blocks
  }
  ~NamedPipe() {
    if (writer_ >= 0) close(writer_);
    unlink(path_.c_str());
  }
  NamedPipe(const NamedPipe&) = delete;
  NamedPipe& operator=(const NamedPipe&) = delete;

  const std::string& path() const { return path_; }
  void send(std::string_view bytes) {
    ASSERT_EQ(write(writer_, bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
  }

 private:
  std::string path_;
  int writer_ = -1;
};
