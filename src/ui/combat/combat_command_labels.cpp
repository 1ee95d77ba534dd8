/*
 * Turns combat orders into localized words and works out sizes for the combat screen's controls
 * from the widget they are measured for. The order summary builds on the long type label, and the
 * dock's height builds on the execute button's width. Nothing here keeps state, so a size has to
 * be asked for again once the window or its scale changes.
 */
#include "ui/combat/combat_command_labels.h"

#include <algorithm>

#include "support/clamp.h"

#include <cmath>

#include "domain/combat/combat_command.h"
#include "domain/combat/combat_encounter.h"
#include "l10n/app_localizations.h"
#include "ui/combat/combat_text.h"
#include "ui/layout/landscape_layout.h"

namespace vorn {

using combat_ui::qs;

QString CombatCommandLabels::typeLabel(const AppLocalizations& t, CombatCommandType type) {
    switch (type) {
        case CombatCommandType::attack: return qs(t.combatAttack());
        case CombatCommandType::skill: return qs(t.combatSkill());
        case CombatCommandType::item: return qs(t.combatItem());
        case CombatCommandType::defend: return qs(t.combatDefend());
        case CombatCommandType::flee: return qs(t.combatFlee());
    }
    return {};
}

QString CombatCommandLabels::shortLabel(const AppLocalizations& t, CombatCommandType type) {
    switch (type) {
        case CombatCommandType::attack: return qs(t.combatAttackShort());
        case CombatCommandType::skill: return qs(t.combatSkillShort());
        case CombatCommandType::item: return qs(t.combatItemShort());
        case CombatCommandType::defend: return qs(t.combatDefendShort());
        case CombatCommandType::flee: return qs(t.combatFleeShort());
    }
    return {};
}

QString CombatCommandLabels::summarize(const AppLocalizations& t, const CombatCommand& command,
                                       const CombatEncounter& encounter) {
    const QString label = typeLabel(t, command.type);
    if (!command.targetId) return label;
    // The lookup can come back null, and then the raw id stands in for the name, so the line still
    // says who was aimed at.
    const CombatActor* target = encounter.actorById(*command.targetId);
    return label + QStringLiteral(" → ") + qs(target ? target->name : *command.targetId);
}

// Multiplying by 10 before rounding keeps one decimal: a width of 140 gives 86.52, rounded to
// 86.5.
double CombatLayoutConstants::goldenHeight(double width) { return std::round(width * 0.618 * 10) / 10; }

double CombatLayoutConstants::executeButtonWidthFor(const QWidget* w) { return LandscapeLayout::minTouch(w, 140); }

double CombatLayoutConstants::executeWidthFor(const QWidget* w, double x) {
    return totalClamp(x, 40.0, executeButtonWidthFor(w));
}

double CombatLayoutConstants::commandDockHeight(const QWidget* w) {
    return goldenHeight(executeButtonWidthFor(w)) + 16 * LandscapeLayout::uiScaleOf(w);
}

// The cap wins on low windows: a dock of 102.5 is cut to 84 where the usable height is 300, and
// stays whole from about 367 up.
double CombatLayoutConstants::commandDockMaxHeight(const QWidget* w) {
    return std::min(commandDockHeight(w), 0.28 * LandscapeLayout::playUsableHeightOf(w));
}

double CombatLayoutConstants::menuButtonWidthFor(const QWidget* w) { return LandscapeLayout::minTouch(w, 64); }
double CombatLayoutConstants::menuButtonHeightFor(const QWidget* w) {
    // The floor takes over below a scale of 0.875: at 0.8 the scaled height would be 25.6, so 28
    // is used.
    return std::max(32 * LandscapeLayout::uiScaleOf(w), leastMenuButtonHeight);
}
double CombatLayoutConstants::bannerHeightFor(const QWidget* w) { return 58 * LandscapeLayout::uiScaleOf(w); }

}  // namespace vorn
