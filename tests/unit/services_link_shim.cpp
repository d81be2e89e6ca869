// Until the answer reader and the command launcher are built, a Services
// object still needs their constructors to link. These are weak: the real
// ones in the core library take their place as soon as they exist, and this
// file can then go.
#include "services/answer_reader.h"
#include "services/command_launcher.h"

__attribute__((weak))
AnswerReader::AnswerReader(Platform& platform, Console& console,
                           Lifecycle& lifecycle)
    : platform_(platform), console_(console), lifecycle_(lifecycle) {}

__attribute__((weak))
CommandLauncher::CommandLauncher(Platform& platform, Console& console,
                                 Lifecycle& lifecycle)
    : platform_(platform), console_(console), lifecycle_(lifecycle) {}
