#pragma once
// One combatant on the battlefield: its sprite or emoji, name, health bar and hit
// points (the values the playback shows, so they move step by step), skill
// charges, effective stats, chips and the badge of its queued order. The frame and
// tint tell who is choosing, who can be targeted and who is hit or healed now.
#include <functional>
#include <optional>
#include <vector>

#include <QWidget>

#include "domain/combat/combat_actor.h"
#include "ui/components/keyed_picture.h"
#include "domain/combat/combat_command.h"
#include "ui/combat/combat_status_chips.h"
#include "ui/sprites/entity_sprite_catalog.h"

class QLabel;
class QVariantAnimation;

namespace vorn {

class EntitySprite;

// What the battlefield hands a card on each rebuild. The actor is a copy, and the
// values read through the status registry are worked out by the battlefield.
struct CombatUnitCardData {
    explicit CombatUnitCardData(CombatActor a) : actor(std::move(a)) {}
    CombatActor actor;
    int attack = 0;
    int defense = 0;
    std::vector<CombatStatusChip> chips;
    EntitySpriteClip clip = EntitySpriteClip::idle;
    bool highlighted = false;
    bool targetable = false;
    bool compact = false;
    bool flashDamage = false;
    bool flashHeal = false;
    std::optional<CombatCommand> queuedCommand;
    std::optional<int> displayHp;

    int shownHp() const { return displayHp.value_or(actor.hp); }
};

struct CombatUnitCardFrame {
    QRgb border;
    double borderWidth;
    QRgb background;
    static CombatUnitCardFrame forState(bool highlighted, bool targetable, bool flashDamage, bool flashHeal);
};

class CombatUnitCard : public QWidget {
    Q_OBJECT
public:
    CombatUnitCard(const CombatUnitCardData& data, const SpriteCatalog& catalog, QWidget* parent = nullptr);
    void setData(const CombatUnitCardData& data, const SpriteCatalog& catalog);
    void setOnTap(std::function<void()> onTap);
    const CombatUnitCardData& data() const { return _data; }
    EntitySprite* sprite() const { return _sprite; }
    QString badgeText() const;
    QString statsLine() const;
    std::optional<QString> skillLine() const;
    QString semanticsLabel() const;
    bool tappable() const { return static_cast<bool>(_onTap); }
    // Whether the card's picture holds the battlefield's backdrop under it, so that
    // nothing under the card needs painting.
    bool holdsBackdrop() const;
    // The card as it shows now, in its own coordinates: with the backdrop it holds,
    // all that lies under its sprite.
    void paintPicture(QPainter& p);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void moveEvent(QMoveEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void place();
    double spriteSide() const;
    void animateFrame(const CombatUnitCardFrame& to);

    CombatUnitCardData _data;
    std::function<void()> _onTap;
    EntitySprite* _sprite;
    QLabel* _badge;
    void paintBlock(QPainter& p, double w, double avail) const;

    CombatUnitCardFrame _from, _to;
    double _frameT = 1.0;
    // The text block under the sprite, drawn once for what it shows: outlined text
    // is costly, and a card is repainted on every frame a floater or a shake crosses it.
    KeyedPicture _block;
    // The whole card as shown: the battlefield's backdrop under it, the frame and
    // tint, the text block. Eight cards cover most of the field, and blending each
    // translucent card over a backdrop painted under it is the frame's largest cost;
    // one opaque copy per card instead. Painted again when the card moves on the
    // field (a shake), its frame changes or its text does.
    KeyedPicture _picture;
    // What the two pictures' keys were last built from, and the keys: the card and
    // its sprite's underlay ask for them on every frame, and building them from the
    // card's strings cost more than the card's copy.
    struct KeyInputs {
        QRgb border;
        double borderWidth;
        QRgb background;
        QPoint at;
        QSize size;
        int dataVersion;
        QRgb textLight, textMuted;
        std::string skillShort;
        QString fieldKey;
    };
    std::optional<KeyInputs> _keysFor;
    QString _key, _blockKey;
    int _dataVersion = 0;
    QVariantAnimation* _frameAnim;
    bool _pressed = false;
};

}  // namespace vorn
