/*
 * Opens the run log, then appends one line to it through the descriptor, which the caller closes.
 */
#include "comspec/run_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace comspec {

std::variant<int, std::string> OpenLog(const std::string& path) {
  // Without blocking: a FIFO with no reader must not hold the run up.
  const int fd =
      open(path.c_str(),
           O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
           0600);
  if (fd < 0) {
    if (errno == ELOOP) return std::string("it is a symbolic link");
    return std::string(std::strerror(errno));
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return std::string("it is not a regular file");
  }
  // F_SETFL replaces the status flags whole: this drops O_NONBLOCK, and O_APPEND must be named
  // again to stay.
  fcntl(fd, F_SETFL, O_APPEND);
  return fd;
}

bool AppendToLog(int fd, std::string_view line) {
  ssize_t n = 0;
  // EINTR means nothing was written, so a retry cannot double the line.
  while ((n = write(fd, line.data(), line.size())) < 0 && errno == EINTR) {
  }
  return n == static_cast<ssize_t>(line.size());
}

}  // namespace comspec
