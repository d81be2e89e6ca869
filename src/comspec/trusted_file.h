// The commands file on disk. What it maps runs as the user, so it is read
// only when nobody but the user or root can have written it: the file, and
// every folder on its way, may be changed by no one else. And it is read
// only when it is a regular file of a sane size, so that neither a device
// nor a FIFO nor a runaway file holds the menu up.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <variant>

namespace comspec {

// No commands file comes near this.
inline constexpr std::size_t kMaxCommandsFileSize = std::size_t{1024} * 1024;

// Why a file is not read: a message that names the fault and how to mend
// it, ending in a newline.
struct Refusal {
  std::string message;
  bool missing = false;  // there is no such file
};

// The whole text of the file at `path`, or why it is not read.
std::variant<std::string, Refusal> ReadTrustedFile(const std::string& path);

// Whether a folder with these attributes may stand on a trusted file's
// way: the user's or root's, and writable by nobody else, unless it is a
// folder of root's with the sticky bit (/tmp), where nobody may take
// another's entry away. `user` is the effective user.
bool TrustedFolder(const struct stat& folder, uid_t user);
// Whether a file with these attributes may be obeyed: the user's or root's,
// and writable by nobody else.
bool TrustedFile(const struct stat& file, uid_t user);

struct Created {
  bool done = false;
  bool existed = false;  // the file was there already and is left as it is
  std::string message;   // what went wrong, ending in a newline
};

// The file at `path` made with `text`, and the folders it needs, without
// following a symbolic link that the user or root did not make, through
// folders that pass TrustedFolder; an existing file is never written over.
Created CreateTrustedFile(const std::string& path, std::string_view text);

}  // namespace comspec
