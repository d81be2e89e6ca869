// What an uncaught exception does: end at once by SIGABRT, which gives the
// terminal back like any other fatal signal.
//
// The C++ runtime's own handler prints the exception's demangled type first,
// and linking it links the whole demangler into a static program: a tenth
// of the pages the program keeps resident, for a message nobody at the menu
// could read anyway. Defined in the program itself so that the runtime's
// definition is never linked.
#include <cstdlib>

namespace __gnu_cxx {
// The runtime's own name, which this definition takes the place of.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
