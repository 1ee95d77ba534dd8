/*
 * Builds the exploration guide as a list of steps, each pairing a target name from the caller with
 * a localised sentence. Control labels are passed into the sentences from the same localisation
 * object, and all texts are fixed when the list is built, so a language change needs a new list.
 * Only the map step has work to do before it can show.
 */
#include "ui/exploration/exploration_tutorial_steps.h"

#include "l10n/app_localizations.h"

namespace vorn {
namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// The command row's placeholder opens with its own label ("Befehl cmd:"); the
// guide's sentence already says what the examples are, so it takes them alone.
std::string commandExamples(const std::string& hint) {
    // "Befehl cmd: look" is found at 7, moves to 11 past the marker and to 12 past the space,
    // leaving "look". A hint without the marker is used whole.
    auto at = hint.find("cmd:");
    if (at == std::string::npos) return hint;
    at += 4;
    while (at < hint.size() && hint[at] == ' ') ++at;
    return hint.substr(at);
}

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
                         // With the map already visible, or either callback empty, the step goes
                         // on at once. Otherwise ensureMapVisible takes over ready and has to call
                         // it for the step to continue.
                         if (isMapVisible && !isMapVisible() && ensureMapVisible) {
                             ensureMapVisible(std::move(ready));
                         } else {
                             ready();
                         }
                     }});
    steps.push_back({targets.dock, qs(t.tutorialStepCommands(t.cmdLook(), t.cmdBag(), t.cmdTake(), t.use(),
                                                            t.cmdTalk(), t.cmdMore())),
                     {}});
    steps.push_back({targets.input, qs(t.tutorialStepMoveInput(commandExamples(t.cmdHint()))), {}});
    return steps;
}

}  // namespace vorn
