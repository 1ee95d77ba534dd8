/*
 * Pairs each object name the caller supplies with a localized sentence, in the order battlefield,
 * dock, log, menu button; the button labels are passed into the sentences, so the guide and its
 * labels come from the same localization object.
 */
#include "ui/combat/combat_tutorial_steps.h"

#include "l10n/app_localizations.h"

namespace vorn {

std::vector<UiTutorialStep> buildCombatTutorialSteps(const CombatTutorialTargets& targets) {
    const auto& t = AppLocalizations::of();
    auto qs = [](const std::string& s) { return QString::fromStdString(s); };
    return {
        {targets.battlefield, qs(t.tutorialCombatStepBattlefield()), {}},
        {targets.dock,
         qs(t.tutorialCombatStepCommands(t.combatAttack(), t.combatSkill(), t.combatItem(), t.combatDefend(),
                                         t.combatMelee(), t.combatFlee(), t.combatExecute(), t.combatStrike())),
         {}},
        {targets.log, qs(t.tutorialCombatStepLog()), {}},
        {targets.menuButton, qs(t.tutorialCombatStepMenu(t.menu(), t.settingsMenuLabel())), {}},
    };
}

}  // namespace vorn
