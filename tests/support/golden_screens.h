// The menu screen and the farewell screen as the program leaves them on an
// 80x25 screen, their rows and in the form of ScreenText and AttributeMap:
// the one golden copy that every test holds the screens and their texts to.
#pragma once

#include <string>
#include <string_view>

inline constexpr std::string_view kMenuTitle =
    "                           -=[ TIDEWARDEN 1.0 ]=-";
inline constexpr std::string_view kMenuCredit =
    "                 -=[ The Launcher Menu For TideGate 3.51 ]=-";
inline constexpr std::string_view kMenuLines[8] = {
    "                <1>...................Execute TideGate 3.51",
    "                <2>.................................TG Node",
    "                <3>.............................Night Audit",
    "                <4>...............................TG System",
    "                <5>.................................TG Door",
    "                <6>...........................Modify TG.BAT",
    "                <7>......Compile Menu's (Need MKTGMENU.EXE)",
    "                <8>....................................Quit",
};
inline constexpr std::string_view kPrompt =
    "  Make A Selection [1 2 3 4 5 6 7 8]";
inline constexpr std::string_view kFarewellTitle =
    "                            -=[ TIDEWARDEN 1.0 ]=-";
inline constexpr std::string_view kFarewellCredit =
    "                  -=[ The Launcher Menu For TideGate 3.51 ]=-";
inline constexpr std::string_view kFarewellAuthor =
    "                 -=[ Programmed & Desined By Tolvenmark ]=-";
inline constexpr std::string_view kFarewellDocumentation =
    "                  -=[ See TDWARDEN.DOC For More Info ]=-";

// Rows 1 to 18 of the menu and 1 to 12 of the farewell screen, trailing
// blanks dropped; the rows below them are empty.
inline constexpr std::string_view kMenuRows[18] = {
    "",           "",           "",           kMenuTitle,   "",
    "",           kMenuCredit,  "",           kMenuLines[0], kMenuLines[1],
    kMenuLines[2], kMenuLines[3], kMenuLines[4], kMenuLines[5], kMenuLines[6],
    kMenuLines[7], "",          kPrompt};
inline constexpr std::string_view kFarewellRows[12] = {
    "", "", "", "", kFarewellTitle, "", kFarewellCredit, "", "",
    kFarewellAuthor, "", kFarewellDocumentation};

// The rows, each followed by the line end.
template <std::size_t N>
std::string JoinedRows(const std::string_view (&rows)[N],
                       std::string_view lineEnd) {
  std::string text;
  for (std::string_view row : rows) (text += row) += lineEnd;
  return text;
}

inline const std::string kMenuText =
    JoinedRows(kMenuRows, "\n") + std::string(25 - 18, '\n');

// Every cell the texts do not cover keeps the 14 on 0 of the clear; the
// title's leading blanks are written in it too.
inline const std::string kMenuAttributes =
    "0E*80\n"
    "0E*80\n"
    "0E*80\n"
    "0E*80\n"
    "0E*80\n"
    "0E*80\n"
    "8F*60 0E*20\n"
    "0E*80\n"
    "03*59 0E*21\n"
    "03*59 0E*21\n"
    "03*59 0E*21\n"
    "03*59 0E*21\n"
    "03*59 0E*21\n"
    "03*59 0E*21\n"
    "03*59 0E*21\n"
    "03*59 0E*21\n"
    "0E*80\n"
    "01*36 0E*44\n"
    "0E*80\n0E*80\n0E*80\n0E*80\n0E*80\n0E*80\n0E*80\n";

// The menu with the function-key line switched on: the labels on row 25,
// in the attributes of the menu's clear.
inline const std::string kMenuTextWithFunctionKeys =
    kMenuText.substr(0, kMenuText.size() - 1) +
    "1       2       3       4       5       6       7       8"
    "       9       10\n";

inline const std::string kFarewellText =
    JoinedRows(kFarewellRows, "\n") + std::string(25 - 12, '\n');

inline const std::string kFarewellAttributes =
    "0E*80\n0E*80\n0E*80\n0E*80\n0E*80\n0E*80\n"
    "8F*61 0E*19\n"
    "0E*80\n0E*80\n"
    "01*59 0E*21\n"
    "0E*80\n"
    "02*56 0E*24\n"
    "0E*80\n0E*80\n0E*80\n0E*80\n0E*80\n0E*80\n0E*80\n0E*80\n0E*80\n0E*80\n"
    "0E*80\n0E*80\n0E*80\n";
