#pragma once
// The words for a combat order and the size rules of the combat screen's banner,
// menu button and command dock.
#include <array>

#include <QString>

#include "domain/combat/combat_types.h"

class QWidget;

namespace vorn {

struct CombatCommand;
struct CombatEncounter;
class AppLocalizations;

enum class CombatCommandOption { attack, skill, item, defend, melee, flee };
inline constexpr std::array<CombatCommandOption, 6> kCombatCommandOptions = {
    CombatCommandOption::attack, CombatCommandOption::skill, CombatCommandOption::item,
    CombatCommandOption::defend, CombatCommandOption::melee, CombatCommandOption::flee};

struct CombatCommandLabels {
    static QString typeLabel(const AppLocalizations& t, CombatCommandType type);
    static QString shortLabel(const AppLocalizations& t, CombatCommandType type);
    // The type label, and " → " and the target's name (or its id) when it has one.
    static QString summarize(const AppLocalizations& t, const CombatCommand& command,
                             const CombatEncounter& encounter);
};

struct CombatLayoutConstants {
    static double executeButtonWidthFor(const QWidget* w);
    static double executeWidthFor(const QWidget* w, double x);
    static double commandDockHeight(const QWidget* w);
    static double commandDockMaxHeight(const QWidget* w);
    static double menuButtonWidthFor(const QWidget* w);
    // The height the menu button starts from; the screen grows it within the
    // banner until its label and sub-label both fit.
    static constexpr double leastMenuButtonHeight = 28;
    static double menuButtonHeightFor(const QWidget* w);
    static double bannerHeightFor(const QWidget* w);
    // A button whose height follows its width by the golden ratio, to one decimal.
    static double goldenHeight(double width);
};

}  // namespace vorn
