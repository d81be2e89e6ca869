// What the menu must show while it waits for an answer, on a terminal of a
// given size and entry: the golden menu screen (its texts and attributes)
// with the question mark and blank behind the prompt, the cursor after
// them, and every PC attribute in the colours the terminal can show.
#pragma once

#include <string>

#include "floor.h"

// How the PC's colours reach a terminal: the exact palette where it takes
// 24-bit colour, else the nearest of 256, else the ANSI colours by name
// (with bold for the bright ones where there are only 8), else none (bold
// for bright, blinking as blinking).
enum class ColourDepth { None, Eight, Sixteen, Palette256, Direct };

ColourDepth DepthOf(const TerminalForms& forms);

// The pen that shows a PC attribute byte at `depth`.
FloorPen PenForAttribute(int attribute, ColourDepth depth,
                         const TerminalForms& forms);

// A screen given as golden text (rows of UTF-8 separated by line ends) and
// an attribute map ("0E*80" runs, a row a line), placed at the top left of
// a screen of `rows` by `columns` whose other cells are blanks in
// `fillAttribute`.
Picture PictureOf(const std::string& text, const std::string& attributes,
                  int rows, int columns, int fillAttribute, ColourDepth depth,
                  const TerminalForms& forms);

// The menu waiting for an answer: "? " behind the prompt in its colour,
// the cursor after it.
Picture MenuPicture(int rows, int columns, const TerminalForms& forms);
