#include "ui/exploration/exploration_tutorial_steps.h"

#include "l10n/app_localizations.h"

namespace vorn {
namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

std::vector<UiTutorialStep> buildExplorationTutorialSteps(
    const ExplorationTutorialTargets& targets, std::function<bool()> isMapVisible,
    std::function<void(std::function<void()> ready)> ensureMapVisible) {
    const auto& t = AppLocalizations::of();
    std::vector<UiTutorialStep> steps;
    steps.push_back({targets.status, qs(t.tutorialStepStatus(t.cmdMapOn(), t.settingsTitle())), {}});
    steps.push_back({targets.log, qs(t.tutorialStepLog()), {}});
    steps.push_back({targets.map, qs(t.tutorialStepMap(t.cmdMapOn(), t.cmdMapOn())),
                     [isMapVisible, ensureMapVisible](std::function<void()> ready) {
                         if (isMapVisible && !isMapVisible() && ensureMapVisible) {
                             ensureMapVisible(std::move(ready));
                         } else {
                             ready();
                         }
                     }});
    steps.push_back({targets.dock, qs(t.tutorialStepCommands(t.cmdLook(), t.cmdBag(), t.cmdTake(), t.use(),
                                                            t.cmdTalk(), t.cmdMore())),
                     {}});
    steps.push_back({targets.input, qs(t.tutorialStepMoveInput(t.cmdHint())), {}});
    return steps;
}

}  // namespace vorn
