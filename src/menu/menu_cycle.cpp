#include "menu/menu_cycle.h"

#include "menu/choice_table.h"
#include "menu/farewell_screen.h"
#include "menu/menu_screen.h"
#include "services/services.h"

namespace {

constexpr CallSite kReadAnswerSite{kMenuCodeSegment, 0x0280};

// No prompt of its own (the menu screen wrote it), the question mark shown,
// the line ended after the answer.
constexpr AnswerRequest kAnswerRequest{"", true, true};

}  // namespace

void MenuCycle(Services& services) {
  // The cycle's one variable, alive for the whole run: each read replaces
  // it, and only the same turn's dispatch reads it.
  AnswerString answer;
  AnswerString* const items[] = {&answer};
  for (;;) {
    MenuScreen(services);
    services.answerReader.readAnswer(kReadAnswerSite, kAnswerRequest, items);
    const ChoiceLookup found = LookUpAnswer(answer.text());
    if (found.dispatch == Dispatch::Leave) FarewellScreen(services);
    if (found.dispatch == Dispatch::Run) RunChoice(services, *found.choice);
  }
}
