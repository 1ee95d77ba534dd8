#pragma once
// The upper part of the combat screen: a panel with the enemies' row above the
// party's, one card per shown unit. The screen hands it its whole state on every
// rebuild; the battlefield keeps one card per unit across rebuilds, so sprites,
// floaters, pulses and fades run on, and drops a card once its unit is gone.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QWidget>

#include "domain/combat/combat_actor.h"
#include "ui/components/keyed_picture.h"
#include "domain/combat/combat_encounter.h"
#include "ui/combat/combat_floater.h"
#include "ui/layout/landscape_scaffold.h"
#include "ui/sprites/entity_sprite.h"
#include "ui/sprites/entity_sprite_catalog.h"

namespace vorn {

class StatusEffectRegistry;
class CombatUnitCard;
class CombatHitPulseWrapper;
class PreserveAnimatedOpacity;

struct CombatBattlefieldData {
    std::vector<CombatActor> allies;
    std::vector<CombatActor> enemies;
    std::map<std::string, EntitySpriteClip> clips;
    CombatCommandMap allyCommands;
    std::optional<std::string> activeActorId;
    std::optional<std::string> highlightedId;
    std::optional<bool> targetEnemies;
    bool compact = false;
    std::set<std::string> flashKeys;
    std::map<std::string, std::vector<CombatFloaterSpec>> floaters;
    std::map<std::string, int> hitCounts, attackCounts, critCounts;
    std::map<std::string, double> deathFade;
    int fadeDurationMs = 700;
    std::map<std::string, int> displayHp;
    std::function<void(const CombatActor&)> onUnitTap;
};

// Each card's sprite rests on the card's picture, which holds the backdrop under it:
// the card paints it under the sprite, so a sprite's frame change repaints the sprite
// alone and not the card, its fade, its shake and the field.
class CombatBattlefield : public QWidget, public ScaffoldCover, public EntitySpriteUnderlay {
    Q_OBJECT
public:
    CombatBattlefield(const StatusEffectRegistry& registry, const SpriteCatalog& catalog, QWidget* parent = nullptr);
    ~CombatBattlefield() override;
    void setData(CombatBattlefieldData data, const StatusEffectRegistry& registry, const SpriteCatalog& catalog);

    // The units each row shows, in order (at most four).
    static std::vector<const CombatActor*> shownUnits(const std::vector<CombatActor>& side,
                                                      const std::map<std::string, double>& deathFade);

    CombatUnitCard* cardFor(const std::string& instanceId) const;
    CombatHitPulseWrapper* wrapperFor(const std::string& instanceId) const;
    PreserveAnimatedOpacity* fadeFor(const std::string& instanceId) const;
    std::vector<std::string> shownIds() const;
    QRect opaqueRect() const override;
    bool coversUnder(const EntitySprite& sprite) const override;
    void paintUnder(QPainter& p, const EntitySprite& sprite) override;
    // The panel and its row labels with their top left at `at`, and what names
    // that picture (its look and size): a card copies the part under it into its
    // own picture, so the field need not paint under the card.
    void drawBackdrop(QPainter& p, QPointF at);
    const QString& backdropKey() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    struct Unit {
        CombatHitPulseWrapper* wrapper;
        PreserveAnimatedOpacity* fade;
        CombatUnitCard* card;
        bool isAlly;
    };
    void relayout();
    const Unit* unitOf(const EntitySprite& sprite) const;
    QMarginsF padding() const;
    double labelHeight() const;
    const QString& lookKey() const;
    void paintBackdrop(QPainter& p, QPointF at, const QRegion& hidden);
    // The cards that hold the backdrop under them, as far as each shows.
    QRegion coveredByCards() const;

    CombatBattlefieldData _data;
    // The panel with its two row labels, painted once per size and look: its art is
    // a large textured fill under a rounded clip, and the battlefield repaints on
    // every frame of a round's playback.
    KeyedPicture _backdrop;
    // What the two keys were last built from. The field and every card under it ask
    // for them on every frame, and building them from the skin's and the language's
    // strings cost more than a card's copy.
    struct LookInputs {
        const char* bgImage;
        const char* panel;
        const char* panelBorder;
        QRgb panelTint, scaffold, textMuted;
        bool compact;
        std::string enemies, party;
        QSize size;
        qreal dpr;
    };
    mutable std::optional<LookInputs> _keysFor;
    mutable QString _lookKey, _backdropKey;
    std::map<std::string, Unit> _units;
    std::vector<std::string> _enemyOrder, _allyOrder;
};

}  // namespace vorn
