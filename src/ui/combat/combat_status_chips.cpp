/*
 * Turns an actor's state into short coloured chips and lays them out in centred lines. chipsFor
 * builds the list; heightFor and paint then each run it through the same wrap, so nothing is kept
 * between calls. The painted lines fill the height asked for only if both get the same chips,
 * width and compact flag.
 */
#include "ui/combat/combat_status_chips.h"

#include <QPainter>

#include "domain/combat/combat_actor.h"
#include "domain/combat/status_effect.h"
#include "l10n/app_localizations.h"
#include "ui/combat/combat_text.h"
#include "ui/game_ui_theme.h"

namespace vorn {

namespace {

// Chips carry states the player acts on (poisoned, defending): they keep a
// readable size, never the barely legible 7 or 8 px they once had.
constexpr double kChipSize = 10;
constexpr double kCompactChipSize = 9;

TextStyle chipStyle(const CombatStatusChip& chip, bool compact) {
    TextStyle s = combat_ui::outlined(compact ? kCompactChipSize : kChipSize, 600, chip.color, 1.0);
    s.lineHeight = 1.0;
    s.maxLines = 1;
    return s;
}

// Chips wrapped in lines: each line's chips with their widths.
struct Line {
    std::vector<std::pair<const CombatStatusChip*, QSizeF>> chips;
    double width = 0, height = 0;
};

std::vector<Line> wrap(const std::vector<CombatStatusChip>& chips, double width, bool compact) {
    constexpr double gap = 2;
    std::vector<Line> lines;
    for (const auto& chip : chips) {
        const QSizeF s = measureText(chip.text, chipStyle(chip, compact), 0).size;
        // A chip that would pass the width opens a new line. With width 40 and three chips of 18,
        // two fit (18 + 2 + 18 = 38) and the third would need 58, so it wraps. A chip wider than
        // the width still gets a line of its own and sticks out.
        if (lines.empty() || (lines.back().width + gap + s.width() > width && !lines.back().chips.empty()))
            lines.emplace_back();
        Line& l = lines.back();
        if (!l.chips.empty()) l.width += gap;
        l.width += s.width();
        l.height = std::max(l.height, s.height());
        // Points into the caller's vector, which must outlive the lines.
        l.chips.emplace_back(&chip, s);
    }
    return lines;
}

}  // namespace

std::vector<CombatStatusChip> CombatStatusChips::chipsFor(const CombatActor& actor,
                                                          const StatusEffectRegistry& registry,
                                                          const GameUiSkinData& skin) {
    std::vector<CombatStatusChip> out;
    if (actor.defending)
        out.push_back({combat_ui::qs(AppLocalizations::of().combatDefendShort()), argb(skin.textMuted)});
    for (const auto& status : actor.statuses) {
        const StatusEffectSpec* spec = registry.spec(status.statusId);
        // A status the registry does not know gets no chip.
        if (!spec) continue;
        QString text = combat_ui::qs(spec->emoji);
        if (status.stacks >= 2) text += QString::number(status.stacks);
        out.push_back({text, QColor::fromRgba(spec->debuff ? 0xFFFF8888 : 0xFF88FFAA)});
    }
    return out;
}

double CombatStatusChips::heightFor(const std::vector<CombatStatusChip>& chips, double width, bool compact) {
    double h = 0;
    const auto lines = wrap(chips, width, compact);
    // The gap of 2 stands between lines only: two lines of 10 make 22. paint steps down by the
    // same 2.
    for (std::size_t i = 0; i < lines.size(); ++i) h += lines[i].height + (i ? 2 : 0);
    return h;
}

void CombatStatusChips::paint(QPainter& p, const QRectF& box, const std::vector<CombatStatusChip>& chips,
                              bool compact) {
    double y = box.top();
    for (const auto& line : wrap(chips, box.width(), compact)) {
        // A line of 38 in a box of 80 starts 21 in; one wider than the box overhangs equally on
        // both sides.
        double x = box.left() + (box.width() - line.width) / 2;
        for (const auto& [chip, size] : line.chips) {
            drawText(p, QRectF(QPointF(x, y), size), chip->text, chipStyle(*chip, compact));
            x += size.width() + 2;
        }
        y += line.height + 2;
    }
}

}  // namespace vorn
