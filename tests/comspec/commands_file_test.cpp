// The commands file: DOS-style comparison, the mapping syntax, its errors by
// line number, where the file is looked for, and what --init writes.
#include "comspec/commands_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <variant>

#include "comspec/dos_names.h"
#include "comspec/visible_text.h"

namespace comspec {
namespace {

using ::testing::HasSubstr;

// SameDosText ignores blanks at both ends and the case of ASCII letters; everything else has to
// match byte for byte.
TEST(DosText, ComparesAsDosComparesNames) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  // "@" and "`" are 40h and 60h, apart by the same 20h as "A" and "a", and so are the last bytes
  // of the two UTF-8 letters, A9h and 89h. Folding by that bit without a check for A to Z would
  // make both pairs equal.
  const Case cases[] = {
      {"C:\\TG\\TG.BAT", "c:\\tg\\tg.bat", true},
      {"C:\\TG\\TG.BAT", "  C:\\TG\\TG.BAT\t", true},
      {"C:\\DOS\\EDIT.COM C:\\TG\\TG.BAT", "c:\\dos\\edit.com c:\\tg\\tg.bat",
       true},
      // Blanks inside count; a backslash is only itself.
      {"C:\\DOS\\EDIT.COM C:\\TG\\TG.BAT", "C:\\DOS\\EDIT.COM  C:\\TG\\TG.BAT",
       false},
      {"C:\\TG\\TG.BAT", "C:/TG/TG.BAT", false},
      {"C:\\TG\\TG.BAT", "C:\\\\TG\\\\TG.BAT", false},
      {"C:\\TG\\TG.BAT", "C:\\TG\\TG.BA", false},
      {"C:\\TG\\TG.BAT", "C:\\TG\\TG.BATX", false},
      // Only ASCII letters fold: @ and ` lie next to the letters.
      {"@", "`", false},
      {"\xc3\xa9", "\xc3\x89", false},
      {"", "   ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " | " + c.b);
    EXPECT_EQ(SameDosText(c.a, c.b), c.same);
    // Asked the other way round as well, since the answer must not depend on which side is which.
    EXPECT_EQ(SameDosText(c.b, c.a), c.same);
  }
}

// An environment that holds just the given variables, with /etc/tdwarden as the folder that
// relative paths start from. The lambda keeps its own copy of the map, because it is called after
// the parameter is gone.
FolderContext Context(std::map<std::string, std::string> variables = {
                          {"HOME", "/home/u"}}) {
  return {[variables](const char* name) -> std::optional<std::string> {
            auto it = variables.find(name);
            if (it == variables.end()) return std::nullopt;
            return it->second;
          },
          "/etc/tdwarden"};
}

// For texts that should parse without an error. Each error kept fails the test with its line
// number, but the commands are still returned and the test goes on.
Commands Parsed(std::string_view text,
                const FolderContext& context = Context()) {
  Commands commands = ParseCommands(text, context);
  for (const ParseError& error : commands.errors)
    ADD_FAILURE() << error.lineNumber << ": " << error.message;
  return commands;
}

// The first "=" parts the two sides, so "TERM=vt100" stays within the command. A "#" behind a
// command is left for the shell, whereas behind a drive's folder and a blank it starts a comment;
// in "dos#1" no blank comes before it, so it belongs to the name.
TEST(CommandsFile, MapsEachDosLineToItsUnixSide) {
  const Commands commands = Parsed(
      "# the host system\n"
      "\n"
      "   # an indented comment = not a mapping\n"
      "C:\\TG\\TG.BAT = cd ~/tg && TERM=vt100 ./tg.sh # runs the BBS\n"
      "c:\\tg\\tgnode.exe=tgnode --node 2\r\n"
      "C:\\DOS\\EDIT.COM C:\\TG\\TG.BAT = ${EDITOR:-vi} ~/tg/tg.bat\n"
      "C:\\TG\\TGDOOR.COM =\n"
      "C:\\TG\\TGSYSTEM.EXE = # not yet\n"
      "c: = ~/tg-drive\t# the BBS's drive\n"
      "D:=dos#1\n"
      "E: = /srv/e #\n"
      "F: = ~\n");
  struct Case {
    const char* dos;
    const char* unix;  // nullptr: nothing mapped
  };
  // find gives nullptr both for a line that is not in the file and for one whose right side is
  // empty or only a comment. "C:" is not found either, because a drive's row is kept apart from
  // the mappings.
  const Case cases[] = {
      {"C:\\TG\\TG.BAT", "cd ~/tg && TERM=vt100 ./tg.sh # runs the BBS"},
      {"C:\\TG\\TGNODE.EXE", "tgnode --node 2"},
      {"C:\\DOS\\EDIT.COM C:\\TG\\TG.BAT", "${EDITOR:-vi} ~/tg/tg.bat"},
      {"C:\\TG\\TGDOOR.COM", nullptr},    // left empty
      {"C:\\TG\\TGSYSTEM.EXE", nullptr},  // nothing but a comment
      {"C:\\TG\\NITEAUDT.COM", nullptr},
      {"# an indented comment", nullptr},
      {"C:", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dos);
    const Mapping* found = commands.find(c.dos);
    if (c.unix == nullptr) {
      EXPECT_EQ(found, nullptr);
    } else {
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(found->unixLine, c.unix);
    }
  }
  // "~" becomes HOME, a relative folder is put behind the context's folder, and an absolute one
  // stays as it is.
  const std::map<char, std::string> drives = {{'C', "/home/u/tg-drive"},
                                              {'D', "/etc/tdwarden/dos#1"},
                                              {'E', "/srv/e"},
                                              {'F', "/home/u"}};
  for (const auto& [letter, folder] : drives) {
    SCOPED_TRACE(letter);
    ASSERT_NE(commands.drive(letter), nullptr);
    EXPECT_EQ(commands.drive(letter)->folder, folder);
    // Compares addresses: both cases of the letter lead to the same entry.
    EXPECT_EQ(commands.drive(char(letter - 'A' + 'a')), commands.drive(letter));
  }
  EXPECT_EQ(commands.drive('G'), nullptr);
  // Lines are numbered from 1, and blank and comment lines count, which makes the drive's row the
  // ninth.
  EXPECT_EQ(commands.drive('C')->lineNumber, 9);
}

// An empty right side does not claim its DOS line, so the second row is no duplicate, and its line
// number is the one that find reports.
TEST(CommandsFile, ALineLeftEmptyMayBeFilledInFurtherDown) {
  const Commands commands =
      Parsed("C:\\TG\\TG.BAT =\nC:\\TG\\TG.BAT = ./tg.sh\n");
  ASSERT_NE(commands.find("C:\\TG\\TG.BAT"), nullptr);
  EXPECT_EQ(commands.find("C:\\TG\\TG.BAT")->lineNumber, 2);
}

TEST(CommandsFile, AWrongLineIsNamedByItsNumber) {
  struct Case {
    const char* name;
    std::string text;
    const char* home;
    int line;
    const char* says;
  };
  const Case cases[] = {
      {"no equals sign", "# ok\n\nC:\\TG\\TG.BAT ./tg.sh\n", "/h", 3,
       "DOS command line = Unix command line"},
      {"nothing on the left", "C:\\TG\\TG.BAT = a\n  = b\n", "/h", 2,
       "nothing before"},
      {"mapped twice", "C:\\TG\\TG.BAT = a\n#\nc:\\tg\\tg.bat = b\n", "/h", 3,
       "mapped twice, first on line 1"},
      {"a drive twice", "C: = /a\r\nc: = /b\r\n", "/h", 2,
       "C: is named twice, first on line 1"},
      {"a drive without a folder", "\n\n\nC: =\n", "/h", 4,
       "C: names no folder"},
      {"home unknown", "C: = ~/tg\n", "", 1, "HOME"},
      {"a folder DOSBox cannot mount", "C: = /a\"b\n", "/h", 1, "mount"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Calls ParseCommands itself, because Parsed would fail the test on the very error wanted
    // here. The empty HOME of one case counts as no home at all.
    const Commands commands =
        ParseCommands(c.text, Context({{"HOME", c.home}}));
    // Must be an ASSERT: the lines below read errors[0], which does not exist in an empty list.
    ASSERT_EQ(commands.errors.size(), 1u);
    EXPECT_EQ(commands.errorCount, 1);
    EXPECT_EQ(commands.errors[0].lineNumber, c.line);
    EXPECT_THAT(commands.errors[0].message, HasSubstr(c.says));
  }
}

// A file written on an old Mac or by a DOS editor that ends lines in CR
// alone is as many lines as it shows; a byte order mark is no part of the
// first line.
TEST(CommandsFile, EndsLinesAtLfCrLfOrCrAndDropsAByteOrderMark) {
  struct Case {
    const char* name;
    std::string text;
  };
  // The "$dir" in these commands has to come back untouched; variables are expanded in a drive's
  // folder, not in a command.
  const std::string lines[] = {"C:\\TG\\TG.BAT = rm -f $dir/lock",
                               "C:\\TG\\TGNODE.EXE = $dir/node", "C: = /d"};
  // Puts the same line end behind each of the three rows, the last included; the case without an
  // end on the last line cuts that one byte off again.
  const auto joined = [&](const std::string& end, const std::string& bom = "") {
    return bom + lines[0] + end + lines[1] + end + lines[2] + end;
  };
  const Case cases[] = {
      {"LF", joined("\n")},
      {"CR LF", joined("\r\n")},
      {"CR", joined("\r")},
      {"CR, no end on the last line", joined("\r").substr(0, joined("\r").size() - 1)},
      {"a byte order mark, LF", joined("\n", "\xef\xbb\xbf")},
      {"a byte order mark, CR", joined("\r", "\xef\xbb\xbf")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Commands commands = Parsed(c.text);
    ASSERT_NE(commands.find("C:\\TG\\TG.BAT"), nullptr);
    EXPECT_EQ(commands.find("C:\\TG\\TG.BAT")->unixLine, "rm -f $dir/lock");
    ASSERT_NE(commands.find("C:\\TG\\TGNODE.EXE"), nullptr);
    EXPECT_EQ(commands.find("C:\\TG\\TGNODE.EXE")->unixLine, "$dir/node");
    // Would be 3 if CR LF counted as two line ends.
    EXPECT_EQ(commands.find("C:\\TG\\TGNODE.EXE")->lineNumber, 2);
    ASSERT_NE(commands.drive('C'), nullptr);
    EXPECT_EQ(commands.drive('C')->folder, "/d");
    // Two and not three, since the "C:" row is a drive.
    EXPECT_EQ(commands.mappings.size(), 2u);
  }
  // A blank line between CR LF lines is one line, not two.
  const Commands spaced = Parsed("\r\n\r\nC:\\TG\\TG.BAT = a\r\n");
  ASSERT_NE(spaced.find("C:\\TG\\TG.BAT"), nullptr);
  EXPECT_EQ(spaced.find("C:\\TG\\TG.BAT")->lineNumber, 3);
  // A mark anywhere else is text, as it was written.
  EXPECT_EQ(Parsed("\n\xef\xbb\xbf" "C:\\TG\\TG.BAT = a\n")
                .find("C:\\TG\\TG.BAT"),
            nullptr);
}

// One wrong line does not take the others with it; a line mapped twice
// runs neither command, since either might be the one meant.
TEST(CommandsFile, AWrongLineLeavesTheOthersInUse) {
  const Commands commands = ParseCommands(
      "C:\\TG\\TG.BAT ./tg.sh\n"
      "C:\\TG\\TGNODE.EXE = node\n"
      "C:\\TG\\TGDOOR.COM = door one\n"
      "c:\\tg\\tgdoor.com = door two\n"
      "C:\\TG\\TGDOOR.COM = door three\n"
      "C: = /c\n"
      "D: = /d1\n"
      "d: = /d2\n"
      "E: = $UNSET/e\n"
      "C:\\TG\\TGSYSTEM.EXE = system\n",
      Context());
  EXPECT_EQ(commands.errorCount, 5);
  std::vector<int> lines;
  for (const ParseError& error : commands.errors)
    lines.push_back(error.lineNumber);
  EXPECT_EQ(lines, (std::vector<int>{1, 4, 5, 8, 9}));
  EXPECT_THAT(commands.errors[1].message,
              HasSubstr("mapped twice, first on line 3: neither runs"));
  // ASSERT for what must be there, as with the other lookups in these tests: a missing entry ends
  // the test before anything can read through a null pointer.
  ASSERT_NE(commands.find("C:\\TG\\TGNODE.EXE"), nullptr);
  ASSERT_NE(commands.find("C:\\TG\\TGSYSTEM.EXE"), nullptr);
  EXPECT_EQ(commands.find("C:\\TG\\TGDOOR.COM"), nullptr);
  EXPECT_EQ(commands.find("C:\\TG\\TG.BAT"), nullptr);
  ASSERT_NE(commands.drive('C'), nullptr);
  EXPECT_EQ(commands.drive('D'), nullptr);
  EXPECT_EQ(commands.drive('E'), nullptr);

  // Errors past the ones kept are still counted.
  std::string wrong;
  // A thousand bad rows make errorCount 1000, while the list of errors stops growing at
  // kErrorsKept. The good row behind them shows that parsing goes on after the list is full.
  for (int i = 0; i < 1000; ++i) wrong += "no equals sign\n";
  const Commands many = ParseCommands(wrong + "C:\\TG\\TG.BAT = a\n", Context());
  EXPECT_EQ(many.errorCount, 1000);
  EXPECT_EQ(many.errors.size(), Commands::kErrorsKept);
  EXPECT_NE(many.find("C:\\TG\\TG.BAT"), nullptr);
}

TEST(CommandsFile, ExpandsADrivesFolderAsTheShellWould) {
  // EMPTY is set but holds nothing, which counts as not set. PCT brings in a "%" by expansion, so
  // the check for what MOUNT cannot take has to look at the expanded folder and not just at the
  // text written.
  const FolderContext context =
      Context({{"HOME", "/home/u"}, {"TG", "/srv/tg"}, {"N", "2"},
               {"EMPTY", ""}, {"PCT", "/a%PATH%"}});
  struct Case {
    const char* written;
    const char* folder;  // nullptr: refused
    const char* says = "";
  };
  // A name runs as far as it can: "$TGx" asks for TGx, which is not set, while "${TG}x" gives
  // "/srv/tgx". "~" stands for the home folder only when alone or before a slash, and ".." is left
  // in the path as written.
  const Case cases[] = {
      {"~", "/home/u"},
      {"~/tg-drive", "/home/u/tg-drive"},
      {"$HOME/tg-drive", "/home/u/tg-drive"},
      {"${HOME}/tg-drive", "/home/u/tg-drive"},
      {"$TG/node$N", "/srv/tg/node2"},
      {"${TG}x", "/srv/tgx"},
      {"$TGx", nullptr, "$TGx is not set"},
      {"drive$", "/etc/tdwarden/drive$"},     // a "$" that starts no name
      {"a$-b", "/etc/tdwarden/a$-b"},
      {"$TG/../tg", "/srv/tg/../tg"},
      {"rel/$N", "/etc/tdwarden/rel/2"},      // from the file's own folder
      {"/a~b", "/a~b"},                       // "~" only at the start
      {"$UNSET/tg", nullptr, "$UNSET is not set"},
      {"$EMPTY/tg", nullptr, "$EMPTY is not set"},
      {"${TG", nullptr, "only $NAME and ${NAME}"},
      {"${TG:-/x}", nullptr, "only $NAME and ${NAME}"},
      {"${}", nullptr, "only $NAME and ${NAME}"},
      {"~root/tg", nullptr, "~user"},
      // What DOSBox's MOUNT cannot take, written or expanded into it.
      {"/a\"b", nullptr, "with \""},
      {"/srv/%PATH%", nullptr, "with %"},
      {"$PCT", nullptr, "with %"},
      {"/srv/a\x1b]0;x\x07", nullptr, "control byte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    const Commands commands =
        ParseCommands("C: = " + std::string(c.written) + "\n", context);
    // A refused folder leaves the drive without an entry and gives one error; it is not used half
    // expanded.
    if (c.folder == nullptr) {
      EXPECT_EQ(commands.drive('C'), nullptr);
      ASSERT_EQ(commands.errors.size(), 1u);
      EXPECT_THAT(commands.errors[0].message, HasSubstr(c.says));
    } else {
      EXPECT_EQ(commands.errors.size(), 0u);
      ASSERT_NE(commands.drive('C'), nullptr);
      EXPECT_EQ(commands.drive('C')->folder, c.folder);
      // The text as it was written is kept beside the expanded folder.
      EXPECT_EQ(commands.drive('C')->written, c.written);
    }
  }
}

// What a message quotes from the file reaches the terminal as text.
TEST(CommandsFile, QuotesTheFilesBytesVisibly) {
  const Commands commands = ParseCommands(
      "\x1b]0;owned\x07\x1b[2J = a\n\x1b]0;owned\x07\x1b[2J = b\n"
      "\x1b]52;c;ZWNobyBoaQ==\x07 = c\n\x1b]52;c;ZWNobyBoaQ==\x07 = d\n",
      Context());
  ASSERT_EQ(commands.errors.size(), 2u);
  for (const ParseError& error : commands.errors)
    EXPECT_EQ(error.message.find('\x1b'), std::string::npos) << error.message;
  // A control byte is shown as "^" and the character 40h above it: 1Bh becomes "^[" and 07h
  // becomes "^G".
  EXPECT_THAT(commands.errors[0].message, HasSubstr("\"^[]0;owned^G^[[2J\""));
}

// Whole UTF-8 characters pass through unchanged. ASCII controls take the "^" form, where 7Fh
// becomes "^?", and each byte of a broken sequence or of a C1 control is written as "\x" with two
// hex digits.
TEST(VisibleText, ShowsControlsAndBrokenUtf8AsText) {
  struct Case {
    // A std::string and not a char pointer, so that the text with a zero byte in it keeps its full
    // length of three.
    std::string text;
    std::string shown;
  };
  // Some literals are split, as in "\x9b" "2J", because a hex escape takes in every hex digit
  // behind it and would swallow the "2".
  const Case cases[] = {
      {"C:\\TG\\TG.BAT ~/a b", "C:\\TG\\TG.BAT ~/a b"},
      {"\x1b[2J", "^[[2J"},
      {std::string("a\0b", 3), "a^@b"},
      {"\t\r\n\x7f", "^I^M^J^?"},
      {"caf\xc3\xa9 \xe2\x94\x80 \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x94\x80 \xf0\x9f\x98\x80"},
      {"\xc2\x9b" "2J", "\\xc2\\x9b2J"},        // C1 CSI as UTF-8
      {"\x9b" "2J", "\\x9b2J"},                  // C1 CSI as a byte
      {"\xc3", "\\xc3"},                         // cut short
      {"\xc0\xaf", "\\xc0\\xaf"},               // overlong
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},     // a surrogate
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // past U+10FFFF
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(Visible(c.text), c.shown);
  }
}

// 40,000 mappings took 9.6 s while each line was compared with every
// earlier one; a quadratic parse of this file would take minutes.
TEST(CommandsFile, ParsesAHugeFileInLinearTime) {
  // All names differ, so no duplicate cuts the work short. Comparing each of 100,000 rows with all
  // earlier ones would take about five billion comparisons.
  std::string text;
  constexpr int kLines = 100000;
  for (int i = 0; i < kLines; ++i)
    text += "C:\\TG\\P" + std::to_string(i) + ".EXE = run " +
            std::to_string(i) + "\n";
  // The steady clock is not moved when the system's time is set, so it can measure a span.
  const auto start = std::chrono::steady_clock::now();
  const Commands commands = Parsed(text);
  // Taken right behind the parse, so that the lookups below do not count.
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, std::chrono::seconds(3));
  ASSERT_EQ(commands.mappings.size(), std::size_t(kLines));
  ASSERT_NE(commands.find("C:\\TG\\P99999.EXE"), nullptr);
  // Asked for in lower case: the quick lookup has to fold letters just as the comparison does.
  EXPECT_EQ(commands.find("c:\\tg\\p12345.exe")->unixLine, "run 12345");
}

// The order is TDWARDEN_COMMANDS, then the user's file under XDG_CONFIG_HOME or else HOME/.config,
// then the system's file. A variable set to an empty text is passed over.
TEST(CommandsFile, IsLookedForInItsOrder) {
  using Variables = std::map<std::string, std::string>;
  struct Case {
    const char* name;
    Variables variables;
    std::set<std::string> files;
    std::string path;
    // True when TDWARDEN_COMMANDS chose the path. That path is taken without a look at whether the
    // file exists, so a wrong name does not quietly lead to another file.
    bool named;
    // What UserCommandsPath gives: the place for the user's own file, even where the system's file
    // is the one in use, and nothing when no variable leads to a place.
    std::optional<std::string> initPath;
    // Files that exist but lose to the chosen one, in the order they would have been tried. A
    // place without a file is not listed.
    std::vector<std::string> hidden;
  };
  const std::string system = "/etc/tdwarden/commands";
  const Case cases[] = {
      {"named, even when missing",
       {{"TDWARDEN_COMMANDS", "/x/cmds"}, {"HOME", "/h"}},
       {"/h/.config/tdwarden/commands", system},
       "/x/cmds",
       true,
       "/x/cmds",
       {"/h/.config/tdwarden/commands", system}},
      {"the user's own",
       {{"HOME", "/h"}},
       {"/h/.config/tdwarden/commands", system},
       "/h/.config/tdwarden/commands",
       false,
       "/h/.config/tdwarden/commands",
       {system}},
      {"XDG_CONFIG_HOME before HOME",
       {{"XDG_CONFIG_HOME", "/c"}, {"HOME", "/h"}},
       {"/c/tdwarden/commands", "/h/.config/tdwarden/commands"},
       "/c/tdwarden/commands",
       false,
       "/c/tdwarden/commands",
       {"/h/.config/tdwarden/commands"}},
      {"empty ones do not count",
       {{"TDWARDEN_COMMANDS", ""}, {"XDG_CONFIG_HOME", ""}, {"HOME", "/h"}},
       {"/h/.config/tdwarden/commands"},
       "/h/.config/tdwarden/commands",
       false,
       "/h/.config/tdwarden/commands",
       {}},
      {"the system's when the user has none",
       {{"HOME", "/h"}},
       {system},
       system,
       false,
       "/h/.config/tdwarden/commands",
       {}},
      {"none at all: the user's to write",
       {{"HOME", "/h"}},
       {},
       "/h/.config/tdwarden/commands",
       false,
       "/h/.config/tdwarden/commands",
       {}},
      {"no home", {}, {}, system, false, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Variables and files both come from the case, so the result does not depend on the machine
    // the test runs on.
    const Environment environment =
        [&](const char* name) -> std::optional<std::string> {
      auto it = c.variables.find(name);
      if (it == c.variables.end()) return std::nullopt;
      return it->second;
    };
    const CommandsLocation found = LocateCommands(
        environment,
        [&](const std::string& path) { return c.files.contains(path); });
    EXPECT_EQ(found.path, c.path);
    EXPECT_EQ(found.named, c.named);
    EXPECT_EQ(found.hidden, c.hidden);
    EXPECT_EQ(UserCommandsPath(environment), c.initPath);
  }
}

// Every line the menu runs is there to fill in, and nothing runs yet.
TEST(CommandsFile, TheInitialFileListsTheMenusLinesUnmapped) {
  // Parsed also fails on any error, so the text must be a valid commands file as it stands.
  const std::string text = InitialCommandsText();
  const Commands commands = Parsed(text);
  std::vector<std::string> lines;
  for (const Mapping& m : commands.mappings) {
    lines.push_back(m.dosLine);
    // The empty rows are listed in mappings, but find treats them as not mapped. Code that walks
    // the list has to check for an empty unixLine itself.
    EXPECT_EQ(m.unixLine, "");
    EXPECT_EQ(commands.find(m.dosLine), nullptr);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "C:\\TG\\TG.BAT",
                       "C:\\TG\\TGNODE.EXE",
                       "C:\\TG\\NITEAUDT.COM",
                       "C:\\TG\\TGSYSTEM.EXE",
                       "C:\\TG\\TGDOOR.COM",
                       "C:\\WINDOWS\\COMMAND\\EDIT.COM C:\\TG\\TG.BAT",
                       "C:\\DOS\\EDIT.COM C:\\TG\\TG.BAT",
                       "C:\\TG\\MKTGMENU.EXE",
                   }));
  // The drive's row is there only as a commented example, so no drive is named until the user
  // takes the "#" away.
  EXPECT_TRUE(commands.drives.empty());
  EXPECT_THAT(text, HasSubstr("\n# C: = ~/tg-drive\n"));
}

// A user's first file starts from what the system's file maps, and runs
// the same commands from its own folder.
TEST(CommandsFile, TheInitialFileCopiesTheSystemFilesMappings) {
  // The system's file is read with /root as the home folder and the result is read back below with
  // /home/u, so a home folder expanded too early would show.
  const FolderContext system{
      [](const char* name) -> std::optional<std::string> {
        if (std::string_view(name) == "HOME") return "/root";
        return std::nullopt;
      },
      "/etc/tdwarden"};
  const Commands copied = ParseCommands(
      "C:\\TG\\TG.BAT = /opt/tg/tg.sh # the BBS\n"
      "c:\\tg\\tgnode.exe = tgnode\n"
      "C:\\TG\\TGDOOR.COM = one\n"
      "C:\\TG\\TGDOOR.COM = two\n"  // mapped twice: neither is copied
      "C:\\TG\\OTHER.EXE = other\n"
      "C: = drive\n"
      "D: = /srv/d\n"
      "E: = ~/e\n"
      "[pause] = always\n"
      "[pause] c:\\tg\\tgnode.exe = never # its own\n"
      "[log] = tdwarden.log\n",
      system);
  const std::string text =
      InitialCommandsText(&copied, "/etc/tdwarden/commands");
  EXPECT_THAT(text, HasSubstr("# Copied from /etc/tdwarden/commands, which "
                              "this file now hides:\n"));
  // The menu's lines come out in the menu's order and spelling, so "c:\tg\tgnode.exe" turns into
  // capitals. Lines with no usable mapping are left empty to fill in, and TGDOOR.COM, mapped
  // twice, is one of them.
  EXPECT_THAT(text, HasSubstr("\nC:\\TG\\TG.BAT = /opt/tg/tg.sh # the BBS\n"
                              "C:\\TG\\TGNODE.EXE = tgnode\n"
                              "C:\\TG\\NITEAUDT.COM =\n"
                              "C:\\TG\\TGSYSTEM.EXE =\n"
                              "C:\\TG\\TGDOOR.COM =\n"));
  // A mapping for a line that is none of the menu's is copied too, not dropped.
  EXPECT_THAT(text, HasSubstr("\nC:\\TG\\OTHER.EXE = other\n"));
  // The relative folder was the system file's own folder's.
  EXPECT_THAT(text, HasSubstr("\nC: = /etc/tdwarden/drive\n"));
  EXPECT_THAT(text, HasSubstr("\nD: = /srv/d\n"));
  EXPECT_THAT(text, HasSubstr("\nE: = ~/e\n"));  // the user's home, again
  // The DOS line of a pause takes the menu's spelling, and the comment behind "never" is left out.
  // The log's relative path is made absolute for the same reason as the folder of C:.
  EXPECT_THAT(text, HasSubstr("\n[pause] = always\n"
                              "[pause] C:\\TG\\TGNODE.EXE = never\n"
                              "[log] = /etc/tdwarden/tdwarden.log\n"));

  // Reads the written text back as the user would. C: still leads to the system's folder, because
  // its path was made absolute, while E: kept its "~" and now leads to the user's home.
  const Commands mine = ParseCommands(
      text, Context({{"HOME", "/home/u"}}));  // from ~/.config/tdwarden
  EXPECT_EQ(mine.errorCount, 0);
  EXPECT_EQ(mine.find("C:\\TG\\TG.BAT")->unixLine,
            "/opt/tg/tg.sh # the BBS");
  EXPECT_EQ(mine.find("C:\\TG\\TGDOOR.COM"), nullptr);
  EXPECT_EQ(mine.drive('C')->folder, "/etc/tdwarden/drive");
  EXPECT_EQ(mine.drive('E')->folder, "/home/u/e");
  // TG.BAT has no pause of its own and takes the general rule; TGNODE.EXE's own rule comes before
  // it.
  EXPECT_EQ(mine.settings.pauseFor("C:\\TG\\TG.BAT"), PauseRule::Always);
  EXPECT_EQ(mine.settings.pauseFor("C:\\TG\\TGNODE.EXE"), PauseRule::Never);
  EXPECT_EQ(mine.settings.log(), "/etc/tdwarden/tdwarden.log");
}

}  // namespace
}  // namespace comspec
