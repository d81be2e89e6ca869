#include "menu/choice_table.h"

#include "services/services.h"

namespace {

constexpr const MenuChoice& kChoice1 = kChoiceTable[0];
constexpr const MenuChoice& kChoice8 = kChoiceTable[7];

}  // namespace

ChoiceLookup LookUpAnswer(std::string_view answer) {
  for (const MenuChoice& choice : kChoiceTable) {
    if (answer != choice.key) continue;
    if (&choice == &kChoice8) return {Dispatch::Leave, nullptr};
    return {Dispatch::Run, &choice};
  }
  if (answer.empty()) return {Dispatch::Redraw, nullptr};
  // A wrong answer is not reported: it does what "1" does.
  return {Dispatch::Run, &kChoice1};
}

void RunChoice(Services& services, const MenuChoice& choice) {
  services.console.setColour(choice.colourSite, 4, 0);
  services.console.writeLine(choice.announcement);
  // Choice 6 runs its second editor whatever became of the first.
  for (std::size_t i = 0; i < choice.commandLineCount; ++i)
    services.commandLauncher.RunCommand(choice.runSites[i],
                                        choice.commandLines[i]);
}
