// The commands file: DOS-style comparison, the mapping syntax, its errors by
// line number, where the file is looked for, and what --init writes.
#include "comspec/commands_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <variant>

#include "comspec/dos_names.h"

namespace comspec {
namespace {

using ::testing::HasSubstr;

TEST(DosText, ComparesAsDosComparesNames) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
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
    EXPECT_EQ(SameDosText(c.b, c.a), c.same);
  }
}

Commands Parsed(std::string_view text, std::string_view home = "/home/u") {
  auto result = ParseCommands(text, home, "/etc/tdwarden");
  EXPECT_TRUE(std::holds_alternative<Commands>(result))
      << std::get<ParseError>(result).lineNumber << ": "
      << std::get<ParseError>(result).message;
  return std::holds_alternative<Commands>(result) ? std::get<Commands>(result)
                                                  : Commands{};
}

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
  const std::map<char, std::string> drives = {{'C', "/home/u/tg-drive"},
                                              {'D', "/etc/tdwarden/dos#1"},
                                              {'E', "/srv/e"},
                                              {'F', "/home/u"}};
  for (const auto& [letter, folder] : drives) {
    SCOPED_TRACE(letter);
    ASSERT_NE(commands.drive(letter), nullptr);
    EXPECT_EQ(commands.drive(letter)->folder, folder);
    EXPECT_EQ(commands.drive(char(letter - 'A' + 'a')), commands.drive(letter));
  }
  EXPECT_EQ(commands.drive('G'), nullptr);
  EXPECT_EQ(commands.drive('C')->lineNumber, 9);
}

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
    auto result = ParseCommands(c.text, c.home, "/etc/tdwarden");
    ASSERT_TRUE(std::holds_alternative<ParseError>(result));
    EXPECT_EQ(std::get<ParseError>(result).lineNumber, c.line);
    EXPECT_THAT(std::get<ParseError>(result).message, HasSubstr(c.says));
  }
}

TEST(CommandsFile, IsLookedForInItsOrder) {
  using Variables = std::map<std::string, std::string>;
  struct Case {
    const char* name;
    Variables variables;
    std::set<std::string> files;
    std::string path;
    bool named;
    std::optional<std::string> initPath;
  };
  const std::string system = "/etc/tdwarden/commands";
  const Case cases[] = {
      {"named, even when missing",
       {{"TDWARDEN_COMMANDS", "/x/cmds"}, {"HOME", "/h"}},
       {"/h/.config/tdwarden/commands", system},
       "/x/cmds",
       true,
       "/x/cmds"},
      {"the user's own",
       {{"HOME", "/h"}},
       {"/h/.config/tdwarden/commands", system},
       "/h/.config/tdwarden/commands",
       false,
       "/h/.config/tdwarden/commands"},
      {"XDG_CONFIG_HOME before HOME",
       {{"XDG_CONFIG_HOME", "/c"}, {"HOME", "/h"}},
       {"/c/tdwarden/commands", "/h/.config/tdwarden/commands"},
       "/c/tdwarden/commands",
       false,
       "/c/tdwarden/commands"},
      {"empty ones do not count",
       {{"TDWARDEN_COMMANDS", ""}, {"XDG_CONFIG_HOME", ""}, {"HOME", "/h"}},
       {"/h/.config/tdwarden/commands"},
       "/h/.config/tdwarden/commands",
       false,
       "/h/.config/tdwarden/commands"},
      {"the system's when the user has none",
       {{"HOME", "/h"}},
       {system},
       system,
       false,
       "/h/.config/tdwarden/commands"},
      {"none at all: the user's to write",
       {{"HOME", "/h"}},
       {},
       "/h/.config/tdwarden/commands",
       false,
       "/h/.config/tdwarden/commands"},
      {"no home", {}, {}, system, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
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
    EXPECT_EQ(UserCommandsPath(environment), c.initPath);
  }
}

// Every line the menu runs is there to fill in, and nothing runs yet.
TEST(CommandsFile, TheInitialFileListsTheMenusLinesUnmapped) {
  const std::string text = InitialCommandsText();
  auto result = ParseCommands(text, "/h", "/etc");
  ASSERT_TRUE(std::holds_alternative<Commands>(result));
  const Commands& commands = std::get<Commands>(result);
  std::vector<std::string> lines;
  for (const Mapping& m : commands.mappings) {
    lines.push_back(m.dosLine);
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
  EXPECT_TRUE(commands.drives.empty());
  EXPECT_THAT(text, HasSubstr("\n# C: = ~/tg-drive\n"));
}

}  // namespace
}  // namespace comspec
