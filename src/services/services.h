// The services the menu runs on, built once over a platform.
#pragma once

#include "platform/platform.h"
#include "services/answer_reader.h"
#include "services/command_launcher.h"
#include "services/console.h"
#include "services/lifecycle.h"

struct Services {
  explicit Services(Platform& onPlatform)
      : platform(onPlatform),
        console(onPlatform, lifecycle),
        lifecycle(onPlatform, console),
        answerReader(onPlatform, console, lifecycle),
        commandLauncher(onPlatform, console, lifecycle) {}

  Platform& platform;
  // Members are built in the order declared. console is handed lifecycle before lifecycle is
  // constructed, so Console's constructor may bind it but must not use it; the two members below
  // lifecycle find both ready.
  Console console;
  Lifecycle lifecycle;
  AnswerReader answerReader;
  CommandLauncher commandLauncher;
};
