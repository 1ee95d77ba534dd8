#pragma once
// The small chips under a unit card's stats: the defend stance, then one per
// known status in the order applied (its emoji, with the stack count from two
// stacks on), red for a debuff and green otherwise. Drawn by the card.
#include <vector>

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace vorn {

struct CombatActor;
class StatusEffectRegistry;
struct GameUiSkinData;

struct CombatStatusChip {
    QString text;
    QColor color;
    friend bool operator==(const CombatStatusChip&, const CombatStatusChip&) = default;
};

struct CombatStatusChips {
    static std::vector<CombatStatusChip> chipsFor(const CombatActor& actor, const StatusEffectRegistry& registry,
                                                  const GameUiSkinData& skin);
    // Height of the chips wrapped in centred lines within `width`; 0 without chips.
    static double heightFor(const std::vector<CombatStatusChip>& chips, double width, bool compact);
    static void paint(QPainter& p, const QRectF& box, const std::vector<CombatStatusChip>& chips, bool compact);
};

}  // namespace vorn
