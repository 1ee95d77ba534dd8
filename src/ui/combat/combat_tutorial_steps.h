#pragma once
// The combat guide's four steps: the battlefield, the command dock, the round log
// and the menu button, each lit by the object name the screen gives that area.
#include <vector>

#include <QString>

#include "ui/tutorial/ui_tutorial_overlay.h"

namespace vorn {

struct CombatTutorialTargets {
    QString battlefield, dock, log, menuButton;
};

std::vector<UiTutorialStep> buildCombatTutorialSteps(const CombatTutorialTargets& targets);

}  // namespace vorn
