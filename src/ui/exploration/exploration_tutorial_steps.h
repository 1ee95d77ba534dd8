#pragma once
// The five steps of the exploration guide: status bar, story log, map panel,
// quick commands and the command row, each naming the controls it points at
// with the labels those controls show.
#include <functional>
#include <vector>

#include "ui/tutorial/ui_tutorial_overlay.h"

namespace vorn {

struct ExplorationTutorialTargets {
    QString status, log, map, dock, input;
};

std::vector<UiTutorialStep> buildExplorationTutorialSteps(
    const ExplorationTutorialTargets& targets, std::function<bool()> isMapVisible,
    std::function<void(std::function<void()> ready)> ensureMapVisible);

}  // namespace vorn
