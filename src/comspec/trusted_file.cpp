/*
 * Reads the commands file, or makes a new one, only along a way that the effective user or root
 * controls. Both start from an absolute form of the path and return a message for the user when a
 * check fails. ReadTrustedFile checks the links, opens the file, then judges the open descriptor
 * and the folders before it reads from that same descriptor. CreateTrustedFile walks down from the
 * root instead, holding each folder open while it enters the next. The two share the ownership and
 * mode rules of TrustedFolder and LinkFault's rule for symbolic links.
 */
#include "comspec/trusted_file.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <utility>

#include "comspec/visible_text.h"

namespace comspec {

namespace {

// Either bit is enough to refuse: a file of mode 0664 fails even if its group has no other member.
constexpr mode_t kOthersWrite = S_IWGRP | S_IWOTH;

bool OwnedByUserOrRoot(const struct stat& st, uid_t user) {
  return st.st_uid == user || st.st_uid == 0;
}

// The mask leaves at most four octal digits, which fit the buffer with their end. The file type is
// cut off: 0100664 gives "0664".
std::string Octal(mode_t mode) {
  char text[8];
  snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// Call it only when at least one of the two bits is set, since it says "others" for neither. The
// callers make sure of that: the trust check has failed and the owner was found good, so a write
// bit is the cause.
std::string WhoWrites(mode_t mode) {
  if ((mode & S_IWGRP) && (mode & S_IWOTH)) return "its group and others";
  return (mode & S_IWGRP) ? "its group" : "others";
}

std::string NotUsed(const std::string& path) {
  return Visible(path) + " is not used: ";
}

// Why the file itself may not be trusted, or nothing.
std::optional<std::string> FileFault(const std::string& path,
                                     const struct stat& st, uid_t user) {
  if (TrustedFile(st, user)) return std::nullopt;
  if (!OwnedByUserOrRoot(st, user))
    return NotUsed(path) + "it belongs to uid " + std::to_string(st.st_uid) +
           ", neither you nor root, so its owner could make it run anything "
           "as you.\nTo mend it: use a commands file of your own "
           "(TDWARDEN_COMMANDS names one), or have root chown it to you.\n";
  return NotUsed(path) + WhoWrites(st.st_mode) + " may write it (mode " +
         Octal(st.st_mode) +
         "), so they could make it run anything as you.\nTo mend it: "
         "chmod go-w " +
         Visible(path) + "\n";
}

// `path` is the commands file the message is about, `folder` the one at fault on its way. The
// owner is looked at first, because a chmod would not help against a foreign owner.
std::optional<std::string> FolderFault(const std::string& path,
                                       const std::string& folder,
                                       const struct stat& st, uid_t user) {
  if (TrustedFolder(st, user)) return std::nullopt;
  const std::string where = "the folder " + Visible(folder) + " on its way ";
  if (!OwnedByUserOrRoot(st, user))
    return NotUsed(path) + where + "belongs to uid " +
           std::to_string(st.st_uid) +
           ", neither you nor root, so its owner could put another file in "
           "its place.\nTo mend it: keep the commands file in a folder of "
           "your own.\n";
  return NotUsed(path) + WhoWrites(st.st_mode) + " may write " + where +
         "(mode " + Octal(st.st_mode) +
         "), so they could put another file in its place.\nTo mend it: "
         "chmod go-w " +
         Visible(folder) + "\n";
}

// A symbolic link's owner may point it anywhere at any time, whoever may
// write the folder it is in (a shared sticky folder lets them).
std::optional<std::string> LinkFault(const std::string& file,
                                     const std::string& link,
                                     const struct stat& st, uid_t user) {
  // Anything but a link passes, so callers may hand over every entry of a path.
  if (!S_ISLNK(st.st_mode) || OwnedByUserOrRoot(st, user)) return std::nullopt;
  return NotUsed(file) + Visible(link) + " is a symbolic link of uid " +
         std::to_string(st.st_uid) +
         ", neither yours nor root's, so its owner chooses where it "
         "leads.\nTo mend it: keep the commands file in a folder of your "
         "own.\n";
}

// Every folder above `path` (absolute), each as the path reaches it: a
// symbolic link on the way is replaced by whoever may write the folder it
// is in, which is checked, and the folder it leads to governs what is in it.
std::optional<std::string> FoldersFault(const std::string& file,
                                        const std::string& path, uid_t user) {
  // The last name is left out, as it is the file's: "/home/u/c" checks "/", "/home" and "/home/u".
  // The slash at 0 needs its own case, or the root would become an empty name.
  for (std::size_t slash = path.find('/'); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    struct stat st;
    // stat follows links, so what is judged here is the folder a link leads to; the link's own
    // owner is LinksFault's matter.
    if (stat(folder.c_str(), &st) != 0)
      return "cannot look at " + Visible(folder) + ": " + strerror(errno) +
             "\n";
    if (std::optional<std::string> fault = FolderFault(file, folder, st, user))
      return fault;
  }
  return std::nullopt;
}

// Every symbolic link the path names (absolute), the file's own name too:
// each must be the user's or root's. Looked at before the file is opened,
// so that such a link is named whether or not the system would follow it.
std::optional<std::string> LinksFault(const std::string& file,
                                      const std::string& path, uid_t user) {
  // Starts past the leading slash, as the root cannot be a link. "/home/u/c" looks at "/home",
  // "/home/u" and, when no slash is left and substr takes the whole path, "/home/u/c".
  for (std::size_t slash = path.find('/', 1);;
       slash = path.find('/', slash + 1)) {
    const std::string entry = path.substr(0, slash);
    struct stat st;
    // An entry that cannot be looked at is passed over here; opening the file then reports the
    // error, and a missing file is still told as missing.
    if (lstat(entry.c_str(), &st) == 0)
      if (std::optional<std::string> fault = LinkFault(file, entry, st, user))
        return fault;
    if (slash == std::string::npos) return std::nullopt;
  }
}

// Joins the names without tidying them, so "./c" in "/home/u" gives "/home/u/./c" and each part is
// still checked as written. On failure errno is left for the caller's message. getcwd allocates
// the text here, hence the free.
std::optional<std::string> Absolute(const std::string& path) {
  if (path.starts_with('/')) return path;
  std::unique_ptr<char, decltype(&free)> here(getcwd(nullptr, 0), &free);
  if (!here) return std::nullopt;
  return std::string(here.get()) + "/" + path;
}

// Both the way the path names and the way it resolves to.
std::optional<std::string> WayFault(const std::string& path, uid_t user) {
  const std::optional<std::string> absolute = Absolute(path);
  if (!absolute)
    return "cannot find the current folder: " + std::string(strerror(errno)) +
           "\n";
  // Two walks are needed when a link is on the way. If "/home/u/c" leads to "/srv/x/c", the first
  // covers "/home/u", where the link could be replaced, and the second "/srv/x", where the file
  // itself could be.
  if (std::optional<std::string> fault = FoldersFault(path, *absolute, user))
    return fault;
  std::unique_ptr<char, decltype(&free)> real(realpath(path.c_str(), nullptr),
                                              &free);
  if (!real)
    return "cannot resolve " + Visible(path) + ": " + strerror(errno) + "\n";
  return FoldersFault(path, real.get(), user);
}

std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

std::optional<std::string> TooLong(const std::string& path) {
  // PATH_MAX counts the ending null byte. Where it is 4096, a path of 4095 bytes passes and one of
  // 4096 is refused.
  if (path.size() < PATH_MAX) return std::nullopt;
  return "the commands file's path is " + std::to_string(path.size()) +
         " bytes long, past the system's limit of " +
         std::to_string(PATH_MAX - 1) + ": name a shorter one\n";
}

// Reads at most one byte past the bound, to tell a file that grew.
std::optional<std::string> ReadBounded(int fd) {
  std::string text;
  char buffer[16384];
  // The bound itself is still read on: a file of exactly 1 MiB gets one more read, which finds its
  // end. A text that comes out longer tells the caller that the file is too large.
  while (text.size() <= kMaxCommandsFileSize) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    // A signal that interrupts the read is no failure, so the read is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

std::string TooLarge(const std::string& path) {
  return NotUsed(path) +
         "it is larger than 1 MiB, which no commands file "
         "needs; name the right file\n";
}

}  // namespace

bool TrustedFile(const struct stat& file, uid_t user) {
  return OwnedByUserOrRoot(file, user) && !(file.st_mode & kOthersWrite);
}

bool TrustedFolder(const struct stat& folder, uid_t user) {
  // Root's sticky folder passes whatever its write bits: mode 1777 is accepted from root, but
  // refused when the user owns the folder.
  if (folder.st_uid == 0 && (folder.st_mode & S_ISVTX)) return true;
  return OwnedByUserOrRoot(folder, user) && !(folder.st_mode & kOthersWrite);
}

// The order matters: links are checked before the open, the file's kind before its size, and the
// text is read last. All that is learnt of the file itself comes from the descriptor, so another
// file put under the same name after the open is neither judged nor read.
std::variant<std::string, Refusal> ReadTrustedFile(const std::string& path) {
  if (std::optional<std::string> tooLong = TooLong(path))
    return Refusal{*tooLong};
  const uid_t user = geteuid();
  const std::optional<std::string> absolute = Absolute(path);
  if (!absolute)
    return Refusal{"cannot find the current folder: " +
                   std::string(strerror(errno)) + "\n"};
  if (std::optional<std::string> fault = LinksFault(path, *absolute, user))
    return Refusal{*fault};
  // Without blocking: a FIFO with no writer would hold the open for ever.
  const int fd =
      open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  // ENOENT also comes from a missing folder on the way or a link that leads nowhere, so `missing`
  // is set for those too.
  if (fd < 0)
    return Refusal{
        "cannot read " + Visible(path) + ": " + strerror(errno) + "\n",
        errno == ENOENT};
  // Closes the descriptor on every return below. The returned message is built before this runs,
  // so close cannot change the errno it reports.
  struct CloseOnReturn {
    int fd;
    ~CloseOnReturn() { close(fd); }
  } closer{fd};
  struct stat st;
  if (fstat(fd, &st) != 0)
    return Refusal{"cannot read " + Visible(path) + ": " + strerror(errno) +
                   "\n"};
  // Comes before the size check because st_size tells the length of the content only for a regular
  // file.
  if (!S_ISREG(st.st_mode))
    return Refusal{NotUsed(path) + "it is " + KindOf(st.st_mode) +
                   ", not a regular file\n"};
  if (static_cast<std::size_t>(st.st_size) > kMaxCommandsFileSize)
    return Refusal{TooLarge(path)};
  if (std::optional<std::string> fault = FileFault(path, st, user))
    return Refusal{*fault};
  if (std::optional<std::string> fault = WayFault(path, user))
    return Refusal{*fault};
  std::optional<std::string> text = ReadBounded(fd);
  if (!text)
    return Refusal{"cannot read " + Visible(path) + ": " + strerror(errno) +
                   "\n"};
  // The size was checked before, but the file may have grown between fstat and the last read.
  if (text->size() > kMaxCommandsFileSize) return Refusal{TooLarge(path)};
  return std::move(*text);
}

namespace {

// Owns one folder descriptor, or none at -1. It can be moved but not copied, so no descriptor is
// closed twice.
class Folder {
 public:
  explicit Folder(int fd = -1) : fd_(fd) {}
  Folder(Folder&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  // Swapping hands the old descriptor to `other`, which closes it when it is destroyed. In
  // CreateTrustedFile that is how the parent folder is closed at the end of each step.
  Folder& operator=(Folder&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~Folder() {
    if (fd_ >= 0) close(fd_);
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Reads errno, so call it straight after the call that failed.
std::string Failed(const std::string& what, const std::string& path) {
  return "cannot " + what + " " + Visible(path) + ": " + strerror(errno) + "\n";
}

// The next folder, `name` in `parent` (reached as `path`), made when it is
// missing; a symbolic link is followed only when it is the user's or root's
// in a folder that may be trusted.
std::variant<Folder, std::string> Enter(const Folder& parent,
                                        const std::string& name,
                                        const std::string& path,
                                        const std::string& file, uid_t user) {
  struct stat st;
  if (fstatat(parent.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) return Failed("look at", path);
    // EEXIST is accepted because someone else may have made the folder since the look above; what
    // is there now is still opened and checked below. Mode 0755 gives group and others no write
    // bit, so a folder made here can pass that check.
    if (mkdirat(parent.fd(), name.c_str(), 0755) != 0 && errno != EEXIST)
      return Failed("make the folder", path);
    // The failed look gave no attributes, and the link test below needs a file type.
    st.st_mode = S_IFDIR;
  }
  // O_NOFOLLOW makes the open fail if a link has taken the name since it was looked at; only a
  // link that passed LinkFault lifts it.
  int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW;
  if (S_ISLNK(st.st_mode)) {
    if (std::optional<std::string> fault = LinkFault(file, path, st, user))
      return *fault;
    flags &= ~O_NOFOLLOW;
  }
  Folder folder(openat(parent.fd(), name.c_str(), flags));
  if (folder.fd() < 0) return Failed("open the folder", path);
  // Replaces what was learnt from the name, or filled in for a new folder, with the attributes of
  // the folder really opened. FolderFault must judge these.
  if (fstat(folder.fd(), &st) != 0) return Failed("look at", path);
  if (std::optional<std::string> fault = FolderFault(file, path, st, user))
    return *fault;
  return folder;
}

}  // namespace

// For "/a/b/c" the loop enters "a" from the root, then "b" from "a", and makes "c" in "b". Every
// name is resolved against the open folder before it, so renaming a folder already passed does not
// lead the walk elsewhere.
Created CreateTrustedFile(const std::string& path, std::string_view text) {
  if (std::optional<std::string> tooLong = TooLong(path))
    return {false, false, *tooLong};
  const std::optional<std::string> absolute = Absolute(path);
  if (!absolute)
    return {false, false,
            "cannot find the current folder: " + std::string(strerror(errno)) +
                "\n"};
  const uid_t user = geteuid();
  Folder folder(open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat root;
  if (folder.fd() < 0 || fstat(folder.fd(), &root) != 0)
    return {false, false, Failed("open the folder", "/")};
  // The root is checked here because Enter only judges the folders below it.
  if (std::optional<std::string> fault = FolderFault(path, "/", root, user))
    return {false, false, *fault};
  std::size_t start = 1;
  std::string reached;
  // Each folder in turn, from the root: never a path handed whole to the
  // system, which would follow any link on it.
  for (;;) {
    const std::size_t slash = absolute->find('/', start);
    // With no slash left the count is far too large, and substr stops at the end of the path,
    // which gives the last name.
    const std::string name = absolute->substr(start, slash - start);
    if (slash == std::string::npos) {
      // An empty last name means the path ended in a slash, or was empty to begin with.
      if (name.empty() || name == "." || name == "..")
        return {false, false, Visible(path) + " names a folder, not a file\n"};
      reached += "/" + name;
      // O_EXCL makes the test for an existing file and the making of it one step. It also fails on
      // a symbolic link of that name, even one that leads nowhere.
      const int fd =
          openat(folder.fd(), name.c_str(),
                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
      if (fd < 0) {
        if (errno == EEXIST)
          return {false, true,
                  Visible(path) +
                      ": already there, left as "
                      "it is\n"};
        return {false, false, Failed("create", path)};
      }
      // The text goes out in one write, and a short count is treated as a failure.
      const bool written = write(fd, text.data(), text.size()) ==
                           static_cast<ssize_t>(text.size());
      // close is called whether or not the write succeeded, and its result counts, since some file
      // systems report a write error only then.
      if (close(fd) != 0 || !written)
        return {false, false, Failed("write", path)};
      return {true, false, ""};
    }
    start = slash + 1;
    // Doubled slashes and "." stay in the same folder. ".." is not skipped: it goes through Enter
    // and is checked like any other name.
    if (name.empty() || name == ".") continue;
    reached += "/" + name;
    std::variant<Folder, std::string> next =
        Enter(folder, name, reached, path, user);
    if (std::string* fault = std::get_if<std::string>(&next))
      return {false, false, *fault};
    folder = std::move(std::get<Folder>(next));
  }
}

}  // namespace comspec
