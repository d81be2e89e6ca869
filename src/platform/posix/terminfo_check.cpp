#include "platform/posix/terminfo_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace {

// The compiled format (term(5)): a header of six little-endian shorts, the
// terminal's names, the booleans, the numbers (2 bytes each, or 4 in the
// wide format), the strings' offsets into the string table, the table.
// ncurses may add an extended part behind it: five shorts, the extended
// booleans, numbers and string offsets, an offset for each extended name,
// and one table of the strings' values followed by the names.
constexpr unsigned kLegacyMagic = 0432;
constexpr unsigned kWideNumbersMagic = 01036;
// No entry tic writes is larger (the format's own limits).
constexpr std::size_t kLargestLegacyEntry = 4096;
constexpr std::size_t kLargestEntry = 32768;
constexpr std::size_t kHeaderSize = 12;
constexpr std::size_t kExtendedHeaderSize = 10;
constexpr std::string_view kExtendedCutShort =
    "its extended part is larger than the file";
constexpr int kAbsent = -1;
constexpr int kCancelled = -2;

// The places the Debian build of ncurses searches after the user's own;
// an empty member of TERMINFO_DIRS stands for the first of them.
constexpr const char* kSystemFolders[] = {"/etc/terminfo", "/lib/terminfo",
                                          "/usr/share/terminfo"};

class EntryBytes {
 public:
  explicit EntryBytes(std::string_view bytes) : bytes_(bytes) {}
  std::size_t size() const { return bytes_.size(); }
  bool holds(std::size_t at, std::size_t count) const {
    return at <= bytes_.size() && count <= bytes_.size() - at;
  }
  unsigned byte(std::size_t at) const {
    return static_cast<unsigned char>(bytes_[at]);
  }
  unsigned word(std::size_t at) const { return byte(at) | byte(at + 1) << 8; }
  int signedShort(std::size_t at) const {
    return static_cast<std::int16_t>(word(at));
  }
  // Where the string that starts at `at` ends (its NUL), if it ends before
  // `limit`.
  std::optional<std::size_t> stringEnd(std::size_t at,
                                       std::size_t limit) const {
    const std::size_t nul = bytes_.substr(0, limit).find('\0', at);
    if (nul == std::string_view::npos) return std::nullopt;
    return nul;
  }

 private:
  std::string_view bytes_;
};

// A cursor over the sections, each of which must lie inside the file.
struct Sections {
  const EntryBytes& entry;
  std::size_t at;
  bool take(std::size_t count) {
    if (!entry.holds(at, count)) return false;
    at += count;
    return true;
  }
  // Shorts start on an even byte.
  void align() { at += at % 2; }
};

struct Counts {
  int values[5];
  bool anyNegative() const {
    for (const int v : values)
      if (v < 0) return true;
    return false;
  }
};

Counts CountsAt(const EntryBytes& entry, std::size_t at, int n) {
  Counts counts{};
  for (int i = 0; i < n; ++i)
    counts.values[i] = entry.signedShort(at + 2 * static_cast<std::size_t>(i));
  return counts;
}

std::string_view StandardStringsDamage(const EntryBytes& entry,
                                       std::size_t offsetsAt, int count,
                                       std::size_t tableAt,
                                       std::size_t tableSize) {
  for (int i = 0; i < count; ++i) {
    const int offset =
        entry.signedShort(offsetsAt + 2 * static_cast<std::size_t>(i));
    if (offset == kAbsent || offset == kCancelled) continue;
    if (offset < 0 || static_cast<std::size_t>(offset) >= tableSize ||
        !entry.stringEnd(tableAt + static_cast<std::size_t>(offset),
                         tableAt + tableSize)) {
      return "a string capability lies outside the string table";
    }
  }
  return {};
}

// The library finds where the extended names begin from the values before
// them, so only the layout tic writes leaves no doubt about it: the values
// one behind the other from the table's start, in the order of their
// offsets, then every name one behind the other up to the table's end.
std::string_view ExtendedPartDamage(const EntryBytes& entry, std::size_t at,
                                    std::size_t numberSize) {
  Sections s{entry, at};
  if (!s.take(kExtendedHeaderSize)) return kExtendedCutShort;
  const Counts counts = CountsAt(entry, at, 5);
  if (counts.anyNegative()) return "a negative count in its extended header";
  const auto [booleans, numbers, strings, items, tableSize] = counts.values;
  const std::size_t names = static_cast<std::size_t>(booleans) +
                            static_cast<std::size_t>(numbers) +
                            static_cast<std::size_t>(strings);
  if (!s.take(static_cast<std::size_t>(booleans))) return kExtendedCutShort;
  s.align();
  if (!s.take(static_cast<std::size_t>(numbers) * numberSize))
    return kExtendedCutShort;
  const std::size_t valuesAt = s.at;
  if (!s.take(static_cast<std::size_t>(strings) * 2)) return kExtendedCutShort;
  const std::size_t namesAt = s.at;
  if (!s.take(names * 2)) return kExtendedCutShort;
  const std::size_t tableAt = s.at;
  if (!s.take(static_cast<std::size_t>(tableSize))) return kExtendedCutShort;
  const std::size_t tableEnd = s.at;

  std::size_t next = 0;  // where the next value must begin, in the table
  int values = 0;
  for (int i = 0; i < strings; ++i) {
    const int offset =
        entry.signedShort(valuesAt + 2 * static_cast<std::size_t>(i));
    if (offset == kAbsent || offset == kCancelled) continue;
    const auto end =
        offset < 0 ? std::nullopt : entry.stringEnd(tableAt + next, tableEnd);
    if (static_cast<std::size_t>(offset) != next || !end)
      return "an extended capability's value lies outside its place";
    next = *end + 1 - tableAt;
    ++values;
  }
  const std::size_t namesBegin = next;
  for (std::size_t i = 0; i < names; ++i) {
    const int offset = entry.signedShort(namesAt + 2 * i);
    const auto end =
        offset < 0 ? std::nullopt : entry.stringEnd(tableAt + next, tableEnd);
    if (static_cast<std::size_t>(offset) != next - namesBegin || !end)
      return "an extended capability's name lies outside its table";
    next = *end + 1 - tableAt;
  }
  if (next != static_cast<std::size_t>(tableSize) ||
      static_cast<std::size_t>(items) != values + names) {
    return "its extended table's sizes disagree with its contents";
  }
  return {};
}

bool IsFolder(const std::string& path) {
  struct stat found {};
  return stat(path.c_str(), &found) == 0 && S_ISDIR(found.st_mode);
}

std::optional<std::string> EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// What a candidate holds: nothing the library would read (missing, not
// readable, a folder), a damaged entry, or a sound one.
std::optional<std::string_view> CandidateDamage(const std::string& path) {
  // As the library asks before it opens: what it may not read it skips.
  if (access(path.c_str(), R_OK) != 0) return std::nullopt;
  // Without blocking: a FIFO is answered here, not waited on.
  const int fd =
      open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat found {};
  std::optional<std::string_view> damage;
  if (fstat(fd, &found) != 0) {
    damage = "it cannot be read";
  } else if (S_ISDIR(found.st_mode)) {
    damage = std::nullopt;
  } else if (!S_ISREG(found.st_mode)) {
    damage = "it is no regular file";
  } else if (static_cast<std::size_t>(found.st_size) > kLargestEntry) {
    damage = "it is larger than any entry";
  } else {
    std::string bytes(static_cast<std::size_t>(found.st_size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    damage = CompiledEntryDamage(bytes);
  }
  close(fd);
  return damage;
}

void AppendVisibly(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
      out += c;
      continue;
    }
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
  }
}

}  // namespace

TerminfoPlaces TerminfoPlacesFromEnvironment() {
  return {EnvironmentValue("TERMINFO"), EnvironmentValue("HOME"),
          EnvironmentValue("TERMINFO_DIRS")};
}

std::vector<std::string> TerminfoFolders(const TerminfoPlaces& places) {
  std::vector<std::string> folders;
  if (places.terminfo && !places.terminfo->empty())
    folders.push_back(*places.terminfo);
  if (places.home) folders.push_back(*places.home + "/.terminfo");
  if (places.terminfoDirs && !places.terminfoDirs->empty()) {
    std::string_view dirs = *places.terminfoDirs;
    for (;;) {
      const std::size_t colon = dirs.find(':');
      const std::string_view dir = dirs.substr(0, colon);
      folders.push_back(dir.empty() ? kSystemFolders[0] : std::string(dir));
      if (colon == std::string_view::npos) break;
      dirs.remove_prefix(colon + 1);
    }
  }
  for (const char* folder : kSystemFolders) folders.push_back(folder);
  return folders;
}

std::string_view CompiledEntryDamage(std::string_view bytes) {
  const EntryBytes entry(bytes);
  if (entry.size() < kHeaderSize) return "it is shorter than its header";
  const unsigned magic = entry.word(0);
  if (magic != kLegacyMagic && magic != kWideNumbersMagic)
    return "it is no compiled terminfo entry";
  const std::size_t numberSize = magic == kLegacyMagic ? 2 : 4;
  if (entry.size() >
      (magic == kLegacyMagic ? kLargestLegacyEntry : kLargestEntry)) {
    return "it is larger than any entry";
  }
  const Counts counts = CountsAt(entry, 2, 5);
  if (counts.anyNegative()) return "a negative count in its header";
  const auto [names, booleans, numbers, strings, tableSize] = counts.values;

  Sections s{entry, kHeaderSize};
  const std::size_t namesAt = s.at;
  if (!s.take(static_cast<std::size_t>(names)) ||
      !entry.stringEnd(namesAt, s.at)) {
    return "its terminal names have no end";
  }
  constexpr std::string_view cutShort = "its sections are larger than the file";
  if (!s.take(static_cast<std::size_t>(booleans))) return cutShort;
  s.align();
  if (!s.take(static_cast<std::size_t>(numbers) * numberSize)) return cutShort;
  const std::size_t offsetsAt = s.at;
  if (!s.take(static_cast<std::size_t>(strings) * 2)) return cutShort;
  const std::size_t tableAt = s.at;
  if (!s.take(static_cast<std::size_t>(tableSize))) return cutShort;
  if (const std::string_view damage =
          StandardStringsDamage(entry, offsetsAt, strings, tableAt,
                                static_cast<std::size_t>(tableSize));
      !damage.empty()) {
    return damage;
  }
  s.align();
  if (s.at >= entry.size()) return {};  // no extended part
  return ExtendedPartDamage(entry, s.at, numberSize);
}

std::optional<DamagedEntry> FindDamagedEntry(std::string_view term,
                                             const TerminfoPlaces& places) {
  // The library takes no name with a slash, nor the empty one.
  if (term.empty() || term.find('/') != std::string_view::npos) return {};
  for (const std::string& folder : TerminfoFolders(places)) {
    if (!IsFolder(folder)) continue;
    const std::string path = folder + "/" + term[0] + "/" + std::string(term);
    if (const auto damage = CandidateDamage(path); damage && !damage->empty())
      return DamagedEntry{path, *damage};
  }
  return {};
}

std::string DamagedEntryNote(std::string_view term, const DamagedEntry& entry) {
  std::string note = "tdwarden: TERM=";
  AppendVisibly(note, term);
  note += " is taken as an unknown terminal: its entry ";
  AppendVisibly(note, entry.path);
  note += " is damaged (";
  note += entry.why;
  note += ")\n";
  return note;
}
