#pragma once
// The predicted order of the coming round, first to act first, with the acting
// combatant's slot in gold. With no entries it takes no room at all.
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
    QString slotSemantics(std::size_t index) const;
    QString commandLine(std::size_t index) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void wheelEvent(QWheelEvent*) override;

private:
    QSizeF slotSize() const;
    void place();
    std::vector<TurnOrderEntry> _entries;
    std::vector<EntitySprite*> _sprites;
    std::optional<std::string> _actingId;
    bool _compact = false;
    double _offset = 0;
};

}  // namespace vorn
