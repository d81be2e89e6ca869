// The one command line the Unix program answers itself: --help (-h) or
// --version (-V) as its only argument. Every other command line is ignored, as
// the menu takes no arguments, so a script that passes some still gets the
// menu.
#pragma once

#include <string>

// The text to print instead of starting the menu, or empty when the menu
// starts.
std::string CommandLineAnswer(int argc, const char* const* argv);

// TDWARDEN.DOC beside an installed program (bin/../share/doc/tidewarden),
// found from the program's own path so that any prefix or DESTDIR works;
// the source tree's copy when the program runs from its build folder.
std::string DocumentationPath();
