// The menu screen and the farewell screen as the program leaves them on an
// 80x25 screen, in the form of ScreenText and AttributeMap: the one golden
// copy that the tests of the core and those of the DOS program both hold
// the screens to.
#pragma once

#include <string>

inline const std::string kMenuText =
    "\n"
    "\n"
    "\n"
    "                           -=[ TIDEWARDEN 1.0 ]=-\n"
    "\n"
    "\n"
    "                 -=[ The Launcher Menu For TideGate 3.51 ]=-\n"
    "\n"
    "                <1>...................Execute TideGate 3.51\n"
    "                <2>.................................TG Node\n"
    "                <3>.............................Night Audit\n"
    "                <4>...............................TG System\n"
    "                <5>.................................TG Door\n"
    "                <6>...........................Modify TG.BAT\n"
    "                <7>......Compile Menu's (Need MKTGMENU.EXE)\n"
    "                <8>....................................Quit\n"
    "\n"
    "  Make A Selection [1 2 3 4 5 6 7 8]\n"
    "\n\n\n\n\n\n\n";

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
    "\n\n\n\n"
    "                            -=[ TIDEWARDEN 1.0 ]=-\n"
    "\n"
    "                  -=[ The Launcher Menu For TideGate 3.51 ]=-\n"
    "\n\n"
    "                 -=[ Programmed & Desined By Tolvenmark ]=-\n"
    "\n"
    "                  -=[ See TDWARDEN.DOC For More Info ]=-\n"
    "\n\n\n\n\n\n\n\n\n\n\n\n\n";

inline const std::string kFarewellAttributes =
    "0E*80\n0E*80\n0E*80\n0E*80\n0E*80\n0E*80\n"
    "8F*61 0E*19\n"
    "0E*80\n0E*80\n"
    "01*59 0E*21\n"
    "0E*80\n"
    "02*56 0E*24\n"
    "0E*80\n0E*80\n0E*80\n0E*80\n0E*80\n0E*80\n0E*80\n0E*80\n0E*80\n0E*80\n"
    "0E*80\n0E*80\n0E*80\n";
