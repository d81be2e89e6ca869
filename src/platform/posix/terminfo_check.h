// A look at the compiled terminfo entries of TERM before ncurses reads one.
//
// The library trusts the offsets inside an entry: one whose extended
// capability names point past their table (a single damaged short) kills
// the program in setupterm, before the terminal is touched. An entry can
// come from anywhere the user's environment says (TERMINFO, ~/.terminfo,
// TERMINFO_DIRS), so each one the library may read is checked against the
// compiled format first, and a damaged one makes TERM an unknown terminal.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What says where the library looks; each unset when absent from the
// environment.
struct TerminfoPlaces {
  std::optional<std::string> terminfo;      // TERMINFO
  std::optional<std::string> home;          // HOME
  std::optional<std::string> terminfoDirs;  // TERMINFO_DIRS
};

TerminfoPlaces TerminfoPlacesFromEnvironment();

// The folders of compiled entries, in the order the library searches them:
// TERMINFO, ~/.terminfo, each of TERMINFO_DIRS (an empty one is the
// system's own), then the system's folders.
std::vector<std::string> TerminfoFolders(const TerminfoPlaces& places);

// Why the library could not read `entry` (a compiled entry's bytes)
// safely: a header that does not fit the file, or an offset that lies
// outside its table, in the standard part or the extended one. Empty when
// every part lies where it must.
std::string_view CompiledEntryDamage(std::string_view entry);

struct DamagedEntry {
  std::string path;
  std::string_view why;
};

// The first entry of `term` in those folders that is damaged (or is no
// regular file: a FIFO would keep the library waiting), checking every one
// the library might take; nothing when all are sound or there is none.
std::optional<DamagedEntry> FindDamagedEntry(std::string_view term,
                                             const TerminfoPlaces& places);

// The one line said on standard error about a damaged entry: the name and
// the path with their control bytes shown as \xNN.
std::string DamagedEntryNote(std::string_view term, const DamagedEntry& entry);
