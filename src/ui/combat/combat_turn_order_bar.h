#pragma once
// The predicted order of the coming round, first to act first, with the acting
// combatant's slot in gold. With no entries it takes no room at all. Slots that
// do not fit one row go on to the next, so the whole order is always in view.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "domain/combat/combat_action_step.h"
#include "ui/components/game_panel.h"
#include "ui/sprites/entity_sprite_catalog.h"

namespace vorn {

class EntitySprite;

class CombatTurnOrderBar : public GamePanel {
    Q_OBJECT
public:
    explicit CombatTurnOrderBar(QWidget* parent = nullptr);
    void setData(const std::vector<TurnOrderEntry>& entries, const SpriteCatalog& catalog,
                 const std::map<std::string, EntitySpriteClip>& clips, const std::optional<std::string>& actingId,
                 bool compact);
    const std::vector<TurnOrderEntry>& entries() const { return _entries; }
    // Smaller slots, for a strip whose rows would take too much of the page.
    void setCompact(bool compact);
    bool compact() const { return _compact; }
    QString slotSemantics(std::size_t index) const;
    QString commandLine(std::size_t index) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // Where slot `index` stands in the strip.
    QRectF slotRect(std::size_t index) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QSizeF slotSize() const;
    std::size_t slotsPerRow(double width) const;
    void place();
    std::vector<TurnOrderEntry> _entries;
    std::vector<EntitySprite*> _sprites;
    std::optional<std::string> _actingId;
    bool _compact = false;
};

}  // namespace vorn
